/*
 * Converts between file-name bytes and QString without loss: runs of valid UTF-8 decode normally
 * and each other byte becomes the lone surrogate U+DC00 plus the byte, which NativePath turns back
 * into that byte. FileUrl and PathFromFileUrl pass through the same conversions, and the other
 * helpers work on the decoded text with "/" as the only separator.
 */
#include "Paths.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <climits>
#include <cstring>

#include "Failure.h"
#include "PathsNative.h"

namespace larkspan {
namespace {
const QChar kSeparator = u'/';

// Lone surrogates that stand for one undecodable byte each.
constexpr char16_t kEscapeBase = 0xDC00;
// PathFromNative escapes only bytes 0x80 to 0xFF, since any lower byte is valid UTF-8 by itself;
// NativePath accepts just this range as escapes.
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none
// (a stray byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    // The lead byte narrows the second byte's range: 0xE0 and 0xF0 need at least 0xA0 and 0x90 to
    // shut out overlong forms, 0xED at most 0x9F to shut out surrogates, 0xF4 at most 0x8F to stay
    // at or below U+10FFFF.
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
        // 0x80 to 0xC1 and 0xF5 to 0xFF never lead: continuation bytes, overlong two-byte leads
        // and leads beyond U+10FFFF.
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

bool isUnreservedInUrl(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || std::strchr("/-._~!$&'()*+,;=:@", byte) != nullptr;
}

QString collapsePairs(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        // The second "/" of a pair is skipped, so runs collapse only pairwise: "a///b" becomes
        // "a//b".
        if (text[i] == kSeparator && i + 1 < text.size() && text[i + 1] == kSeparator) ++i;
    }
    return result;
}
}  // namespace

namespace paths {

std::optional<QByteArray> nativeOrNothing(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    try {
        return NativePath(path);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace paths

QString PathFromNative(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    // Each pass decodes the longest valid run from i, then escapes the one byte that stopped it;
    // e.g. "a", 0xFF, "b" gives "a", U+DCFF, "b".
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
        // A whole pair stays in the plain run for toUtf8; only escapes and other lone surrogates
        // end the run.
        if (QChar::isHighSurrogate(code) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            ++i;
        } else if (code >= kFirstEscape && code <= kLastEscape) {
            flushPlain(i);
            bytes += static_cast<char>(code - kEscapeBase);
            plainFrom = i + 1;
        } else if (QChar::isSurrogate(code)) {
            // U+D800 to U+DC7F and U+DD00 to U+DFFF alone come from no byte, so no file name
            // carries them.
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
        // Every byte outside the set is written as % and two upper-case hex digits: a space gives
        // %20, an escaped 0xFF gives %FF.
        if (isUnreservedInUrl(byte))
            url += QLatin1Char(c);
        else
            url += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return url;
}

QString PathFromFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return QString();
    // The fully encoded path keeps every byte as %XX, so decoding it returns the exact native
    // bytes before the lossless decode.
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString CurrentFolder() {
    char buffer[PATH_MAX];
    // When getcwd fails, for instance on a path longer than PATH_MAX, Qt's own answer is used
    // instead.
    if (::getcwd(buffer, sizeof buffer) == nullptr) return QDir::currentPath();
    return PathFromNative(buffer);
}

QString AbsoluteFilePath(const QString& path) {
    return path.startsWith(kSeparator) ? path : CurrentFolder() + kSeparator + path;
}

QString CleanAbsolutePath(const QString& path) {
    return QDir::cleanPath(AbsoluteFilePath(path));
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

QString GetDesktopFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir::isAbsolutePath(desktop))
        throw Failure(FailureNumber::kInvalidArgument,
                      QStringLiteral("Invalid procedure call or argument: the desktop folder "
                                     "cannot be found"));
    while (desktop.size() > 1 && desktop.endsWith(kSeparator)) desktop.chop(1);
    // Trailing slashes were trimmed first, so "/home/u/Desktop//" gives "/home/u/Desktop/" and the
    // root stays "/".
    return desktop == QLatin1String("/") ? desktop : desktop + kSeparator;
}

}  // namespace larkspan
