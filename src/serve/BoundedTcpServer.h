#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

namespace larkspan::serve {

// What a head says of its body: its announced length (-1 without), whether it
// is sent in chunks.
struct BodyAnnounced {
    qint64 length = -1;
    bool chunked = false;
    bool contradictory = false;
};
BodyAnnounced BodyOf(const QByteArray& head);

// The listening socket of the HTTP server, which reads a request whole before
// it is handled: this one looks at each request's head as it comes, and
// answers one that announces a body past the bound (413), comes without a
// length (411), or whose head is too long (431) before the body is read, and
// closes the connection.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    BoundedTcpServer(qint64 bodyBytes, QObject* parent = nullptr);

signals:
    // A request refused here, by its status.
    void refused(int status);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void look(QTcpSocket* socket);
    // Whether the body a head announced may come; else the request is refused.
    bool admit(QTcpSocket* socket, const BodyAnnounced& body);
    void refuse(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& text);

    qint64 bodyBytes_;
};

}  // namespace larkspan::serve
