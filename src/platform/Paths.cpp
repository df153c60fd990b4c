#include "Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "Failure.h"

namespace larkspan {
namespace {
const QChar kSeparator = u'/';

// Lone surrogates that stand for one undecodable byte each.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none
// (a stray byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return length;
}

Failure badFileName(const QString& path) {
    return Failure(FailureNumber::kBadFileName, QStringLiteral("Bad file name: ") + path);
}

// The errno text, as the system says it.
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The native bytes of a path, or nullopt for a text no file name can carry.
std::optional<QByteArray> nativeOrNothing(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    try {
        return NativePath(path);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::optional<struct stat> statusOf(const QString& path) {
    const auto native = nativeOrNothing(path);
    struct stat info {};
    if (!native || ::stat(native->constData(), &info) != 0) return std::nullopt;
    return info;
}

// Writes all bytes, again after a signal; false with errno set on failure.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

// A new hidden file beside the path, open for writing; -1 with errno set on failure.
int createBeside(const QString& path, QByteArray& created) {
    const QString folder = ExtractFolder(path);
    const auto native = nativeOrNothing(folder + QStringLiteral(".~larkspan-XXXXXX"));
    if (!native) {
        errno = EINVAL;
        return -1;
    }
    created = *native;
    return ::mkostemp(created.data(), O_CLOEXEC);
}

bool isUnreservedInUrl(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || std::strchr("/-._~!$&'()*+,;=:@", byte) != nullptr;
}

QString collapsePairs(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        if (text[i] == kSeparator && i + 1 < text.size() && text[i + 1] == kSeparator) ++i;
    }
    return result;
}
}  // namespace

QString PathFromNative(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype valid = i;
        while (valid < bytes.size()) {
            const qsizetype length = utf8SequenceAt(bytes, valid);
            if (length == 0) break;
            valid += length;
        }
        // QString::fromUtf8 drops a leading U+FEFF, which is part of a name.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        path += utf8.decode(bytes.sliced(i, valid - i));
        if (valid < bytes.size())
            path += QChar(
                static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[valid++])));
        i = valid;
    }
    return path;
}

QByteArray NativePath(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype to) {
        bytes += QStringView(path).sliced(plainFrom, to - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t code = path[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            ++i;
        } else if (code >= kFirstEscape && code <= kLastEscape) {
            flushPlain(i);
            bytes += static_cast<char>(code - kEscapeBase);
            plainFrom = i + 1;
        } else if (QChar::isSurrogate(code)) {
            throw badFileName(path);
        }
    }
    flushPlain(path.size());
    return bytes;
}

QString FileUrl(const QString& path) {
    const QString absolute = AbsoluteFilePath(path);
    QString url = QStringLiteral("file://");
    for (const char c : NativePath(absolute)) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreservedInUrl(byte))
            url += QLatin1Char(c);
        else
            url += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return url;
}

namespace {

// The links made for sources whose names are not UTF-8, in a folder of this process.
struct SourceLinks {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> folder;
    QHash<QString, QString> made;
};

SourceLinks& sourceLinks() {
    static SourceLinks links;
    return links;
}

}  // namespace

QString OfficeSourceUrl(const QString& path) {
    const QString absolute = AbsoluteFilePath(path);
    const auto isEscape = [](QChar c) {
        return c.unicode() >= kFirstEscape && c.unicode() <= kLastEscape;
    };
    if (std::none_of(absolute.begin(), absolute.end(), isEscape)) return FileUrl(absolute);

    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    if (!links.folder)
        links.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                       QStringLiteral("/larkspan-links-XXXXXX"));
    QString& link = links.made[absolute];
    if (link.isEmpty()) {
        // A folder per source keeps its readable name, U+FFFD for each odd byte.
        const QString folder = links.folder->filePath(QString::number(links.made.size()));
        QString name = ExtractFileName(absolute);
        std::replace_if(name.begin(), name.end(), isEscape, QChar(QChar::ReplacementCharacter));
        if (!QDir().mkpath(folder) ||
            ::symlink(NativePath(absolute).constData(),
                      NativePath(folder + u'/' + name).constData()) != 0) {
            links.made.remove(absolute);
            throw Failure(FailureNumber::kBadFileName,
                          QStringLiteral("Bad file name: the office cannot open %1").arg(absolute));
        }
        link = folder + u'/' + name;
    }
    return FileUrl(link);
}

QString SourceLinksFolder() {
    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    return links.folder ? links.folder->path() : QString();
}

void RemoveSourceLinks() noexcept {
    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    links.made.clear();
    links.folder.reset();
}

QString PathFromFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return QString();
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString CurrentFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return QDir::currentPath();
    return PathFromNative(buffer);
}

QString AbsoluteFilePath(const QString& path) {
    return path.startsWith(kSeparator) ? path : CurrentFolder() + kSeparator + path;
}

QString CleanAbsolutePath(const QString& path) {
    return QDir::cleanPath(AbsoluteFilePath(path));
}

bool PathExists(const QString& path) {
    struct stat info {};
    try {
        return !path.isEmpty() && ::lstat(NativePath(path).constData(), &info) == 0;
    } catch (const Failure&) {
        return false;
    }
}

bool RemoveFile(const QString& path) noexcept {
    try {
        return ::unlink(NativePath(path).constData()) == 0;
    } catch (...) {
        return false;
    }
}

std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 limit, QString* error) {
    const auto fail = [&](int number) -> std::optional<QByteArray> {
        if (error) *error = systemReason(number);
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

bool IsRegularFile(const QString& path) {
    const auto info = statusOf(path);
    return info && S_ISREG(info->st_mode);
}

qint64 FileSize(const QString& path) {
    const auto info = statusOf(path);
    return info ? static_cast<qint64>(info->st_size) : -1;
}

QDateTime ModificationTime(const QString& path) {
    const auto info = statusOf(path);
    if (!info) return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(info->st_mtim.tv_sec) * 1000 +
                                          info->st_mtim.tv_nsec / 1000000);
}

QStringList ListFolder(const QString& folder) {
    QStringList names;
    const auto native = nativeOrNothing(folder);
    DIR* dir = native ? ::opendir(native->constData()) : nullptr;
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..") names << PathFromNative(name);
    }
    ::closedir(dir);
    return names;
}

QString ReplaceFile(const QString& path, const QByteArray& bytes, Durability durability) {
    const auto native = nativeOrNothing(path);
    if (!native) return systemReason(EINVAL);
    QByteArray created;
    const int fd = createBeside(path, created);
    if (fd < 0) return systemReason(errno);
    // A replaced file keeps its permissions; a new one is readable by all, as reports are.
    struct stat old {};
    const mode_t mode = ::stat(native->constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) &&
                         (durability == Durability::kSurvivesProgram || ::fsync(fd) == 0);
    const int number = errno;
    ::close(fd);
    if (!written || ::rename(created.constData(), native->constData()) != 0) {
        const int reason = written ? errno : number;
        ::unlink(created.constData());
        return systemReason(reason);
    }
    return {};
}

QString AppendToFile(const QString& path, const QByteArray& bytes) {
    const auto native = nativeOrNothing(path);
    if (!native) return systemReason(EINVAL);
    const int fd = ::open(native->constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return systemReason(errno);
    const bool written = writeAll(fd, bytes);
    const int number = errno;
    ::close(fd);
    return written ? QString() : systemReason(number);
}

QString ReplaceableFileProblem(const QString& path) {
    QByteArray created;
    const int fd = createBeside(path, created);
    if (fd < 0) return systemReason(errno);
    ::close(fd);
    ::unlink(created.constData());
    return {};
}

QString ExtractFileName(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

QString ExtractFolder(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString NormalizeBackslashes(const QString& path) {
    return collapsePairs(path);
}

bool IsFolder(const QString& path) {
    try {
        return (FileAttributes(path) & Attribute::kDirectory) != 0;
    } catch (const Failure&) {
        return false;
    }
}

bool IsFilePresent(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat info {};
    try {
        return ::stat(NativePath(path).constData(), &info) == 0;
    } catch (const Failure&) {
        return false;
    }
}

int FileAttributes(const QString& path) {
    const QByteArray native = NativePath(path);
    struct stat link {};
    if (path.isEmpty() || ::lstat(native.constData(), &link) != 0) {
        const int error = errno;
        if (error == EACCES)
            throw Failure(FailureNumber::kPermissionDenied, QStringLiteral("Permission denied"));
        throw Failure(FailureNumber::kPathNotFound, QStringLiteral("Path not found"));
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

QString GetDesktopFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir::isAbsolutePath(desktop))
        throw Failure(FailureNumber::kInvalidArgument,
                      QStringLiteral("Invalid procedure call or argument: the desktop folder "
                                     "cannot be found"));
    while (desktop.size() > 1 && desktop.endsWith(kSeparator)) desktop.chop(1);
    return desktop == QLatin1String("/") ? desktop : desktop + kSeparator;
}

}  // namespace larkspan
