/*
 * Screens HTTP requests on each accepted socket before the HTTP server reads them. A readyRead
 * handler, connected first, peeks at new bytes and keeps per-socket state in dynamic properties:
 * the partial head, the body bytes still owed, and a refused flag. Each completed head is parsed
 * for how its body is framed. A request with a contradictory length, a chunked body, a body over
 * the bound, or a head growing past the limit gets a JSON error. The connection is then closed and
 * the refused signal reports the status.
 */
#include "BoundedTcpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <algorithm>

#include "conversion/office/OfficeLimits.h"

namespace larkspan::serve {
namespace {

// The head seen so far of the request being read, kept on its socket.
constexpr char kHeadProperty[] = "larkspanHead";
// How much of the body its head announced is still to come.
constexpr char kBodyLeftProperty[] = "larkspanBodyLeft";
// Set once a request is refused; from then on incoming bytes are drained unread.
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
        // Any Transfer-Encoding header counts as chunked, whatever its value.
        if (name == "transfer-encoding") body.chunked = true;
        if (name != "content-length") continue;
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // Two lengths that differ smuggle a request.
        if (!ok || length < 0 || (body.length >= 0 && body.length != length))
            body.contradictory = true;
        // A length that fails to parse keeps the earlier one. For example, "Content-Length: 10"
        // then "Content-Length: 12" leaves length 12 with contradictory set.
        body.length = ok ? length : body.length;
    }
    return body;
}

BoundedTcpServer::BoundedTcpServer(qint64 bodyBytes, QObject* parent)
    : QTcpServer(parent), bodyBytes_(bodyBytes) {}

void BoundedTcpServer::incomingConnection(qintptr descriptor) {
    // The socket is parented to this server, which is where sendLastAnswers later finds it.
    auto* socket = new QTcpSocket(this);
    // A descriptor that cannot be adopted is dropped without queuing a connection.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server's own reader, so this looks first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { look(socket); });
    addPendingConnection(socket);
}

// The server's reader takes every byte after this, so what is here now is new:
// the rest of a body, or a head, of this request or of one sent after it.
void BoundedTcpServer::look(QTcpSocket* socket) {
    // After a refusal nothing more is parsed; the bytes are discarded so the HTTP reader sees
    // none.
    if (socket->property(kRefusedProperty).toBool()) {
        socket->readAll();
        return;
    }
    // peek leaves the bytes in the socket for the HTTP server's reader; only this copy is consumed
    // here.
    QByteArray fresh = socket->peek(socket->bytesAvailable());
    // One read may hold the end of a body and several pipelined heads, so the loop alternates
    // between skipping owed body bytes and completing heads.
    while (!fresh.isEmpty()) {
        const qint64 bodyLeft = socket->property(kBodyLeftProperty).toLongLong();
        if (bodyLeft > 0) {
            // With 100 body bytes owed and 40 fresh, 60 stay owed and the loop ends.
            const qint64 taken = std::min<qint64>(bodyLeft, fresh.size());
            socket->setProperty(kBodyLeftProperty, bodyLeft - taken);
            fresh.remove(0, taken);
            continue;
        }
        // A head may arrive in pieces, so the saved prefix is joined with the new bytes before
        // looking for the blank line.
        QByteArray head = socket->property(kHeadProperty).toByteArray() + fresh;
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            // The head limit is checked while the head is still incomplete.
            if (head.size() > ServiceLimits::kHeadBytes)
                return refuse(socket, 431, "Request Header Fields Too Large",
                              "The request's head is too long.");
            socket->setProperty(kHeadProperty, head);
            return;
        }
        // Whatever follows the blank line is body or the next request, and is fed back into the
        // loop.
        fresh = head.mid(end + 4);
        head.truncate(end);
        socket->setProperty(kHeadProperty, QByteArray());
        // On refusal the scan stops; refuse has already drained the socket and started closing it.
        if (!admit(socket, BodyOf(head))) return;
    }
}

bool BoundedTcpServer::admit(QTcpSocket* socket, const BodyAnnounced& body) {
    // Checks run in order: contradictory lengths, or chunked together with a length, give 400;
    // chunked alone gives 411; a length over the bound gives 413.
    if (body.contradictory || (body.chunked && body.length >= 0))
        refuse(socket, 400, "Bad Request", "The request's length is unclear.");
    else if (body.chunked)
        refuse(socket, 411, "Length Required", "A body is sent with its Content-Length.");
    else if (body.length > bodyBytes_)
        refuse(socket, 413, "Payload Too Large",
               QStringLiteral("The body is larger than %1 bytes.").arg(bodyBytes_).toUtf8());
    else {
        // A head without a length announces no body, so -1 becomes 0 owed bytes.
        socket->setProperty(kBodyLeftProperty, std::max<qint64>(body.length, 0));
        return true;
    }
    return false;
}

void BoundedTcpServer::refuse(QTcpSocket* socket, int status, const QByteArray& reason,
                              const QByteArray& text) {
    // The flag is set first so that look discards anything arriving later; readAll drops what is
    // already buffered so the HTTP server never parses it.
    socket->setProperty(kRefusedProperty, true);
    socket->readAll();
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(text)}})
            .toJson(QJsonDocument::Compact);
    // A complete response is written directly, with a Content-Length and Connection: close, since
    // the connection ends after it.
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // disconnectFromHost closes once the pending response has been written.
    socket->disconnectFromHost();
    emit refused(status);
}

}  // namespace larkspan::serve
