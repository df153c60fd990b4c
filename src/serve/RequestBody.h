#pragma once

#include <QByteArray>
#include <QString>

namespace larkspan::serve {

// The document a request brings: its body as it is, or the one file part of a
// multipart/form-data body. `problem` says what was wrong with the body.
struct RequestDocument {
    QByteArray bytes;
    QString problem;
};
RequestDocument DocumentOf(const QByteArray& contentType, const QByteArray& body);

// Whether the two are the same, in a time that does not depend on where they differ.
bool SameSecret(const QByteArray& given, const QByteArray& expected);

}  // namespace larkspan::serve
