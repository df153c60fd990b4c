#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace larkspan {

// Writes what a reader reads as XML again, in UTF-8, token by token: the same
// document to any reader, spelt anew (the declaration says UTF-8, an empty
// element closes itself, attribute values are quoted alike).
class XmlCopy {
public:
    explicit XmlCopy(QByteArray& out) : out_(out) {}

    // The token the reader stands on.
    void take(const QXmlStreamReader& xml);
    // An empty element of that name with its namespace as its own default: the
    // document's prefixes need not be the usual ones.
    void addElement(QStringView name, const QString& space);
    // The bytes written so far, once enough have gathered or at the end.
    qint64 flush(bool atEnd);

private:
    void closeStart();
    void openStart(const QXmlStreamReader& xml);
    void appendOther(const QXmlStreamReader& xml);

    QByteArray& out_;
    QString pending_;
    // A start tag waits for its '>' until it is known whether the element is empty.
    bool startOpen_ = false;
};

}  // namespace larkspan
