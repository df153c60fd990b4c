#pragma once

#include <QString>

namespace larkspan {

// Path helpers on native paths: "/" is the only separator they know.

// The text after the last "/", or the whole path when it has none.
QString ExtractFileName(const QString& path);
// The text up to and including the last "/", or "" when it has none.
QString ExtractFolder(const QString& path);
// Every "//" replaced by "/" in one left-to-right pass over non-overlapping pairs.
QString NormalizeBackslashes(const QString& path);
// True for an existing folder (a link to one included); false on any failure.
bool IsFolder(const QString& path);
// True when the path's last-modified time can be read.
bool IsFilePresent(const QString& path);

// Attribute bits of the desktop the program's rules were written for.
namespace Attribute {
inline constexpr int kReadOnly = 1;
inline constexpr int kHidden = 2;
inline constexpr int kSystem = 4;
inline constexpr int kDirectory = 16;
inline constexpr int kArchive = 32;
inline constexpr int kAlias = 1024;
}  // namespace Attribute

// The attributes of a path: read-only when not writable, hidden for a dot-name,
// system for a dot-folder, directory, archive for every regular file, alias for a
// symbolic link. Throws Failure (76 path not found, 70 permission denied).
int FileAttributes(const QString& path);

// The user's desktop folder with one trailing "/". Throws Failure when it cannot
// be resolved.
QString GetDesktopFolder();

}  // namespace larkspan
