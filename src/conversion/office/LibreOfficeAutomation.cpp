#include "LibreOfficeAutomation.h"

#include <initializer_list>
#include <optional>
#include <type_traits>
#include <variant>

#include "OfficeSourceUrl.h"
#include "OfficeTexts.h"
#include "conversion/OutputFormat.h"
#include "conversion/OutputNames.h"
#include "conversion/TemporaryJournal.h"
#include "conversion/content/ContentVerdict.h"
#include "conversion/office/engine/OfficeEngine.h"
#include "conversion/office/engine/OutputCheck.h"
#include "conversion/office/uno/UnoSession.h"
#include "conversion/office/uno/UnoWindowSteps.h"
#include "platform/DefaultApplication.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

const QString kWordDocumentType = QStringLiteral("application/msword");
const QString kPropertyValueType = QStringLiteral("com.sun.star.beans.PropertyValue");

class WordApplication final : public OfficeObject {
public:
    explicit WordApplication(QString name) : name(std::move(name)) {}
    const QString name;
};

void closeQuietly(UnoWindowSteps& steps, const OfficeRef& document) {
    try {
        steps.close(document, true);
    } catch (const Failure&) {
        // Left to its office, which ends it with the office.
    }
}

// A save of the shown document as a Word 97 file: the document is reshaped first.
bool storesWord97(const QString& command, const PropertyList& arguments) {
    if (command != QLatin1String(".uno:SaveAs")) return false;
    for (const PropertyValue& argument : arguments)
        if (argument.name == QLatin1String("FilterName"))
            return argument.value.toString() == Word97Format().filter;
    return false;
}

Failure objectNotSet() {
    return Failure(FailureNumber::kObjectVariableNotSet, ObjectNotSetText());
}

}  // namespace

// Each operation is one piece of work on the engine, waited for while the
// window repaints; the office is started at the first service manager and
// replaced there when it ended or is worn out.
struct LibreOfficeAutomation::Private {
    OfficeEngine engine;
    // The document loaded last: only to name it when the office is ended on it.
    QString loadedUrl;
    // The document loaded last as it was loaded, before anything was reshaped.
    std::optional<ContentSummary> loadedContent;
    // What was reshaped in the document stored last.
    ReshapeCounts reshaped;
    // The last call's office was ended as quiet after other documents.
    bool worthAFreshOffice = false;

    // The source as the office loaded it is judged against its output read
    // back, as the command judges it.
    std::vector<ContentLoss> checkOutputContent(const QString& source, const QString& temporary) {
        // Only the document this office loaded last can be the source of this save.
        if (!loadedContent || loadedUrl != OfficeSourceUrl(source)) return {};
        const ContentCheck check{true,
                                 IsWord97Document,
                                 Word97Format().importFilter,
                                 ContentPolicy{},
                                 Word97Format().reshaping,
                                 {},
                                 Word97Format().ownReading};
        const ContentVerdict verdict = readBack(source, temporary, check);
        if (verdict.refuses())
            throw Failure(FailureNumber::kAutomationError, verdict.text(source, temporary));
        return verdict.losses;
    }

    // The Word file is read as the command reads it: by Larkspan's own reading
    // when the format has one, with no office at all.
    ContentVerdict readBack(const QString& source, const QString& temporary,
                            const ContentCheck& check) {
        ContentSummary loaded = *loadedContent;
        if (check.ownReading)
            return CheckOutputOwnReading(loaded, source, temporary, check).verdict;
        // An office that ended after the save (a later step found it gone) is
        // replaced to read the output back: the save itself went through.
        if (!isRunning()) serviceManager();
        // An office ended during it (killed, past a limit) read nothing: the
        // file fails, as the command's does, and an older output stays.
        return call(
            {},
            [source, temporary, check, loaded](UnoSession& s) mutable {
                return CheckOutput(s, loaded, source, temporary, check).verdict;
            },
            true);
    }

    // The name of the document loaded last, for a failure that names it.
    QString loadedName() const {
        const QUrl url(loadedUrl);
        return url.isLocalFile() ? ExtractFileName(PathFromFileUrl(url)) : loadedUrl;
    }

    bool isRunning() const {
        return (engine.isReady() || engine.isBusy()) && engine.isOfficeRunning();
    }

    OfficeRef serviceManager() {
        if (isRunning() && !isWornOut()) return UnoWindowSteps(*engine.session()).serviceManager();
        endOffice();
        engine.start();
        while (engine.isStarting()) engine.waitForNews();
        if (engine.hasFailed())
            throw Failure(FailureNumber::kCannotCreateObject, engine.startFailure());
        return UnoWindowSteps(*engine.session()).serviceManager();
    }

    // Old enough to be replaced, and free to be: no document is open in it.
    bool isWornOut() {
        if (!engine.isWornOut()) return false;
        try {
            return !call({}, [](UnoSession& s) { return s.hasOpenDocuments(); });
        } catch (const Failure&) {
            return true;
        }
    }

    void endOffice() { engine.end(QDeadlineTimer(OfficeLimits::kEndGrace)); }

    void checkObject(const OfficeRef& object) const {
        if (!object || !UnoWindowSteps::isOfficeObject(object)) throw objectNotSet();
        if (!engine.session() || !UnoWindowSteps(*engine.session()).owns(object))
            throw Failure(FailureNumber::kOfficeUnavailable, ObjectOfEndedOfficeText());
    }

    // Runs one operation on the office, within the engine's limits.
    template <typename Operation>
    auto call(std::initializer_list<OfficeRef> objects, Operation operation,
              bool loadsDocument = false) -> std::invoke_result_t<Operation, UnoSession&> {
        using Result = std::invoke_result_t<Operation, UnoSession&>;
        worthAFreshOffice = false;
        for (const OfficeRef& object : objects) checkObject(object);
        if (!isRunning()) {
            const Failure ended = engine.officeEnded();
            engine.kill();
            throw ended;
        }
        // The work owns what it uses: it may outlive this call when the office hangs.
        auto result = std::make_shared<
            std::optional<std::conditional_t<std::is_void_v<Result>, std::monostate, Result>>>();
        engine.begin(
            [operation = std::move(operation), result](UnoSession& session) mutable {
                if constexpr (std::is_void_v<Result>) {
                    operation(session);
                    result->emplace();
                } else {
                    result->emplace(operation(session));
                }
            },
            loadsDocument, loadedName());
        std::optional<OfficeEngine::Outcome> outcome;
        while (!outcome) outcome = engine.waitForNews();
        worthAFreshOffice = outcome->failure && outcome->worthAFreshOffice;
        if (outcome->failure) throw *outcome->failure;
        if constexpr (!std::is_void_v<Result>) return std::move(**result);
    }
};

LibreOfficeAutomation::LibreOfficeAutomation() : d_(std::make_unique<Private>()) {
    // What a killed Larkspan was writing goes at the start of the next one.
    TemporaryJournal::sweepEnded();
}

LibreOfficeAutomation::~LibreOfficeAutomation() {
    try {
        shutdown();
    } catch (...) {
        // The office process is killed by its own destructor.
    }
}

void LibreOfficeAutomation::setCallTimeLimit(std::chrono::milliseconds limit) {
    d_->engine.setCallTimeLimit(limit);
}

void LibreOfficeAutomation::setQuietLimit(std::chrono::milliseconds limit) {
    d_->engine.setQuietLimit(limit);
}

void LibreOfficeAutomation::setDocumentsPerOffice(int count) {
    d_->engine.setDocumentsPerOffice(count);
}

void LibreOfficeAutomation::setMemoryLimit(qint64 bytes) {
    d_->engine.setMemoryLimit(bytes);
}

qint64 LibreOfficeAutomation::officeProcessId() const {
    return d_->isRunning() ? d_->engine.officeProcessId() : 0;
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
                          NoWordApplicationText(kWordDocumentType));
        return std::make_shared<WordApplication>(name);
    }
    throw Failure(FailureNumber::kCannotCreateObject, CannotCreateObjectText(progId));
}

OfficeRef LibreOfficeAutomation::createInstance(const OfficeRef& serviceManager,
                                                const QString& serviceName) {
    return d_->call({serviceManager}, [=](UnoSession& s) {
        return UnoWindowSteps(s).createInstance(serviceManager, serviceName);
    });
}

OfficeRef LibreOfficeAutomation::loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                                      const QString& targetFrame, int searchFlags,
                                                      const PropertyList& loadProperties) {
    d_->checkObject(desktop);
    d_->loadedUrl = url;
    d_->loadedContent.reset();
    // Summarised as loaded, in the same call: nothing can change it before.
    auto [document, content] = d_->call(
        {desktop},
        [=](UnoSession& s) {
            UnoWindowSteps steps(s);
            const OfficeRef loaded =
                steps.loadComponentFromURL(desktop, url, targetFrame, searchFlags, loadProperties);
            try {
                return std::make_pair(loaded, steps.summarizeLoaded(loaded));
            } catch (const BridgeFailure&) {
                throw;
            } catch (const Failure&) {
                // A document that cannot be summarised is not left open.
                closeQuietly(steps, loaded);
                throw;
            }
        },
        true);
    d_->loadedContent = std::move(content);
    return document;
}

OfficeRef LibreOfficeAutomation::getCurrentController(const OfficeRef& document) {
    return d_->call({document}, [=](UnoSession& s) {
        return UnoWindowSteps(s).getCurrentController(document);
    });
}

OfficeRef LibreOfficeAutomation::getFrame(const OfficeRef& controller) {
    return d_->call({controller},
                    [=](UnoSession& s) { return UnoWindowSteps(s).getFrame(controller); });
}

void LibreOfficeAutomation::executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                                            const QString& command, const QString& targetFrame,
                                            int searchFlags, const PropertyList& arguments) {
    d_->reshaped = {};
    if (storesWord97(command, arguments)) {
        try {
            d_->reshaped = d_->call({frame}, [=](UnoSession& s) {
                return UnoWindowSteps(s).reshapeShown(frame, Word97Format().reshaping);
            });
        } catch (const Failure& failure) {
            // The document is stored as loaded, and the check names what it loses.
            if (failure.number() == FailureNumber::kOfficeUnavailable) throw;
        }
        // Frames opened on purpose are no loss of the output.
        if (d_->loadedContent) d_->loadedContent->openedFrames = d_->reshaped.openedFrames;
    }
    d_->call({dispatcher, frame}, [=](UnoSession& s) {
        UnoWindowSteps(s).executeDispatch(dispatcher, frame, command, targetFrame, searchFlags,
                                          arguments);
    });
}

void LibreOfficeAutomation::close(const OfficeRef& document, bool deliverOwnership) {
    d_->call({document},
             [=](UnoSession& s) { UnoWindowSteps(s).close(document, deliverOwnership); });
}

void LibreOfficeAutomation::quit(const OfficeRef& application) {
    if (!application) throw objectNotSet();
    if (!dynamic_cast<const WordApplication*>(application.get()))
        throw Failure(FailureNumber::kNotSupported, NotSupportedText());
}

PropertyValue LibreOfficeAutomation::getStruct(const OfficeRef& serviceManager,
                                               const QString& typeName) {
    if (!serviceManager || !UnoWindowSteps::isOfficeObject(serviceManager)) throw objectNotSet();
    if (typeName != kPropertyValueType)
        throw Failure(FailureNumber::kAutomationError, NoStructureTypeText(typeName));
    return PropertyValue{};
}

QStringList LibreOfficeAutomation::lastReshaped() const {
    return ReshapedTexts(d_->reshaped);
}

bool LibreOfficeAutomation::worthAFreshOffice() const {
    return d_->worthAFreshOffice;
}

OfficeAutomation::ContentCheckFunction LibreOfficeAutomation::outputContentCheck(
    const QString& source) {
    return [this, source](const QString& temporary) {
        return d_->checkOutputContent(source, temporary);
    };
}

void LibreOfficeAutomation::shutdown() {
    d_->endOffice();
    // A program that ends during a run ends at once: the temporary its office
    // was writing goes with the office, and with an office that is gone, the
    // list of temporaries too.
    TemporaryJournal::forThisProgram().discardAll(!d_->engine.isOfficeRunning());
    d_->engine.removeProfile();
    WaitForAbandonedOfficeCalls(QDeadlineTimer(OfficeLimits::kEndGrace));
}

}  // namespace larkspan
