/*
 * Turns a request's body into the one document to convert. A body whose type is not
 * multipart/form-data is taken whole; a multipart body is split at its boundary and must hold
 * exactly one part with a filename. Secrets are compared byte by byte without stopping at the
 * first difference.
 */
#include "RequestBody.h"

#include <QList>

namespace larkspan::serve {
namespace {

QByteArray boundaryOf(const QByteArray& contentType) {
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (!parameter.toLower().startsWith("boundary=")) continue;
        // Nine is the length of "boundary=", so a parameter boundary="ab" leaves ab once the
        // quotes are stripped.
        QByteArray boundary = parameter.mid(9);
        if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        return boundary;
    }
    return {};
}

// The parts between the delimiters, each with its headers and content.
QList<QByteArray> partsOf(const QByteArray& body, const QByteArray& boundary) {
    const QByteArray delimiter = "--" + boundary;
    QList<QByteArray> parts;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // Two dashes right after a delimiter mark the closing one, which ends the body with every
        // part found so far.
        if (body.mid(start, 2) == "--") return parts;
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0) break;
        // After the delimiter's line end, up to the line end before the next.
        parts << body.mid(start + 2, next - start - 2);
        // Two past the line end is where the next delimiter itself starts.
        at = next + 2;
    }
    // A body with no closing delimiter was cut short.
    return {};
}

}  // namespace

RequestDocument DocumentOf(const QByteArray& contentType, const QByteArray& body) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return {body, {}};
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty()) return {{}, QStringLiteral("The multipart body names no boundary.")};
    const QList<QByteArray> parts = partsOf(body, boundary);
    QList<QByteArray> files;
    for (const QByteArray& part : parts) {
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        // A part with no blank line after its headers is skipped as no file.
        if (headEnd < 0) continue;
        if (part.left(headEnd).toLower().contains("filename=")) files << part.mid(headEnd + 4);
    }
    if (files.size() != 1)
        return {{},
                QStringLiteral("A multipart body brings one file part; this one brings %1.")
                    .arg(files.size())};
    return {files.first(), {}};
}

bool SameSecret(const QByteArray& given, const QByteArray& expected) {
    // Every byte of the longer is looked at, whatever the first difference.
    const qsizetype length = std::max(given.size(), expected.size());
    // Lengths that differ start the difference at one, so "ab" never matches "ab" padded with a
    // zero byte.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        const auto b = static_cast<unsigned char>(i < expected.size() ? expected[i] : 0);
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0;
}

}  // namespace larkspan::serve
