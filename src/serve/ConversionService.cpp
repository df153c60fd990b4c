/*
 * Serves document conversion over HTTP and feeds requests to an office pool through hooks.
 * handleRequest answers health, metrics and unknown paths directly, and passes POST /convert to
 * convert. convert checks the query and body, writes the document into the work folder and queues
 * a Job under a new id. The pool pulls queued ids through takeArrivals, which gives each a slot in
 * the records vector, and reports each ended record to fileEnded. fileEnded answers the caller,
 * removes both work files and closes the job. A stop request becomes draining: new conversions are
 * refused, the pool is told to take no more, and each last answer closes its connection.
 */
#include "ConversionService.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include "BoundedTcpServer.h"
#include "RequestBody.h"
#include "cli/JsonReport.h"
#include "conversion/OutputFormat.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/EventLoop.h"
#include "platform/Paths.h"

namespace larkspan::serve {
namespace {

using Status = QHttpServerResponder::StatusCode;
using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
using cli::FileRecord;
using cli::FileStatus;

// Names that replace the private work-folder paths in anything sent back to the caller.
const QString kRequestName = QStringLiteral("(request)");
const QString kResponseName = QStringLiteral("(response)");

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A failed conversion's status: the caller's document, the time limit, or the office.
Status statusOf(const QString& code) {
    // Codes that blame the caller's document give 400, the time codes 504, an office that did not
    // start 503, and any other code 422.
    static const QStringList kCallersDocument{
        QStringLiteral("not_opendocument"), QStringLiteral("not_writer"),
        QStringLiteral("empty_source"), QStringLiteral("not_a_file")};
    if (kCallersDocument.contains(code)) return Status::BadRequest;
    if (code == QLatin1String("time_limit") || code == QLatin1String("no_progress"))
        return Status::GatewayTimeout;
    if (code == QLatin1String("office_not_started")) return Status::ServiceUnavailable;
    return Status::UnprocessableEntity;
}

// The Retry-After value: the service's retry interval as a count of whole seconds.
QByteArray retryAfter() {
    return QByteArray::number(std::chrono::seconds(ServiceLimits::kRetryAfter).count());
}

// Writes the status, then Content-Type and a Content-Length taken from the body's size, then any
// extra headers, then the body.
void respond(QHttpServerResponder& responder, Status status, const QByteArray& contentType,
             const QByteArray& body, const Headers& more = {}) {
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", contentType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    for (const auto& [name, value] : more) responder.writeHeader(name, value);
    responder.writeBody(body);
}

// Every error body is a compact JSON object with a single error field.
void respondError(QHttpServerResponder& responder, Status status, const QString& text,
                  const Headers& more = {}) {
    respond(responder, status, "application/json",
            compact(QJsonObject{{QStringLiteral("error"), text}}), more);
}

// The record as the caller sees it: the private paths named as the request and its answer.
FileRecord shown(const FileRecord& record) {
    FileRecord seen = record;
    // The output path, when there is one, and then the source path are rewritten in both the error
    // and the note text. For example, a note naming the kept 7-in.odt reads "(request)".
    for (QString* text : {&seen.error, &seen.note}) {
        if (!record.output.isEmpty()) text->replace(record.output, kResponseName);
        text->replace(record.source, kRequestName);
    }
    seen.source = kRequestName;
    if (!record.output.isEmpty()) seen.output = kResponseName;
    return seen;
}

// What a caller's program opens the output as: the format's registered media type.
QByteArray mediaType(const OutputFormat& format) {
    static const std::map<QString, QByteArray> kTypes{
        {QStringLiteral("doc"), "application/msword"},
        {QStringLiteral("docx"),
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {QStringLiteral("rtf"), "application/rtf"},
        {QStringLiteral("odt"), "application/vnd.oasis.opendocument.text"},
        {QStringLiteral("pdf"), "application/pdf"}};
    // A format missing from the table is sent as application/octet-stream.
    const auto found = kTypes.find(format.name);
    return found == kTypes.end() ? QByteArray("application/octet-stream") : found->second;
}

// The query's choices, read by the command's own parser: reshape, verify and
// on-loss are the request's to choose, the format is the service's.
std::optional<cli::OfficePool::Choices> queryChoices(const QUrlQuery& query,
                                                     const cli::Options& service,
                                                     QString* problem) {
    // Only these four query items are rebuilt as command-line arguments, so reshape=x becomes
    // --reshape x; any other item is ignored here.
    QStringList arguments;
    for (const char* name : {"to", "reshape", "verify", "on-loss"})
        if (query.hasQueryItem(QLatin1String(name)))
            arguments << QStringLiteral("--") + QLatin1String(name)
                      << query.queryItemValue(QLatin1String(name));
    cli::Options asked;
    try {
        // ParseOptions gets the rebuilt arguments followed by "-". A UsageError it throws becomes
        // the problem text, and no choices are returned.
        asked = cli::ParseOptions(arguments << QStringLiteral("-"));
    } catch (const cli::UsageError& error) {
        *problem = error.message();
        return std::nullopt;
    }
    // to is accepted only when it names the service's own format; any other format is refused with
    // a message naming the service's.
    if (query.hasQueryItem(QStringLiteral("to")) && asked.format != service.format) {
        *problem = QStringLiteral("This service converts with to=%1 (larkspan-serve --to).")
                       .arg(service.format->name);
        return std::nullopt;
    }
    // A choice the query names comes from the parsed options, and one it omits keeps the service's
    // setting. With only reshape given, verify and on-loss follow the service.
    const auto chosen = [&](const char* name, bool choice, bool otherwise) {
        return query.hasQueryItem(QLatin1String(name)) ? choice : otherwise;
    };
    // The verify item governs both readBack and readBackInOffice.
    return cli::OfficePool::Choices{
        chosen("verify", asked.readBack, service.readBack),
        chosen("on-loss", asked.failOnLoss, service.failOnLoss),
        chosen("reshape", asked.reshape, service.reshape),
        chosen("verify", asked.readBackInOffice, service.readBackInOffice)};
}

}  // namespace

// One request in flight. It owns its responder until answered, watches its socket through a
// QPointer so a closed connection reads as null, and times the request from when its document was
// kept.
struct ConversionService::Job {
    std::unique_ptr<QHttpServerResponder> responder;
    QPointer<QTcpSocket> socket;
    bool envelope = false;
    QElapsedTimer clock;
    FileRecord record;
    cli::OfficePool::Choices choices;
    // The record's place in the pool, once it arrived there.
    std::optional<std::size_t> index;
    // Set when the caller disconnects; the pool is told only if the job already has a record
    // index.
    bool cancelled = false;
};

ConversionService::ConversionService(ServeOptions options, QString workFolder)
    : options_(std::move(options)), workFolder_(std::move(workFolder)) {}

ConversionService::~ConversionService() = default;

// Returns the bound port, or 0 with error set when listening fails.
quint16 ConversionService::start(QString* error) {
    listener_ = new BoundedTcpServer(options_.bodyBytes, this);
    // Requests the listener refuses are counted here: 413 as too_large, any other status as
    // bad_request.
    connect(listener_, &BoundedTcpServer::refused, this, [this](int status) {
        metrics_.answered(status == 413 ? QStringLiteral("too_large")
                                        : QStringLiteral("bad_request"));
    });
    if (!listener_->listen(options_.address, options_.port)) {
        *error = listener_->errorString();
        return 0;
    }
    // The HTTP server is bound to the listener only after it is listening.
    bind(listener_);
    return listener_->serverPort();
}

// Stores stopAsked for draining to poll and returns the pool's callbacks. Every callback captures
// this, so the service must outlive the pool's use of them.
cli::OfficePool::Hooks ConversionService::hooks(std::function<bool()> stopAsked) {
    stopAsked_ = std::move(stopAsked);
    cli::OfficePool::Hooks hooks;
    hooks.fileEnded = [this](const FileRecord& record) { fileEnded(record); };
    // Past the drain limit, what is left is cut short as at any stop.
    hooks.stopRequested = [this] { return draining() && drain_->hasExpired(); };
    hooks.arrivals = [this](cli::FileRecords& records, std::vector<std::size_t>& arrived,
                            std::vector<std::size_t>& cancelled) {
        return takeArrivals(records, arrived, cancelled);
    };
    hooks.arrivalsWaiting = [this] {
        // The pool is woken for new ids, for pending cancellations, or for a drain that
        // takeArrivals has not yet reported.
        return !incoming_.empty() || !cancelled_.empty() || (draining() && !drainTold_);
    };
    hooks.choicesOf = [this](std::size_t index) {
        // at throws for a record index that has no job.
        return jobs_.at(jobOfRecord_.at(index))->choices;
    };
    hooks.officeStarted = [this] { metrics_.officeStarted(); };
    hooks.officeEnded = [this] { metrics_.officeEnded(); };
    return hooks;
}

bool ConversionService::authorized(const QHttpServerRequest& request) const {
    // With no token configured, every request passes. Otherwise the Authorization header must
    // equal "Bearer " plus the token, as compared by SameSecret.
    if (options_.token.isEmpty()) return true;
    return SameSecret(request.value("Authorization"), "Bearer " + options_.token);
}

bool ConversionService::draining() {
    // The drain deadline starts at the first call that sees a stop asked; from then on draining
    // stays true.
    if (!drain_ && stopAsked_ && stopAsked_()) drain_.emplace(options_.drainLimit);
    return drain_.has_value();
}

bool ConversionService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = request.url().path();
    QHttpServerResponder responder = makeResponder(request, socket);
    const bool live = path == QLatin1String("/health/live");
    // Health is answered before the authorization check, so health probes need no token.
    if ((live || path == QLatin1String("/health")) &&
        request.method() == QHttpServerRequest::Method::Get) {
        // Live as long as it answers; ready once an office has started, until told to stop.
        const bool ready = metrics_.officesStarted() > 0 && !draining();
        // /health/live gives 200 whenever it answers. /health gives 503 until an office has
        // started, and again once draining begins.
        respond(
            responder, ready || live ? Status::Ok : Status::ServiceUnavailable, "application/json",
            compact(QJsonObject{{QStringLiteral("live"), true}, {QStringLiteral("ready"), ready}}));
        return true;
    }
    if (!authorized(request)) {
        metrics_.answered(QStringLiteral("unauthorized"));
        respondError(responder, Status::Unauthorized,
                     QStringLiteral("A valid bearer token is needed."),
                     {{"WWW-Authenticate", "Bearer"}});
        return true;
    }
    // Metrics come after the authorization check, so they need the token when one is set.
    if (path == QLatin1String("/metrics") && request.method() == QHttpServerRequest::Method::Get) {
        // What is open beyond one request an office waits in the queue.
        const int open = static_cast<int>(jobs_.size());
        // With 4 offices and 6 jobs open, 4 count as working and 2 as queued.
        const int working = std::min(open, options_.conversion.jobs);
        respond(responder, Status::Ok, "text/plain; version=0.0.4",
                metrics_.text(open - working, working));
        return true;
    }
    if (path == QLatin1String("/convert") && request.method() == QHttpServerRequest::Method::Post) {
        convert(request, socket, std::move(responder));
        return true;
    }
    // Any other path or method gets 404 naming the served routes; each branch reports the request
    // as handled.
    respondError(responder, Status::NotFound,
                 QStringLiteral("POST /convert, GET /health and GET /metrics are served."));
    return true;
}

// Answers 404 for requests the route handler does not take.
void ConversionService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    respondError(responder, Status::NotFound, QStringLiteral("Nothing is served here."));
}

void ConversionService::convert(const QHttpServerRequest& request, QTcpSocket* socket,
                                QHttpServerResponder&& answering) {
    // The responder moves to the heap so the Job can keep it until the pool ends the record.
    auto responder = std::make_unique<QHttpServerResponder>(std::move(answering));
    if (refusedWhileDraining(*responder, socket)) return;
    const QUrlQuery query = request.query();
    QString refused;
    const auto choices = queryChoices(query, options_.conversion, &refused);
    if (!choices) {
        metrics_.answered(QStringLiteral("bad_request"));
        return respondError(*responder, Status::BadRequest, refused);
    }
    // Every office busy and the queue full: come again, rather than wait for minutes.
    if (static_cast<int>(jobs_.size()) >= options_.conversion.jobs + options_.queueLength) {
        metrics_.answered(QStringLiteral("queue_full"));
        return respondError(*responder, Status::ServiceUnavailable, OfficesBusyText(),
                            {{"Retry-After", retryAfter()}});
    }
    // DocumentOf turns the Content-Type and body into document bytes, or into a problem text that
    // is answered with 400.
    const RequestDocument document = DocumentOf(request.value("Content-Type"), request.body());
    if (!document.problem.isEmpty()) {
        metrics_.answered(QStringLiteral("bad_request"));
        return respondError(*responder, Status::BadRequest, document.problem);
    }
    // Ids only grow, so each job's work files get their own stem, id-in.odt and id-out with the
    // format's extension.
    const quint64 id = nextId_++;
    const QString stem = workFolder_ + u'/' + QString::number(id);
    auto job = std::make_unique<Job>();
    // The office tells a template or an older package by its contents.
    job->record.source = stem + QStringLiteral("-in.odt");
    const QString& kept = job->record.source;
    // The document is written before anything is queued. If the write fails, the answer is 500 and
    // no job is created.
    if (const QString problem = ReplaceFile(kept, document.bytes, Durability::kSurvivesProgram);
        !problem.isEmpty()) {
        metrics_.answered(QStringLiteral("not_kept"));
        return respondError(*responder, Status::InternalServerError,
                            QStringLiteral("The document cannot be kept: %1").arg(problem));
    }
    job->clock.start();
    job->choices = *choices;
    job->record.output = stem + QStringLiteral("-out.") + options_.conversion.format->extension;
    // The answer is wrapped in JSON when report=envelope is given or Accept mentions
    // application/json; otherwise the raw bytes are sent.
    job->envelope = query.queryItemValue(QStringLiteral("report")) == QLatin1String("envelope") ||
                    request.value("Accept").contains("application/json");
    job->responder = std::move(responder);
    job->socket = socket;
    // A caller that goes need not be waited for: its conversion is dropped.
    connect(socket, &QTcpSocket::disconnected, this, [this, id] {
        const auto found = jobs_.find(id);
        if (found == jobs_.end() || found->second->cancelled) return;
        found->second->cancelled = true;
        if (found->second->index) cancelled_.push_back(*found->second->index);
    });
    // The job is registered last, so a refused request leaves no job behind.
    jobs_[id] = std::move(job);
    incoming_.push_back(id);
}

bool ConversionService::refusedWhileDraining(QHttpServerResponder& responder, QTcpSocket* socket) {
    // A drain refusal carries Connection: close, and the connection is dropped once the answer is
    // written.
    if (!draining()) return false;
    metrics_.answered(QStringLiteral("stopping"));
    respondError(responder, Status::ServiceUnavailable,
                 QStringLiteral("The service is stopping: send the document again, to another "
                                "or later."),
                 {{"Retry-After", retryAfter()}, {"Connection", "close"}});
    socket->disconnectFromHost();
    return true;
}

bool ConversionService::takeArrivals(cli::FileRecords& records, std::vector<std::size_t>& arrived,
                                     std::vector<std::size_t>& cancelled) {
    // Each queued job that is still live gets a record slot, reusing freed slots before growing
    // the vector, and the mapping is kept in both directions.
    for (const quint64 id : incoming_) {
        Job& job = *jobs_.at(id);
        // A job cancelled before reaching the pool is removed here with its input file and never
        // enters the records.
        if (job.cancelled) {
            RemoveFile(job.record.source);
            closeJob(id);
            continue;
        }
        std::size_t index = records.size();
        // With freeRecords_ holding 2, the next job reuses records[2]; with it empty, the job gets
        // index records.size().
        if (freeRecords_.empty())
            records.push_back(job.record);
        else {
            index = freeRecords_.back();
            freeRecords_.pop_back();
            records[index] = job.record;
        }
        job.index = index;
        jobOfRecord_[index] = id;
        arrived.push_back(index);
    }
    incoming_.clear();
    // swap hands the pending cancellations to the pool and leaves cancelled_ holding whatever the
    // pool's vector held.
    cancelled.swap(cancelled_);
    // Draining, it takes no more: the pool ends once what it holds is answered.
    if (!draining()) return true;
    // drainTold_ keeps arrivalsWaiting from waking the pool again for the drain.
    drainTold_ = true;
    return false;
}

void ConversionService::fileEnded(const FileRecord& record) {
    // The record's slot is found from its address in records_, so the pool must pass a reference
    // into that same vector.
    const auto index = static_cast<std::size_t>(&record - records_.data());
    const auto found = jobOfRecord_.find(index);
    // A record outside records_, or with no job mapped to it, is ignored.
    if (index >= records_.size() || found == jobOfRecord_.end()) return;
    const quint64 id = found->second;
    jobOfRecord_.erase(found);
    // The slot is freed for reuse before the caller is answered.
    freeRecords_.push_back(index);
    Job& job = *jobs_.at(id);
    // The socket pointer is copied because closeJob destroys the job below.
    const QPointer<QTcpSocket> socket = job.socket;
    // A cancelled job, or one whose socket is gone, is counted as cancelled and gets no answer;
    // its files are removed either way.
    if (!job.cancelled && socket)
        answer(job, record);
    else
        metrics_.answered(QStringLiteral("cancelled"));
    RemoveFile(record.source);
    RemoveFile(record.output);
    closeJob(id);
    // Draining, the answer is the connection's last; it closes once written.
    if (drain_ && socket) socket->disconnectFromHost();
}

void ConversionService::answer(Job& job, const FileRecord& record) {
    // The report and error the caller sees carry only the public names.
    const FileRecord seen = shown(record);
    const QJsonObject report = cli::RecordObject(seen);
    // Nanoseconds over 1e9 give seconds, so 1,500,000,000 ns is 1.5.
    const double seconds = static_cast<double>(job.clock.nsecsElapsed()) / 1e9;
    for (const ContentLoss& loss : record.losses) metrics_.lost(loss.kind);
    Headers more;
    // During a drain, every answer carries Connection: close.
    if (drain_) more.emplace_back("Connection", "close");
    // A failed conversion is counted by its code and answered with the status statusOf gives;
    // Retry-After is added only for 503.
    if (record.status != FileStatus::kConverted) {
        metrics_.converted(record.code, seconds);
        const Status status = statusOf(record.code);
        if (status == Status::ServiceUnavailable) more.emplace_back("Retry-After", retryAfter());
        return respond(*job.responder, status, "application/json",
                       compact(QJsonObject{{QStringLiteral("error"), seen.error},
                                           {QStringLiteral("code"), seen.code},
                                           {QStringLiteral("report"), report}}),
                       more);
    }
    // A success counts as lost when any content loss was recorded.
    metrics_.converted(record.losses.empty() ? QStringLiteral("converted") : QStringLiteral("lost"),
                       seconds);
    QString problem;
    // The whole output is read with no size bound; a read problem gives 500.
    const auto bytes = ReadFileBytes(record.output, std::numeric_limits<qint64>::max(), &problem);
    if (!bytes)
        return respondError(*job.responder, Status::InternalServerError,
                            QStringLiteral("The output cannot be read: %1").arg(problem), more);
    // An envelope answer puts the report and the base64 document in one JSON object.
    if (job.envelope)
        return respond(*job.responder, Status::Ok, "application/json",
                       compact(QJsonObject{
                           {QStringLiteral("report"), report},
                           {QStringLiteral("document"), QString::fromLatin1(bytes->toBase64())}}),
                       more);
    // Otherwise the body is the raw bytes with the format's media type, and the report travels
    // base64-encoded in a header.
    more.emplace_back("X-Larkspan-Report", compact(report).toBase64());
    respond(*job.responder, Status::Ok, mediaType(*options_.conversion.format), *bytes, more);
}

void ConversionService::closeJob(quint64 id) {
    // An unknown id is ignored. Every connection from the socket to this service, the disconnect
    // watcher included, is cut before the job is destroyed.
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    if (found->second->socket) disconnect(found->second->socket, nullptr, this, nullptr);
    jobs_.erase(found);
}

void ConversionService::endAll() {
    // Each job still waiting on a live connection is answered with 503 and told the connection
    // closes; then all jobs and the queue are forgotten.
    for (auto& [id, job] : jobs_) {
        if (job->cancelled || !job->socket) continue;
        respondError(*job->responder, Status::ServiceUnavailable,
                     QStringLiteral("The service is ending."),
                     {{"Retry-After", retryAfter()}, {"Connection", "close"}});
    }
    jobs_.clear();
    incoming_.clear();
    // sendLastAnswers then gives the written answers time to go out.
    sendLastAnswers();
}

void ConversionService::sendLastAnswers() {
    if (!listener_) return;
    // Listening stops first, so no new connection arrives while the open ones close.
    listener_->close();
    std::vector<QPointer<QTcpSocket>> open;
    // Client sockets are found as the listener's children, where incomingConnection created them.
    for (QTcpSocket* socket : listener_->findChildren<QTcpSocket*>()) {
        open.emplace_back(socket);
        socket->disconnectFromHost();
    }
    // A socket closes once what it holds is written.
    WaitExcludingUserInput(
        [&] {
            // A socket already destroyed counts as closed, through its QPointer.
            return std::all_of(open.begin(), open.end(), [](const QPointer<QTcpSocket>& socket) {
                return !socket || socket->state() == QAbstractSocket::UnconnectedState;
            });
        },
        QDeadlineTimer(ServiceLimits::kLastAnswersGrace));
}

}  // namespace larkspan::serve
