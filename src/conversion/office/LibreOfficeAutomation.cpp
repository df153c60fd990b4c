#include "LibreOfficeAutomation.h"

#include "OfficeCall.h"
#include "OfficeProcess.h"
#include "UnoSession.h"
#include "platform/DefaultApplication.h"
#include "platform/Failure.h"

#include <QFileInfo>
#include <QUrl>

#include <atomic>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <variant>

namespace larkspan {
namespace {

constexpr int kObjectVariableNotSet = 91;
constexpr int kNotSupported = 438;
constexpr int kOfficeUnavailable = 462;

const QString kWordDocumentType = QStringLiteral("application/msword");
const QString kPropertyValueType = QStringLiteral("com.sun.star.beans.PropertyValue");
// How often an office may ask to be started once more before it counts as failing.
constexpr int kMaxRestartRequests = 2;
// How long an office that was asked to end, or whose connection dropped, is given
// to be gone.
constexpr auto kEndGrace = std::chrono::seconds(5);
constexpr auto kTerminateTimeLimit = std::chrono::seconds(10);
constexpr auto kDropGrace = std::chrono::seconds(1);

class WordApplication final : public OfficeObject {
public:
    explicit WordApplication(QString name) : name(std::move(name)) {}
    const QString name;
};

Failure objectNotSet() {
    return Failure(kObjectVariableNotSet,
                   QStringLiteral("Object variable or With block variable not set"));
}

QString secondsText(std::chrono::milliseconds duration) {
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

}  // namespace

struct LibreOfficeAutomation::Private {
    std::chrono::milliseconds timeLimit = kCallTimeLimit;
    int documentsPerOffice = kDocumentsPerOffice;
    OfficeProcess process;
    std::shared_ptr<UnoSession> session;
    int loads = 0;

    bool isRunning() const { return session && process.isRunning(); }

    OfficeRef serviceManager() {
        if (isRunning() && !isWornOut()) return session->serviceManager();
        endOffice();
        startOffice();
        return session->serviceManager();
    }

    // Old enough to be replaced, and free to be: no document is open in it.
    bool isWornOut() {
        if (loads < documentsPerOffice) return false;
        try {
            return !call(timeLimit, {}, [](UnoSession& s) { return s.hasOpenDocuments(); });
        } catch (const Failure&) {
            return true;
        }
    }

    void startOffice() {
        UnoSession::prepare();
        process.start();
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        auto connected = std::make_shared<std::shared_ptr<UnoSession>>();
        const auto connection =
            OfficeCall::start([pipe = process.pipeName(), abandoned, connected] {
                *connected = UnoSession::connect(pipe, [abandoned] { return !*abandoned; });
            });
        const QDeadlineTimer deadline(timeLimit);
        int restartRequests = 0;
        for (;;) {
            waitExcludingUserInput([&] { return connection->isDone() || !process.isRunning(); },
                                   deadline, connection.get());
            if (connection->isDone()) break;
            if (process.isRunning()) {
                *abandoned = true;
                process.kill();
                throw Failure(FailureNumber::kCannotCreateObject, notAnsweredDescription());
            }
            if (process.endedAskingForRestart() && restartRequests++ < kMaxRestartRequests) {
                process.startAgain();
                continue;
            }
            *abandoned = true;
            throw Failure(FailureNumber::kCannotCreateObject, process.endDescription());
        }
        if (const std::exception_ptr error = connection->error()) {
            process.kill();
            std::rethrow_exception(error);
        }
        session = *connected;
        loads = 0;
    }

    // Asks the office to end, then makes sure it has.
    void endOffice() {
        if (isRunning()) {
            bool ending = false;
            try {
                ending = call(kTerminateTimeLimit, {}, [](UnoSession& s) { return s.terminate(); });
            } catch (const Failure&) {
                // Ended or hung: it is killed below either way.
            }
            if (ending)
                waitExcludingUserInput([&] { return !process.isRunning(); },
                                       QDeadlineTimer(kEndGrace));
        }
        abandonOffice();
    }

    void abandonOffice() {
        process.kill();
        session.reset();
    }

    QString notAnsweredDescription() const {
        return QStringLiteral("The office did not answer within %1 seconds and was ended.")
            .arg(secondsText(timeLimit));
    }

    void checkObject(const OfficeRef& object) const {
        if (!object || !UnoSession::isOfficeObject(object)) throw objectNotSet();
        if (!session || !session->owns(object))
            throw Failure(kOfficeUnavailable,
                          QStringLiteral("The office that made this object has ended."));
    }

    // Runs one operation on the office on a worker thread, within the time limit.
    template <typename Operation>
    auto call(std::chrono::milliseconds limit, std::initializer_list<OfficeRef> objects,
              Operation operation) -> std::invoke_result_t<Operation, UnoSession&> {
        using Result = std::invoke_result_t<Operation, UnoSession&>;
        for (const OfficeRef& object : objects) checkObject(object);
        if (!isRunning()) {
            const QString ending = process.endDescription();
            abandonOffice();
            throw Failure(
                kOfficeUnavailable,
                QStringLiteral("The office ended unexpectedly. %1").arg(ending).trimmed());
        }
        // The worker owns what it uses: it may outlive this call when the office hangs.
        auto result = std::make_shared<
            std::optional<std::conditional_t<std::is_void_v<Result>, std::monostate, Result>>>();
        const auto work = OfficeCall::start(
            [session = session, operation = std::move(operation), result]() mutable {
                if constexpr (std::is_void_v<Result>) {
                    operation(*session);
                    result->emplace();
                } else {
                    result->emplace(operation(*session));
                }
            });
        waitExcludingUserInput([&] { return work->isDone() || !process.isRunning(); },
                               QDeadlineTimer(limit), work.get());
        if (!work->isDone()) {
            if (process.isRunning()) {
                abandonOffice();
                throw Failure(kOfficeUnavailable, notAnsweredDescription());
            }
            // The dropped connection reaches the call a moment later, with its message.
            waitExcludingUserInput([&] { return work->isDone(); }, QDeadlineTimer(kDropGrace),
                                   work.get());
            throw officeEnded(work->isDone() ? work->error() : nullptr);
        }
        if (const std::exception_ptr error = work->error()) {
            try {
                std::rethrow_exception(error);
            } catch (const BridgeFailure& failure) {
                waitExcludingUserInput([&] { return !process.isRunning(); },
                                       QDeadlineTimer(kDropGrace));
                if (!process.isRunning()) throw officeEnded(error);
                throw Failure(failure.number(), failure.description());
            }
        }
        if constexpr (!std::is_void_v<Result>) return std::move(**result);
    }

    // The failure of a call whose office ended; `error` is what the call saw.
    Failure officeEnded(const std::exception_ptr& error) {
        QString seen;
        try {
            if (error) std::rethrow_exception(error);
        } catch (const Failure& failure) {
            seen = failure.description();
        } catch (...) {
        }
        abandonOffice();
        return Failure(kOfficeUnavailable,
                       seen.isEmpty()
                           ? QStringLiteral("The office ended unexpectedly.")
                           : QStringLiteral("The office ended unexpectedly: %1%2")
                                 .arg(seen, seen.endsWith(u'.') ? QString() : QStringLiteral(".")));
    }
};

LibreOfficeAutomation::LibreOfficeAutomation() : d_(std::make_unique<Private>()) {}

LibreOfficeAutomation::~LibreOfficeAutomation() {
    try {
        shutdown();
    } catch (...) {
        // The office process is killed by its own destructor.
    }
}

void LibreOfficeAutomation::setCallTimeLimit(std::chrono::milliseconds limit) {
    d_->timeLimit = limit;
}

void LibreOfficeAutomation::setDocumentsPerOffice(int count) {
    d_->documentsPerOffice = count;
}

qint64 LibreOfficeAutomation::officeProcessId() const {
    return d_->isRunning() ? d_->process.processId() : 0;
}

bool LibreOfficeAutomation::isOfficeRunning() const {
    return d_->isRunning();
}

OfficeRef LibreOfficeAutomation::createObject(const QString& progId) {
    if (progId.compare(kOfficeServiceManager, Qt::CaseInsensitive) == 0)
        return d_->serviceManager();
    if (progId.compare(kWordApplication, Qt::CaseInsensitive) == 0) {
        const QString name = defaultApplicationName(kWordDocumentType);
        if (name.isEmpty())
            throw Failure(FailureNumber::kCannotCreateObject,
                          QStringLiteral("ActiveX component can't create object: no application "
                                         "is set up to open Word documents (%1).")
                              .arg(kWordDocumentType));
        return std::make_shared<WordApplication>(name);
    }
    throw Failure(FailureNumber::kCannotCreateObject,
                  QStringLiteral("ActiveX component can't create object: %1").arg(progId));
}

OfficeRef LibreOfficeAutomation::createInstance(const OfficeRef& serviceManager,
                                                const QString& serviceName) {
    return d_->call(d_->timeLimit, {serviceManager},
                    [=](UnoSession& s) { return s.createInstance(serviceManager, serviceName); });
}

OfficeRef LibreOfficeAutomation::loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                                      const QString& targetFrame, int searchFlags,
                                                      const PropertyList& loadProperties) {
    // The office opens an empty file as a new document: that would turn a broken
    // source into an empty Word file.
    d_->checkObject(desktop);
    const QUrl source(url);
    if (source.isLocalFile() && QFileInfo(source.toLocalFile()).isFile() &&
        QFileInfo(source.toLocalFile()).size() == 0)
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The document %1 is empty.").arg(source.toLocalFile()));
    OfficeRef document = d_->call(d_->timeLimit, {desktop}, [=](UnoSession& s) {
        return s.loadComponentFromURL(desktop, url, targetFrame, searchFlags, loadProperties);
    });
    ++d_->loads;
    return document;
}

OfficeRef LibreOfficeAutomation::getCurrentController(const OfficeRef& document) {
    return d_->call(d_->timeLimit, {document},
                    [=](UnoSession& s) { return s.getCurrentController(document); });
}

OfficeRef LibreOfficeAutomation::getFrame(const OfficeRef& controller) {
    return d_->call(d_->timeLimit, {controller},
                    [=](UnoSession& s) { return s.getFrame(controller); });
}

void LibreOfficeAutomation::executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                                            const QString& command, const QString& targetFrame,
                                            int searchFlags, const PropertyList& arguments) {
    d_->call(d_->timeLimit, {dispatcher, frame}, [=](UnoSession& s) {
        s.executeDispatch(dispatcher, frame, command, targetFrame, searchFlags, arguments);
    });
}

void LibreOfficeAutomation::close(const OfficeRef& document, bool deliverOwnership) {
    d_->call(d_->timeLimit, {document},
             [=](UnoSession& s) { s.close(document, deliverOwnership); });
}

void LibreOfficeAutomation::quit(const OfficeRef& application) {
    if (!application) throw objectNotSet();
    if (!dynamic_cast<const WordApplication*>(application.get()))
        throw Failure(kNotSupported,
                      QStringLiteral("Object doesn't support this property or method"));
}

PropertyValue LibreOfficeAutomation::getStruct(const OfficeRef& serviceManager,
                                               const QString& typeName) {
    if (!serviceManager || !UnoSession::isOfficeObject(serviceManager)) throw objectNotSet();
    if (typeName != kPropertyValueType)
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The office has no structure type %1.").arg(typeName));
    return PropertyValue{};
}

void LibreOfficeAutomation::shutdown() {
    d_->endOffice();
    d_->process.removeProfile();
    OfficeCall::waitForAllCalls(QDeadlineTimer(kEndGrace));
}

}  // namespace larkspan
