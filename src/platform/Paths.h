#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class QUrl;

namespace larkspan {

// File names here are bytes, and old archives hold names that are not UTF-8. Qt
// turns such bytes into U+FFFD, which names another file (or none), and its
// listings leave those names out. So paths are decoded losslessly: each byte that
// is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte, and comes
// back as that byte. Every path that reaches the file system goes through
// NativePath, never through Qt's file classes.
QString PathFromNative(QByteArrayView bytes);
// Throws Failure (52) for a text no file name can carry (another lone surrogate).
QByteArray NativePath(const QString& path);
// The office's URL of a path: "file://" and the native bytes, percent-encoded byte
// for byte. A relative path is taken against the current folder. Throws as NativePath.
QString FileUrl(const QString& path);
// The URL the office loads a source from. LibreOffice 7.4 turns the URL of a
// read-only load into a text path and loses bytes that are not UTF-8 (measured: the
// load fails), so such a source is given through a link with a UTF-8 name in a
// private folder of this process, made once per path. Throws Failure when no link
// can be made.
QString OfficeSourceUrl(const QString& path);
// The folder of those links; "" while none was made.
QString SourceLinksFolder();
// Removes the links and their folder; for a program that ends without running its
// static destructors (the window ends at once).
void RemoveSourceLinks() noexcept;
// The path of a local file URL, byte for byte; "" for any other URL.
QString PathFromFileUrl(const QUrl& url);
// The current folder, decoded as above.
QString CurrentFolder();
// The path itself when absolute, else taken against the current folder; "." and
// ".." are left as they are.
QString AbsoluteFilePath(const QString& path);
// As AbsoluteFilePath, with "." and ".." resolved by name and no "/" at the end.
QString CleanAbsolutePath(const QString& path);
// True when the path names anything, a dangling link included.
bool PathExists(const QString& path);
// Removes a file; false when it could not be removed. Never throws.
bool RemoveFile(const QString& path) noexcept;

// Byte-exact stand-ins for Qt's file classes, which would look at another file for
// a name that is not UTF-8. None throws: a name no file can carry answers as a
// missing file does. Links are followed.

// At most `limit` bytes from the file's start; nullopt, and the system's reason in
// `error` when given, when it cannot be opened or read.
std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 limit,
                                        QString* error = nullptr);
bool IsRegularFile(const QString& path);
// The size in bytes; -1 when it cannot be read.
qint64 FileSize(const QString& path);
// The last modification time; invalid when it cannot be read.
QDateTime ModificationTime(const QString& path);
// The names a folder holds, hidden ones included, without "." and ".."; empty
// when it cannot be listed.
QStringList ListFolder(const QString& folder);
// Writes the bytes to a new hidden file in the path's folder and renames it over
// the path, so a reader sees the old file or the whole new one. Answers the
// system's reason on failure, "" on success.
enum class Durability {
    // Flushed to the disk before the rename: survives a lost machine.
    kSurvivesMachine,
    // Not flushed: survives a killed program, and costs no wait on the disk.
    kSurvivesProgram,
};
QString ReplaceFile(const QString& path, const QByteArray& bytes,
                    Durability durability = Durability::kSurvivesMachine);
// Adds the bytes at the file's end, making it when it is missing. Answers the
// system's reason on failure, "" on success.
QString AppendToFile(const QString& path, const QByteArray& bytes);
// Whether ReplaceFile could make its new file in the path's folder: "" when it
// could, else the system's reason.
QString ReplaceableFileProblem(const QString& path);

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

// The attributes of a path: read-only when its owner may not write it (the file's
// own mode, as file servers show it, whoever asks), hidden for a dot-name,
// system for a dot-folder, directory, archive for every regular file, alias for a
// symbolic link. Throws Failure (76 path not found, 70 permission denied).
int FileAttributes(const QString& path);

// The user's desktop folder with one trailing "/". Throws Failure when it cannot
// be resolved.
QString GetDesktopFolder();

}  // namespace larkspan
