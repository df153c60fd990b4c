#include "BoundedTcpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include "conversion/office/OfficeLimits.h"

namespace larkspan::serve {
namespace {

// The head seen so far of the request being read, kept on its socket.
constexpr char kHeadProperty[] = "larkspanHead";
// Set once the head was looked at: the rest is its body, or the next request.
constexpr char kLookedProperty[] = "larkspanHeadLooked";
constexpr char kRefusedProperty[] = "larkspanRefused";

}  // namespace

BodyAnnounced BodyOf(const QByteArray& head) {
    BodyAnnounced body;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") body.chunked = true;
        if (name != "content-length") continue;
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // Two lengths that differ smuggle a request.
        if (!ok || length < 0 || (body.length >= 0 && body.length != length))
            body.contradictory = true;
        body.length = ok ? length : body.length;
    }
    return body;
}

BoundedTcpServer::BoundedTcpServer(qint64 bodyBytes, QObject* parent)
    : QTcpServer(parent), bodyBytes_(bodyBytes) {}

void BoundedTcpServer::requestRead(QTcpSocket* socket) {
    socket->setProperty(kLookedProperty, false);
    socket->setProperty(kHeadProperty, QByteArray());
}

void BoundedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server's own reader, so this looks first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { look(socket); });
    addPendingConnection(socket);
}

// The server's reader takes every byte after this, so what is here now is new.
void BoundedTcpServer::look(QTcpSocket* socket) {
    if (socket->property(kRefusedProperty).toBool()) {
        socket->readAll();
        return;
    }
    if (socket->property(kLookedProperty).toBool()) return;
    QByteArray head =
        socket->property(kHeadProperty).toByteArray() + socket->peek(socket->bytesAvailable());
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > ServiceLimits::kHeadBytes)
            return refuse(socket, 431, "Request Header Fields Too Large",
                          "The request's head is too long.");
        socket->setProperty(kHeadProperty, head);
        return;
    }
    head.truncate(end);
    socket->setProperty(kLookedProperty, true);
    const BodyAnnounced body = BodyOf(head);
    if (body.contradictory || (body.chunked && body.length >= 0))
        return refuse(socket, 400, "Bad Request", "The request's length is unclear.");
    if (body.chunked)
        return refuse(socket, 411, "Length Required", "A body is sent with its Content-Length.");
    if (body.length > bodyBytes_)
        return refuse(socket, 413, "Payload Too Large",
                      QStringLiteral("The body is larger than %1 bytes.").arg(bodyBytes_).toUtf8());
}

void BoundedTcpServer::refuse(QTcpSocket* socket, int status, const QByteArray& reason,
                              const QByteArray& text) {
    socket->setProperty(kRefusedProperty, true);
    socket->readAll();
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(text)}})
            .toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
    emit refused(status);
}

}  // namespace larkspan::serve
