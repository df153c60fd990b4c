// Changes to the user's files: writing, replacing, renaming, removing, making folders.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Failure.h"
#include "Paths.h"
#include "PathsNative.h"

namespace larkspan {
namespace {

using paths::nativeOrNothing;
using paths::systemReason;

// kAppend creates the file if it is absent and writes at its end. Any other opening creates the
// file only if it is absent, failing with EEXIST otherwise. mode applies only to a newly made
// file.
int openFile(const QByteArray& native, WritableFile::Opening opening, int mode) {
    const int flags =
        opening == WritableFile::Opening::kAppend ? O_APPEND | O_CREAT : O_CREAT | O_EXCL;
    return ::open(native.constData(), O_WRONLY | O_CLOEXEC | flags, static_cast<mode_t>(mode));
}

// A rename that never replaces: a file system without one gets a hard link and an
// unlink, which fail alike.
int renameIfAbsent(const QByteArray& from, const QByteArray& to) {
    // Fails with EEXIST when to already exists.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These errnos mean the flag is unsupported; any other failure is final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

// What cannot go is left, and the walk goes on to the rest.
int removeEntry(const char* path, const struct stat*, int kind, struct FTW*) {
    // With FTW_DEPTH a folder comes as FTW_DP after everything in it, so rmdir finds it empty.
    if (kind == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

}  // namespace

// mkdir fails on an existing path, so error_ is set and the destructor never removes a folder this
// object did not make.
PrivateFolder::PrivateFolder(const QString& path) : path_(path) {
    const auto native = nativeOrNothing(path);
    if (!native) {
        error_ = EINVAL;
        return;
    }
    if (::mkdir(native->constData(), 0700) != 0) error_ = errno;
}

PrivateFolder::~PrivateFolder() {
    if (error_ == 0) RemoveFolderTree(path_);
}

// Errors are ignored; nftw keeps at most 16 folders open at once.
void RemoveFolderTree(const QString& path) noexcept {
    const auto native = nativeOrNothing(path);
    // Depth first and without following links: a link inside goes, never what it leads to.
    if (native) ::nftw(native->constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// kHiddenBeside creates a uniquely named file in path's folder through mkostemp, which fills in
// the Xs in place, and path_ then becomes that name; mode is not used for it.
WritableFile::WritableFile(const QString& path, Opening opening, int mode) : path_(path) {
    auto native = nativeOrNothing(opening == Opening::kHiddenBeside
                                      ? ExtractFolder(path) + QStringLiteral(".~larkspan-XXXXXX")
                                      : path);
    if (!native) {
        openError_ = opening == Opening::kHiddenBeside ? EINVAL : ENOENT;
        return;
    }
    if (opening == Opening::kHiddenBeside) {
        fd_ = ::mkostemp(native->data(), O_CLOEXEC);
        if (fd_ >= 0) path_ = PathFromNative(*native);
    } else {
        fd_ = openFile(*native, opening, mode);
    }
    if (fd_ < 0) openError_ = errno;
}

WritableFile::~WritableFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Loops over partial writes and interrupted calls until every byte is out. A write of 0 gives EIO,
// so the loop cannot spin. Returns 0 or an errno.
int WritableFile::write(QByteArrayView bytes) {
    if (fd_ < 0) return EBADF;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd_, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        done += written;
    }
    return 0;
}

int WritableFile::setPermissions(int permissions) {
    if (fd_ < 0) return EBADF;
    return ::fchmod(fd_, static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int WritableFile::sync() {
    if (fd_ < 0) return EBADF;
    return ::fsync(fd_) == 0 ? 0 : errno;
}

// Any exception from making the native path answers false, as noexcept requires.
bool RemoveFile(const QString& path) noexcept {
    try {
        return ::unlink(NativePath(path).constData()) == 0;
    } catch (...) {
        return false;
    }
}

int RenameFile(const QString& from, const QString& to, Replacing replacing) {
    const auto source = nativeOrNothing(from);
    const auto target = nativeOrNothing(to);
    if (!source || !target) return ENOENT;
    if (replacing == Replacing::kNever) return renameIfAbsent(*source, *target);
    // std::rename replaces an existing target.
    return std::rename(source->constData(), target->constData()) == 0 ? 0 : errno;
}

// Both paths must exist; the swap happens in one step.
int ExchangeFiles(const QString& a, const QString& b) {
    const auto first = nativeOrNothing(a);
    const auto second = nativeOrNothing(b);
    if (!first || !second) return ENOENT;
    return ::renameat2(AT_FDCWD, first->constData(), AT_FDCWD, second->constData(),
                       RENAME_EXCHANGE) == 0
               ? 0
               : errno;
}

// Makes each prefix that ends before a "/", then the whole path: "/a/b" tries "/a" and then
// "/a/b". EEXIST is accepted at every step, so the final stat checks that the path is a folder and
// not a file.
int MakeFolders(const QString& path) {
    const auto native = nativeOrNothing(path);
    if (!native) return ENOENT;
    for (qsizetype end = native->indexOf('/', 1);; end = native->indexOf('/', end + 1)) {
        const QByteArray folder = end < 0 ? *native : native->left(end);
        if (!folder.isEmpty() && ::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST)
            return errno;
        if (end < 0) break;
    }
    struct stat info {};
    if (::stat(native->constData(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int MakeSymbolicLink(const QString& target, const QString& link) {
    const auto to = nativeOrNothing(target);
    const auto at = nativeOrNothing(link);
    if (!to || !at) return ENOENT;
    // The target is stored as text and need not exist.
    return ::symlink(to->constData(), at->constData()) == 0 ? 0 : errno;
}

// Returns "" on success, else the system's text. Writes into a hidden file beside path, so the
// rename stays on one file system and replaces path in one step. A failure at any step removes the
// hidden file and leaves path as it was.
QString ReplaceFile(const QString& path, const QByteArray& bytes, Durability durability) {
    if (!nativeOrNothing(path)) return systemReason(EINVAL);
    WritableFile file(path, WritableFile::Opening::kHiddenBeside);
    if (!file.isOpen()) return systemReason(file.openError());
    // A replaced file keeps its permissions; a new one is readable by all, as reports are.
    const auto old = StatusOf(path);
    int error = file.setPermissions(old ? old->permissions : 0644);
    if (error == 0) error = file.write(bytes);
    if (error == 0 && durability == Durability::kSurvivesMachine) error = file.sync();
    if (error == 0) error = RenameFile(file.path(), path);
    if (error != 0) RemoveFile(file.path());
    return error == 0 ? QString() : systemReason(error);
}

QString AppendToFile(const QString& path, const QByteArray& bytes) {
    WritableFile file(path, WritableFile::Opening::kAppend);
    if (!file.isOpen()) return systemReason(file.openError());
    const int error = file.write(bytes);
    return error == 0 ? QString() : systemReason(error);
}

// Creates and deletes a hidden file beside path; "" means ReplaceFile could at least create its
// hidden file there.
QString ReplaceableFileProblem(const QString& path) {
    const WritableFile file(path, WritableFile::Opening::kHiddenBeside);
    if (!file.isOpen()) return systemReason(file.openError());
    RemoveFile(file.path());
    return {};
}

}  // namespace larkspan
