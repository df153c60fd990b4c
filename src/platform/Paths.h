#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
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
// The path of a local file URL, byte for byte; "" for any other URL.
QString PathFromFileUrl(const QUrl& url);
// The current folder, decoded as above.
QString CurrentFolder();
// The path itself when absolute, else taken against the current folder; "." and
// ".." are left as they are.
QString AbsoluteFilePath(const QString& path);
// As AbsoluteFilePath, with "." and ".." resolved by name and no "/" at the end.
QString CleanAbsolutePath(const QString& path);
// Removes a file; false when it could not be removed. Never throws.
bool RemoveFile(const QString& path) noexcept;

// Byte-exact stand-ins for Qt's file classes, which would look at another file for
// a name that is not UTF-8. None throws: a name no file can carry answers as a
// missing file does. Links are followed unless said otherwise.

enum class FileKind { kFile, kFolder, kOther };

// What the system knows of a file: what it is, its size, its modification time
// to the nanosecond, and its identity (device and inode), which no other file
// shares while it exists.
struct FileStatus {
    FileKind kind = FileKind::kOther;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    quint64 device = 0;
    quint64 inode = 0;
    // The mode's permission bits (07777).
    int permissions = 0;

    bool isSameFile(const FileStatus& other) const {
        return device == other.device && inode == other.inode;
    }
    bool isNewerThan(const FileStatus& other) const {
        return seconds != other.seconds ? seconds > other.seconds : nanoseconds > other.nanoseconds;
    }
};
// The status of what the path names; nullopt, and the errno in `error` when
// given, when it cannot be read.
std::optional<FileStatus> StatusOf(const QString& path, int* error = nullptr);
// When the file a path names (following links) was made, in nanoseconds since
// the epoch; 0 where the file system does not keep it or the path names
// nothing. With device and inode it tells a folder from one made again at its
// path, which may get the freed inode's number.
qint64 BirthTime(const QString& path);
// True when both paths name one existing file, under whatever names.
bool SameFile(const QString& a, const QString& b);

// The existence predicates, one question each. True when the path names
// anything, a dangling link included (the link is not followed);
bool PathExists(const QString& path);
// something whose status can be read (a file, a folder, a pipe);
bool IsFilePresent(const QString& path);
// a regular file;
bool IsRegularFile(const QString& path);
// a folder (its attributes say so; a link to one included).
bool IsFolder(const QString& path);

// At most `limit` bytes from the file's start; nullopt, and the system's reason in
// `error` when given, when it cannot be opened or read.
std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 limit,
                                        QString* error = nullptr);
// A user's file open for reading in pieces, closed with the object.
class ReadableFile {
public:
    explicit ReadableFile(const QString& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Up to `size` bytes, again after a signal: how many (0 at the end), or -1
    // with the errno in `error` when given.
    qint64 read(char* data, qint64 size, int* error = nullptr);

private:
    int fd_ = -1;
};
// The size in bytes; -1 when it cannot be read.
qint64 FileSize(const QString& path);
// The last modification time; invalid when it cannot be read.
QDateTime ModificationTime(const QString& path);
// Sets the modification time to the nanosecond: 0, or the errno.
int SetModificationTime(const QString& path, qint64 seconds, qint64 nanoseconds);
// The names a folder holds, hidden ones included, without "." and ".."; empty
// when it cannot be listed.
QStringList ListFolder(const QString& folder);
// Calls each with every name the folder holds but "." and "..", and what the name
// is (a link as what it leads to, a dangling one as other): 0, or the errno of the
// listing, which may end it part way.
int ForEachEntry(const QString& folder,
                 const std::function<void(const QString& name, FileKind kind)>& each);
// Whether new files can be made in the folder, as far as its status, its modes
// and its device's free blocks tell: 0, or the errno (ENOTDIR, EACCES, EROFS for
// a read-only mount, ENOSPC when no free block is left, ...).
int FolderWriteError(const QString& folder);
// The folder at which the file system holding the path is mounted: the last
// folder up from it on the same device. Empty when the path cannot be looked at.
QString MountPointOf(const QString& path);
// Makes the folder and the missing ones above it: 0, or the errno.
int MakeFolders(const QString& path);
// Makes a symbolic link at `link` that leads to `target`: 0, or the errno.
int MakeSymbolicLink(const QString& target, const QString& link);

// A folder only its owner may enter (0700), made at `path` (which must name
// nothing yet); it goes with what it holds when the object goes.
class PrivateFolder {
public:
    explicit PrivateFolder(const QString& path);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isMade() const { return error_ == 0; }
    // Why it could not be made; 0 when it was.
    int error() const { return error_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    int error_ = 0;
};
// Removes a folder and all it holds, links as links (never what they lead to);
// what cannot go is left.
void RemoveFolderTree(const QString& path) noexcept;

// Renames a file. With kNever a file at `to` is never replaced, not even by a
// rename that races with its maker: EEXIST then. 0, or the errno.
enum class Replacing { kAllowed, kNever };
int RenameFile(const QString& from, const QString& to, Replacing replacing = Replacing::kAllowed);
// Swaps two existing files in one step, so that no moment shows either name
// empty: 0, or the errno (EINVAL or ENOSYS where the file system cannot).
int ExchangeFiles(const QString& a, const QString& b);

// A user's file open for writing, closed with the object.
class WritableFile {
public:
    enum class Opening {
        kAppend,  // made when missing; every write lands at the end
        kNew,     // fails with EEXIST when the path names anything
        // A new hidden file under a unique name in the path's folder (see path()).
        kHiddenBeside,
    };
    WritableFile(const QString& path, Opening opening, int mode = 0644);
    ~WritableFile();
    WritableFile(const WritableFile&) = delete;
    WritableFile& operator=(const WritableFile&) = delete;

    // The file written: the path given, or the hidden file's.
    const QString& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }
    // Why it could not be opened; 0 when it is open.
    int openError() const { return openError_; }
    // Writes all bytes, again after a signal: 0, or the errno.
    int write(QByteArrayView bytes);
    // Sets the file's permission bits: 0, or the errno.
    int setPermissions(int permissions);
    // Waits until the bytes reach the device: 0, or the errno.
    int sync();

private:
    QString path_;
    int fd_ = -1;
    int openError_ = 0;
};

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
// symbolic link. Throws Failure (70, 76 or 75, as FailureFromErrno gives them).
int FileAttributes(const QString& path);

// The user's desktop folder with one trailing "/". Throws Failure when it cannot
// be resolved.
QString GetDesktopFolder();

}  // namespace larkspan
