// What the file system says of a path: status, existence, attributes, listings.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "Failure.h"
#include "Paths.h"
#include "PathsNative.h"

namespace larkspan {
namespace {

using paths::nativeOrNothing;

// Links are not a kind here: callers pass modes from stat or fstatat, which have followed them.
// Only regular files and folders get their own kind; everything else is kOther.
FileKind kindOf(mode_t mode) {
    return S_ISREG(mode) ? FileKind::kFile : S_ISDIR(mode) ? FileKind::kFolder : FileKind::kOther;
}

// The deleter for the unique_ptr in ForEachEntry, so the folder handle closes on every return out
// of its loop.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The attribute words of a failure number, for FileAttributes' description.
QString attributeFailureText(int number) {
    if (number == FailureNumber::kPermissionDenied) return QStringLiteral("Permission denied");
    if (number == FailureNumber::kPathNotFound) return QStringLiteral("Path not found");
    return QStringLiteral("Path/File access error");
}

}  // namespace

// Follows links. A path nativeOrNothing rejects reports ENOENT, like a missing file. On failure,
// error (when given) gets the errno and the result is empty. Permissions keep only the low twelve
// mode bits, without the file type.
std::optional<FileStatus> StatusOf(const QString& path, int* error) {
    const auto native = nativeOrNothing(path);
    struct stat info {};
    if (!native || ::stat(native->constData(), &info) != 0) {
        if (error) *error = native ? errno : ENOENT;
        return std::nullopt;
    }
    return FileStatus{kindOf(info.st_mode),
                      static_cast<qint64>(info.st_size),
                      static_cast<qint64>(info.st_mtim.tv_sec),
                      static_cast<qint64>(info.st_mtim.tv_nsec),
                      static_cast<quint64>(info.st_dev),
                      static_cast<quint64>(info.st_ino),
                      static_cast<int>(info.st_mode & 07777)};
}

// Gives nanoseconds since the epoch, or 0 when the path is unusable, statx fails or the file
// system keeps no birth time. For 5 s and 7 ns it gives 5,000,000,007.
qint64 BirthTime(const QString& path) {
    const auto native = nativeOrNothing(path);
    struct statx info {};
    if (!native || ::statx(AT_FDCWD, native->constData(), 0, STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME))
        return 0;
    return static_cast<qint64>(info.stx_btime.tv_sec) * 1'000'000'000 + info.stx_btime.tv_nsec;
}

bool SameFile(const QString& a, const QString& b) {
    const auto first = StatusOf(a);
    // b is looked at only when a was found; if either is missing the answer is false.
    const auto second = first ? StatusOf(b) : std::nullopt;
    return second && first->isSameFile(*second);
}

// Uses lstat, so a link whose target is gone still exists here, while IsFilePresent, which follows
// links, says no.
bool PathExists(const QString& path) {
    const auto native = nativeOrNothing(path);
    struct stat info {};
    return native && ::lstat(native->constData(), &info) == 0;
}

bool IsFilePresent(const QString& path) {
    return StatusOf(path).has_value();
}

bool IsRegularFile(const QString& path) {
    const auto status = StatusOf(path);
    return status && status->kind == FileKind::kFile;
}

// FileAttributes follows links and throws for a missing or unreadable path, which is answered
// false here.
bool IsFolder(const QString& path) {
    try {
        return (FileAttributes(path) & Attribute::kDirectory) != 0;
    } catch (const Failure&) {
        return false;
    }
}

// Reads at most limit bytes, in chunks of up to 64 KiB, retrying interrupted reads and stopping
// early at end of file. A limit of 100000 asks for 65536 bytes and then 34464. A limit of 0 or
// less gives an empty array. On failure, error gets the system's text.
std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 limit, QString* error) {
    const auto fail = [&](int number) -> std::optional<QByteArray> {
        if (error) *error = paths::systemReason(number);
        return std::nullopt;
    };
    const auto native = nativeOrNothing(path);
    if (!native) return fail(ENOENT);
    const int fd = ::open(native->constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    QByteArray bytes;
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        const auto wanted =
            static_cast<size_t>(std::min<qint64>(sizeof buffer, limit - bytes.size()));
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int number = errno;
            ::close(fd);
            return fail(number);
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

ReadableFile::ReadableFile(const QString& path) {
    const auto native = nativeOrNothing(path);
    if (native) fd_ = ::open(native->constData(), O_RDONLY | O_CLOEXEC);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Returns the count read, 0 at end of file, or -1 with error set. A file that did not open answers
// EBADF without calling read.
qint64 ReadableFile::read(char* data, qint64 size, int* error) {
    for (;;) {
        const ssize_t got = fd_ < 0 ? -1 : ::read(fd_, data, static_cast<size_t>(size));
        if (got >= 0) return got;
        if (fd_ >= 0 && errno == EINTR) continue;
        if (error) *error = fd_ < 0 ? EBADF : errno;
        return -1;
    }
}

qint64 FileSize(const QString& path) {
    const auto status = StatusOf(path);
    return status ? status->size : -1;
}

QDateTime ModificationTime(const QString& path) {
    const auto status = StatusOf(path);
    if (!status) return {};
    // Milliseconds since the epoch, with the nanoseconds truncated: 10 s and 2,500,000 ns give
    // 10002 ms.
    return QDateTime::fromMSecsSinceEpoch(status->seconds * 1000 + status->nanoseconds / 1000000);
}

int SetModificationTime(const QString& path, qint64 seconds, qint64 nanoseconds) {
    const auto native = nativeOrNothing(path);
    if (!native) return ENOENT;
    // The first entry is the access time, left untouched by UTIME_OMIT; the second sets the
    // modification time. Links are followed.
    const struct timespec times[2] = {
        {0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
    return ::utimensat(AT_FDCWD, native->constData(), times, 0) == 0 ? 0 : errno;
}

QStringList ListFolder(const QString& folder) {
    QStringList names;
    (void)ForEachEntry(folder, [&](const QString& name, FileKind) { names << name; });
    return names;
}

// Calls each for every entry but "." and "..". Returns 0 after the last entry, or the errno of the
// open or read that failed.
int ForEachEntry(const QString& folder,
                 const std::function<void(const QString& name, FileKind kind)>& each) {
    const auto native = nativeOrNothing(folder);
    if (!native) return ENOENT;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(native->constData()));
    if (!dir) return errno;
    for (;;) {
        // readdir returns null both at the end and on error, and leaves errno alone at the end, so
        // clearing errno first tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) return errno;
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
        FileKind kind = entry->d_type == DT_DIR   ? FileKind::kFolder
                        : entry->d_type == DT_REG ? FileKind::kFile
                                                  : FileKind::kOther;
        // Links, and file systems that give no type, are stat'ed with links followed. A broken
        // link or a failed stat keeps kOther.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // Looked at from the open folder: no walk along the whole path again.
            struct stat info {};
            if (::fstatat(::dirfd(dir.get()), raw, &info, 0) == 0) kind = kindOf(info.st_mode);
        }
        each(PathFromNative(raw), kind);
    }
}

// Climbs from the cleaned path while each parent is on the same device. For /home/u/f on its own
// /home mount, /home/u and /home match and / differs, so /home is returned. Empty when the path
// itself cannot be stat'ed.
QString MountPointOf(const QString& path) {
    QString at = CleanAbsolutePath(path);
    const std::optional<FileStatus> status = StatusOf(at);
    if (!status) return {};
    while (at != QLatin1String("/")) {
        QString parent = ExtractFolder(at);
        if (parent.size() > 1 && parent.endsWith(u'/')) parent.chop(1);
        const std::optional<FileStatus> above = StatusOf(parent);
        if (!above || above->device != status->device) break;
        at = parent;
    }
    return at;
}

// Returns 0 when new entries could be made in the folder, else the first errno found: missing, not
// a folder, no write or search permission, read-only mount, or no free blocks. A failing statvfs
// skips the last two checks.
int FolderWriteError(const QString& folder) {
    const auto native = nativeOrNothing(folder);
    if (!native) return ENOENT;
    struct stat info {};
    if (::stat(native->constData(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    // access() answers EROFS for a read-only mount before it looks at modes.
    if (::access(native->constData(), W_OK | X_OK) != 0) return errno;
    struct statvfs device {};
    if (::statvfs(native->constData(), &device) == 0) {
        if (device.f_flag & ST_RDONLY) return EROFS;
        // The blocks kept for the administrator are free to root alone.
        const auto freeBlocks = ::geteuid() == 0 ? device.f_bfree : device.f_bavail;
        if (freeBlocks == 0) return ENOSPC;
    }
    return 0;
}

// Throws Failure for an empty or missing path. The link itself is read first so that kAlias can be
// set; then its target decides the rest, and a broken link keeps its own mode. For "/h/.config/",
// a folder, the result is kDirectory, kHidden and kSystem.
int FileAttributes(const QString& path) {
    const QByteArray native = NativePath(path);
    struct stat link {};
    if (path.isEmpty() || ::lstat(native.constData(), &link) != 0) {
        const int number = FailureFromErrno(path.isEmpty() ? ENOENT : errno, {}).number();
        throw Failure(number, attributeFailureText(number));
    }
    int attributes = 0;
    struct stat target = link;
    if (S_ISLNK(link.st_mode)) {
        attributes |= Attribute::kAlias;
        if (::stat(native.constData(), &target) != 0) target = link;
    }
    // A trailing "/" names the folder itself, not its last, empty component.
    QString name = path;
    while (name.size() > 1 && name.endsWith(u'/')) name.chop(1);
    name = ExtractFileName(name);
    const bool dotName =
        name.startsWith(u'.') && name != QLatin1String(".") && name != QLatin1String("..");
    if (S_ISDIR(target.st_mode)) {
        attributes |= Attribute::kDirectory;
        if (dotName) attributes |= Attribute::kHidden | Attribute::kSystem;
    } else {
        if (S_ISREG(target.st_mode)) attributes |= Attribute::kArchive;
        if (dotName) attributes |= Attribute::kHidden;
    }
    if ((target.st_mode & S_IWUSR) == 0) attributes |= Attribute::kReadOnly;
    return attributes;
}

}  // namespace larkspan
