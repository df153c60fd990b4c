#pragma once

#include <QAbstractHttpServer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ServeOptions.h"
#include "ServiceMetrics.h"
#include "cli/FileRecord.h"
#include "cli/OfficePool.h"

class QHttpServerResponder;
class QTcpSocket;

namespace larkspan::serve {

class BoundedTcpServer;

// The HTTP front of an OfficePool that serves: each POST /convert becomes a
// record of the pool's, its file kept in `workFolder` until it is answered.
// Runs on the pool's thread; its sockets are served while the pool waits.
class ConversionService : public QAbstractHttpServer {
    Q_OBJECT
public:
    ConversionService(ServeOptions options, QString workFolder);
    ~ConversionService() override;

    // Listens on the options' address: the port, or 0 having said why not in `error`.
    quint16 start(QString* error);
    // The hooks the pool runs with. Once `stopAsked` answers true the service
    // drains: it takes no more conversions, and the pool ends once those it
    // took have been answered, or is stopped at the drain limit.
    cli::OfficePool::Hooks hooks(std::function<bool()> stopAsked);
    cli::FileRecords& records() { return records_; }
    // Answers every request still open, and gives the answers a grace to leave:
    // the service is ending.
    void endAll();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Job;

    void convert(const QHttpServerRequest& request, QTcpSocket* socket,
                 QHttpServerResponder&& responder);
    bool authorized(const QHttpServerRequest& request) const;
    // Whether the service was told to stop; the drain begins when it is first seen.
    bool draining();
    // Answers a conversion asked for while draining: come again, elsewhere or later.
    bool refusedWhileDraining(QHttpServerResponder& responder, QTcpSocket* socket);
    void sendLastAnswers();
    bool takeArrivals(cli::FileRecords& records, std::vector<std::size_t>& arrived,
                      std::vector<std::size_t>& cancelled);
    void fileEnded(const cli::FileRecord& record);
    void answer(Job& job, const cli::FileRecord& record);
    void closeJob(quint64 id);

    const ServeOptions options_;
    const QString workFolder_;
    BoundedTcpServer* listener_ = nullptr;
    ServiceMetrics metrics_;
    cli::FileRecords records_;
    std::map<quint64, std::unique_ptr<Job>> jobs_;
    std::deque<quint64> incoming_;
    std::vector<std::size_t> cancelled_;
    std::vector<std::size_t> freeRecords_;
    std::map<std::size_t, quint64> jobOfRecord_;
    quint64 nextId_ = 1;
    std::function<bool()> stopAsked_;
    // Once told to stop: when what is left is cut short; and whether the pool knows.
    std::optional<QDeadlineTimer> drain_;
    bool drainTold_ = false;
};

}  // namespace larkspan::serve
