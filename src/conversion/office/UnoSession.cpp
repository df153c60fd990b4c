#include "UnoSession.h"

#include <QRegularExpression>
#include <QUrl>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchResultEvent.hpp>
#include <com/sun/star/frame/DispatchResultState.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>

namespace larkspan {

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using css::uno::XInterface;
using rtl::OUString;

namespace {

// Pause between two attempts to reach an office that is starting; short, because
// a batch waits for it (a failed attempt costs next to nothing).
constexpr auto kConnectRetryPause = std::chrono::milliseconds(20);
// The office's error codes carry this bit when they are only warnings.
constexpr sal_uInt32 kErrorCodeWarningBit = 0x80000000u;
const char* const kOfficeContextName = "StarOffice.ComponentContext";

std::atomic<std::uint64_t> sessionCounter{0};

QString toQString(const OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

OUString toOUString(const QString& text) {
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                    static_cast<sal_Int32>(text.size()));
}

// A file URL is shown as the path the user knows.
QString shownName(const QString& url) {
    const QUrl parsed(url);
    return parsed.isLocalFile() ? parsed.toLocalFile() : url;
}

// The office's message without the source location its builds append.
QString messageOf(const css::uno::Exception& error) {
    static const QRegularExpression location(QStringLiteral("\\s*\\bat \\S+:\\d+\\s*$"));
    return toQString(error.Message).remove(location).trimmed();
}

// The office's message, or the exception's type when the message is empty. Only
// valid inside a catch block.
QString caughtMessage(const css::uno::Exception& error) {
    const QString message = messageOf(error);
    if (!message.isEmpty()) return message;
    return toQString(cppu::getCaughtException().getValueTypeName());
}

// The office's error codes: class << 8 | number, in area 0 for input and output.
QString describeErrorCode(sal_uInt32 code) {
    constexpr sal_uInt32 kAreaShift = 13;
    QString meaning;
    if ((code >> kAreaShift) == 0) {
        switch (code & 0xff) {
            case 2:
                meaning = QStringLiteral("that the file does not exist");
                break;
            case 7:
                meaning = QStringLiteral("that access was denied");
                break;
            case 9:
                meaning = QStringLiteral("that there is no space left");
                break;
            case 13:
                meaning = QStringLiteral("a general input/output error");
                break;
            case 15:
                meaning = QStringLiteral("that the file could not be read");
                break;
            case 16:
                meaning = QStringLiteral("that the file could not be written");
                break;
            case 20:
                meaning = QStringLiteral("a wrong file version");
                break;
            case 21:
                meaning = QStringLiteral("a wrong file format");
                break;
            default:
                break;
        }
    }
    if (meaning.isEmpty()) meaning = QStringLiteral("an error");
    return QStringLiteral("The office reported %1 (error code 0x%2).")
        .arg(meaning)
        .arg(code, 0, 16);
}

// Runs one office operation and turns whatever the office threw into a Failure.
template <typename Operation>
auto guarded(Operation&& operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const Failure&) {
        throw;
    } catch (const css::lang::DisposedException& error) {
        throw BridgeFailure(FailureNumber::kAutomationError, caughtMessage(error));
    } catch (const css::uno::RuntimeException& error) {
        // A dropped connection shows as a plain RuntimeException; its subtypes are
        // the office's own complaints.
        const bool plain =
            cppu::getCaughtException().getValueTypeName() == "com.sun.star.uno.RuntimeException";
        if (plain) throw BridgeFailure(FailureNumber::kAutomationError, caughtMessage(error));
        throw Failure(FailureNumber::kAutomationError, caughtMessage(error));
    } catch (const css::uno::Exception& error) {
        throw Failure(FailureNumber::kAutomationError, caughtMessage(error));
    }
}

Any toAny(const PropertyValue& property) {
    const QVariant& value = property.value;
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return Any();
        case QMetaType::Bool:
            return Any(value.toBool());
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
            return Any(static_cast<sal_Int32>(value.toInt()));
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return Any(static_cast<sal_Int64>(value.toLongLong()));
        case QMetaType::Float:
        case QMetaType::Double:
            return Any(value.toDouble());
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return Any(toOUString(value.toString()));
        default:
            throw Failure(FailureNumber::kTypeMismatch,
                          QStringLiteral("Type mismatch: the office takes no %1 for %2.")
                              .arg(QString::fromLatin1(value.typeName()), property.name));
    }
}

std::vector<css::beans::PropertyValue> toPropertyValues(const PropertyList& properties) {
    std::vector<css::beans::PropertyValue> values;
    values.reserve(properties.size());
    for (const PropertyValue& property : properties) {
        css::beans::PropertyValue value;
        value.Name = toOUString(property.name);
        value.Value = toAny(property);
        values.push_back(value);
    }
    return values;
}

Sequence<css::beans::PropertyValue> toSequence(
    const std::vector<css::beans::PropertyValue>& values) {
    return Sequence<css::beans::PropertyValue>(values.data(),
                                               static_cast<sal_Int32>(values.size()));
}

// The question the office asked and that was refused.
struct Refusal {
    QString question;
    bool password = false;
};

// Answers every question the office asks while a document is loaded or saved,
// without a dialog: warnings are let through, everything else is refused and
// remembered so that the failing call can say what was asked.
class QuietInteractionHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
        const Any question = request->getRequest();
        Reference<css::task::XInteractionAbort> abort;
        Reference<css::task::XInteractionDisapprove> disapprove;
        Reference<css::task::XInteractionApprove> approve;
        for (const auto& continuation : request->getContinuations()) {
            if (!abort.is()) abort.set(continuation, UNO_QUERY);
            if (!disapprove.is()) disapprove.set(continuation, UNO_QUERY);
            if (!approve.is()) approve.set(continuation, UNO_QUERY);
        }
        css::task::ErrorCodeRequest errorCode;
        const bool warning = (question >>= errorCode) &&
                             (static_cast<sal_uInt32>(errorCode.ErrCode) & kErrorCodeWarningBit);
        if (warning && approve.is()) {
            approve->select();
            return;
        }
        remember(question);
        if (abort.is())
            abort->select();
        else if (disapprove.is())
            disapprove->select();
    }

    // The first question refused since the last take().
    Refusal take() {
        std::lock_guard lock(mutex_);
        return std::exchange(refusal_, Refusal());
    }

private:
    void remember(const Any& question) {
        std::lock_guard lock(mutex_);
        css::task::PasswordRequest passwordRequest;
        if (question >>= passwordRequest) refusal_.password = true;
        if (!refusal_.question.isEmpty()) return;
        css::task::ErrorCodeRequest errorCode;
        if (question >>= errorCode) {
            refusal_.question = describeErrorCode(static_cast<sal_uInt32>(errorCode.ErrCode));
            return;
        }
        QString asked = toQString(question.getValueTypeName());
        css::uno::Exception exception;
        if (question >>= exception) {
            const QString message = messageOf(exception);
            if (!message.isEmpty()) asked += QStringLiteral(" (") + message + u')';
        }
        refusal_.question = QStringLiteral("The office asked %1 and was refused.").arg(asked);
    }

    std::mutex mutex_;
    Refusal refusal_;
};

class UnoObject final : public OfficeObject {
public:
    UnoObject(std::uint64_t session, Reference<XInterface> object)
        : session(session), object(std::move(object)) {}
    const std::uint64_t session;
    const Reference<XInterface> object;
};

Reference<XInterface> objectOf(const OfficeRef& ref) {
    const auto* object = dynamic_cast<const UnoObject*>(ref.get());
    return object ? object->object : Reference<XInterface>();
}

// Leaked on purpose: releasing it while the process ends would call into
// libraries that may already be gone.
const Reference<css::uno::XComponentContext>& localContext() {
    static const auto* context = new Reference<css::uno::XComponentContext>(guarded([] {
        try {
            return cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException& error) {
            throw Failure(
                FailureNumber::kCannotCreateObject,
                QStringLiteral("UNO could not be started: ") + toQString(error.getMessage()));
        }
    }));
    return *context;
}

QString withRefusal(QString description, const Refusal& refusal) {
    if (!refusal.question.isEmpty()) description += u' ' + refusal.question;
    return description;
}

Failure passwordFailure(const QString& url) {
    return Failure(FailureNumber::kAutomationError,
                   QStringLiteral("The document %1 is password-protected.").arg(shownName(url)));
}

}  // namespace

struct UnoSession::Private {
    std::uint64_t id = ++sessionCounter;
    Reference<css::uno::XComponentContext> context;
    OfficeRef serviceManager;
    rtl::Reference<QuietInteractionHandler> handler = new QuietInteractionHandler;

    // Our handler, for the calls that may ask the user something.
    css::beans::PropertyValue handlerArgument() const {
        css::beans::PropertyValue argument;
        argument.Name = "InteractionHandler";
        argument.Value <<= Reference<css::task::XInteractionHandler>(handler.get());
        return argument;
    }

    OfficeRef wrap(const Reference<XInterface>& object) const {
        return std::make_shared<UnoObject>(id, object);
    }

    // Made once per connection: creating the desktop is a round trip per file.
    Reference<css::frame::XComponentLoader> loader() {
        if (!desktop.is()) desktop = css::frame::Desktop::create(context);
        return Reference<css::frame::XComponentLoader>(desktop, UNO_QUERY_THROW);
    }
    Reference<css::frame::XDesktop2> desktop;

    // The hidden frame convertHidden loads into, kept empty between documents: a
    // new frame and window for each document cost the office about a tenth of a
    // small document's conversion.
    Reference<css::frame::XFrame> conversionFrame;

    void dropConversionFrame() {
        const Reference<css::util::XCloseable> closeable(conversionFrame, UNO_QUERY);
        conversionFrame.clear();
        try {
            if (closeable.is()) closeable->close(true);
        } catch (const css::uno::Exception&) {
            // A frame that cannot be closed is left to its office.
        }
    }
};

void UnoSession::prepare() {
    // The UNO pipe writes without MSG_NOSIGNAL: writing to an office that has just
    // died must fail that call, not end Larkspan.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
        qputenv("URE_BOOTSTRAP",
                "vnd.sun.star.pathname:" LARKSPAN_LIBREOFFICE_PROGRAM_DIR "/fundamentalrc");
    localContext();
}

std::shared_ptr<UnoSession> UnoSession::connect(const QString& pipeName,
                                                const std::function<bool()>& keepTrying) {
    return guarded([&] {
        const Reference<css::bridge::XUnoUrlResolver> resolver =
            css::bridge::UnoUrlResolver::create(localContext());
        const OUString url = "uno:pipe,name=" + toOUString(pipeName) + ";urp;" +
                             OUString::createFromAscii(kOfficeContextName);
        for (;;) {
            try {
                auto d = std::make_unique<Private>();
                d->context.set(resolver->resolve(url), UNO_QUERY_THROW);
                d->serviceManager = d->wrap(d->context->getServiceManager());
                return std::make_shared<UnoSession>(std::move(d));
            } catch (const css::connection::NoConnectException&) {
                if (!keepTrying())
                    throw Failure(FailureNumber::kCannotCreateObject,
                                  QStringLiteral("The office could not be reached on pipe %1.")
                                      .arg(pipeName));
                std::this_thread::sleep_for(kConnectRetryPause);
            }
        }
    });
}

bool UnoSession::isOfficeObject(const OfficeRef& object) {
    return dynamic_cast<const UnoObject*>(object.get()) != nullptr;
}

UnoSession::UnoSession(std::unique_ptr<Private> d) : d_(std::move(d)) {}

UnoSession::~UnoSession() = default;

OfficeRef UnoSession::serviceManager() const {
    return d_->serviceManager;
}

bool UnoSession::owns(const OfficeRef& object) const {
    const auto* unoObject = dynamic_cast<const UnoObject*>(object.get());
    return unoObject && unoObject->session == d_->id;
}

OfficeRef UnoSession::createInstance(const OfficeRef& serviceManager, const QString& serviceName) {
    return guarded([&] {
        const Reference<css::lang::XMultiComponentFactory> factory(objectOf(serviceManager),
                                                                   UNO_QUERY_THROW);
        const Reference<XInterface> instance =
            factory->createInstanceWithContext(toOUString(serviceName), d_->context);
        if (!instance.is())
            throw Failure(FailureNumber::kCannotCreateObject,
                          QStringLiteral("The office has no service %1.").arg(serviceName));
        return d_->wrap(instance);
    });
}

OfficeRef UnoSession::loadComponentFromURL(const OfficeRef& desktop, const QString& url,
                                           const QString& targetFrame, int searchFlags,
                                           const PropertyList& loadProperties) {
    return guarded([&] {
        const Reference<css::frame::XComponentLoader> loader(objectOf(desktop), UNO_QUERY_THROW);
        std::vector<css::beans::PropertyValue> arguments = toPropertyValues(loadProperties);
        arguments.push_back(d_->handlerArgument());

        d_->handler->take();
        Reference<css::lang::XComponent> document;
        try {
            document = loader->loadComponentFromURL(toOUString(url), toOUString(targetFrame),
                                                    searchFlags, toSequence(arguments));
        } catch (const css::uno::Exception& error) {
            const Refusal refusal = d_->handler->take();
            if (refusal.password) throw passwordFailure(url);
            if (refusal.question.isEmpty()) throw;
            throw Failure(FailureNumber::kAutomationError,
                          withRefusal(caughtMessage(error), refusal));
        }
        const Refusal refusal = d_->handler->take();
        if (refusal.password) throw passwordFailure(url);
        if (!document.is())
            throw Failure(
                FailureNumber::kAutomationError,
                withRefusal(QStringLiteral("The office could not load %1.").arg(shownName(url)),
                            refusal));
        return d_->wrap(document);
    });
}

OfficeRef UnoSession::getCurrentController(const OfficeRef& document) {
    return guarded([&] {
        const Reference<css::frame::XModel> model(objectOf(document), UNO_QUERY_THROW);
        const Reference<css::frame::XController> controller = model->getCurrentController();
        if (!controller.is())
            throw Failure(FailureNumber::kAutomationError,
                          QStringLiteral("The document has no controller: it has no view."));
        return d_->wrap(controller);
    });
}

OfficeRef UnoSession::getFrame(const OfficeRef& controller) {
    return guarded([&] {
        const Reference<css::frame::XController> unoController(objectOf(controller),
                                                               UNO_QUERY_THROW);
        const Reference<css::frame::XFrame> frame = unoController->getFrame();
        if (!frame.is())
            throw Failure(FailureNumber::kAutomationError,
                          QStringLiteral("The controller is in no frame."));
        return d_->wrap(frame);
    });
}

void UnoSession::executeDispatch(const OfficeRef& dispatcher, const OfficeRef& frame,
                                 const QString& command, const QString& targetFrame,
                                 int searchFlags, const PropertyList& arguments) {
    guarded([&] {
        const Reference<css::frame::XDispatchHelper> helper(objectOf(dispatcher), UNO_QUERY_THROW);
        const Reference<css::frame::XDispatchProvider> provider(objectOf(frame), UNO_QUERY_THROW);
        std::vector<css::beans::PropertyValue> values = toPropertyValues(arguments);
        values.push_back(d_->handlerArgument());
        d_->handler->take();
        const Any result =
            helper->executeDispatch(provider, toOUString(command), toOUString(targetFrame),
                                    searchFlags, toSequence(values));
        const Refusal refusal = d_->handler->take();
        css::frame::DispatchResultEvent event;
        if ((result >>= event) && event.State == css::frame::DispatchResultState::FAILURE)
            throw Failure(
                FailureNumber::kAutomationError,
                withRefusal(QStringLiteral("The office could not carry out %1.").arg(command),
                            refusal));
    });
}

void UnoSession::close(const OfficeRef& document, bool deliverOwnership) {
    guarded([&] {
        const Reference<css::util::XCloseable> closeable(objectOf(document), UNO_QUERY_THROW);
        closeable->close(deliverOwnership);
    });
}

void UnoSession::convertHidden(const QString& sourceUrl, const QString& inputFilter,
                               const QString& targetUrl, const QString& outputFilter) {
    guarded([&] {
        auto property = [](const char* name, const Any& value) {
            css::beans::PropertyValue p;
            p.Name = OUString::createFromAscii(name);
            p.Value = value;
            return p;
        };
        // Read-only leaves no lock file beside the source; macros and links stay
        // untouched in a batch nobody watches.
        std::vector<css::beans::PropertyValue> loadArguments{
            property("Hidden", Any(true)),
            property("ReadOnly", Any(true)),
            property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
            property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
            d_->handlerArgument(),
        };
        if (!inputFilter.isEmpty())
            loadArguments.push_back(property("FilterName", Any(toOUString(inputFilter))));

        d_->handler->take();
        Reference<css::lang::XComponent> document;
        try {
            if (d_->conversionFrame.is()) {
                const Reference<css::frame::XComponentLoader> frame(d_->conversionFrame,
                                                                    UNO_QUERY_THROW);
                document = frame->loadComponentFromURL(toOUString(sourceUrl), "_self", 0,
                                                       toSequence(loadArguments));
            } else {
                document = d_->loader()->loadComponentFromURL(toOUString(sourceUrl), "_blank", 0,
                                                               toSequence(loadArguments));
            }
        } catch (const css::uno::Exception& error) {
            // Whatever a failed load left in the frame goes with it.
            d_->dropConversionFrame();
            const Refusal refusal = d_->handler->take();
            if (refusal.password) throw passwordFailure(sourceUrl);
            if (refusal.question.isEmpty()) throw;
            throw Failure(FailureNumber::kAutomationError,
                          withRefusal(caughtMessage(error), refusal));
        }
        Refusal refusal = d_->handler->take();
        if (refusal.password) throw passwordFailure(sourceUrl);
        if (!document.is())
            throw Failure(FailureNumber::kAutomationError,
                          withRefusal(QStringLiteral("The office could not load %1.")
                                          .arg(shownName(sourceUrl)),
                                      refusal));

        // The document is closed whatever the store did: a pooled office must not
        // collect open documents. The frame is emptied first so that it survives.
        struct Closer {
            Private& d;
            Reference<css::lang::XComponent> document;
            ~Closer() {
                try {
                    if (d.conversionFrame.is() &&
                        !d.conversionFrame->setComponent(nullptr, nullptr))
                        d.dropConversionFrame();
                    const Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
                    if (closeable.is())
                        closeable->close(true);
                    else
                        document->dispose();
                } catch (const css::uno::Exception&) {
                    // Closing a document of an office that went is moot; a frame
                    // that would not let go of it is not used again.
                    d.conversionFrame.clear();
                }
            }
        } closer{*d_, document};
        if (!d_->conversionFrame.is()) {
            const Reference<css::frame::XModel> model(document, UNO_QUERY);
            const Reference<css::frame::XController> controller =
                model.is() ? model->getCurrentController() : nullptr;
            if (controller.is()) d_->conversionFrame = controller->getFrame();
        }

        const std::vector<css::beans::PropertyValue> storeArguments{
            property("FilterName", Any(toOUString(outputFilter))),
            property("Overwrite", Any(true)),
            d_->handlerArgument(),
        };
        const Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
        try {
            storable->storeToURL(toOUString(targetUrl), toSequence(storeArguments));
        } catch (const css::uno::Exception& error) {
            refusal = d_->handler->take();
            if (refusal.question.isEmpty()) throw;
            throw Failure(FailureNumber::kAutomationError,
                          withRefusal(caughtMessage(error), refusal));
        }
    });
}

bool UnoSession::hasOpenDocuments() {
    // Every document the office has open, also one that no frame shows.
    return guarded([&] {
        return static_cast<bool>(css::frame::theGlobalEventBroadcaster::get(d_->context)
                                     ->createEnumeration()
                                     ->hasMoreElements());
    });
}

bool UnoSession::terminate() {
    try {
        return guarded([&] {
            return static_cast<bool>(css::frame::Desktop::create(d_->context)->terminate());
        });
    } catch (const BridgeFailure&) {
        return true;  // the office ended before it could answer
    }
}

}  // namespace larkspan
