#include "UnoSession.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/DocumentProperties.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ref.hxx>
#include <thread>
#include <vector>

#include "UnoCollectorLink.h"
#include "UnoConnection.h"
#include "UnoDocuments.h"
#include "UnoInteraction.h"
#include "UnoValues.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/office/OfficeTexts.h"
#include "conversion/office/inside/CollectorProtocol.h"
#include "conversion/office/inside/UnoContent.h"
#include "conversion/office/inside/UnoReshape.h"
#include "conversion/office/inside/WorkTicker.h"
#include "platform/Paths.h"

namespace larkspan {

using namespace uno;

namespace {

const char* const kOfficeContextName = "StarOffice.ComponentContext";

std::atomic<std::uint64_t> sessionCounter{0};

// A template loads as a new document stamped with the time it was loaded, and
// a modified document is stamped with the time it is stored: the stored copy
// takes the source's own creation, save and print stamps and is stored as
// unmodified, so that one source always gives the same bytes. Stamps the
// source lacks are left out.
void keepSourceStamps(const Reference<css::uno::XComponentContext>& context,
                      const Reference<css::lang::XComponent>& document, const QString& sourceUrl) {
    const Reference<css::document::XDocumentPropertiesSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is()) return;
    const Reference<css::document::XDocumentProperties> copy = supplier->getDocumentProperties();
    const Reference<css::document::XDocumentProperties> own =
        css::document::DocumentProperties::create(context);
    try {
        own->loadFromMedium(toOUString(sourceUrl), {});
    } catch (const css::uno::Exception&) {
        // Properties it cannot read leave every stamp empty.
    }
    copy->setCreationDate(own->getCreationDate());
    copy->setModificationDate(own->getModificationDate());
    copy->setPrintDate(own->getPrintDate());
    const Reference<css::util::XModifiable> modifiable(document, UNO_QUERY);
    if (modifiable.is()) modifiable->setModified(false);
}

// Leaked on purpose: releasing it while the process ends would call into
// libraries that may already be gone.
const Reference<css::uno::XComponentContext>& localContext() {
    static const auto* context = new Reference<css::uno::XComponentContext>(guarded([] {
        try {
            return cppu::defaultBootstrap_InitialComponentContext();
        } catch (const cppu::BootstrapException& error) {
            throw Failure(FailureNumber::kCannotCreateObject,
                          UnoNotStartedText(toQString(error.getMessage())));
        }
    }));
    return *context;
}

// The content collector's library: named by LARKSPAN_OFFICE_COMPONENT, else
// beside the program (the window's program folder, the build tree) or in the
// command's own library folder.
QString contentComponentPath() {
    const QString named = qEnvironmentVariable("LARKSPAN_OFFICE_COMPONENT");
    if (!named.isEmpty()) return named;
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || length == sizeof program) return {};
    const QString folder = ExtractFolder(PathFromNative(QByteArrayView(program, length)));
    for (const QString& candidate :
         {folder + QStringLiteral("larkspan-office-content.so"),
          folder + QStringLiteral("../lib/larkspan-convert/larkspan-office-content.so")}) {
        if (IsRegularFile(candidate)) return candidate;
    }
    return {};
}

}  // namespace

struct UnoSession::Private : UnoConnection {
    Private() { id = ++sessionCounter; }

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

    // The collector inside the office, made at the first summary; none when the
    // office could not load it, and the questions go over the pipe instead.
    Reference<css::task::XJob> collector;
    bool collectorTried = false;

    const Reference<css::task::XJob>& contentCollector() {
        if (!collectorTried) {
            collectorTried = true;
            collector = loadContentCollector(context, contentComponentPath());
        }
        return collector;
    }

    ContentSummary summarize(const Reference<css::lang::XComponent>& document, bool countPages,
                             bool everyPageStyle = false) {
        if (!contentCollector().is()) {
            const WorkTicker ticker(handler->progress());
            return toSummary(collectContent(document, countPages, everyPageStyle));
        }
        return summaryByCollector(collector, document, countPages, everyPageStyle,
                                  handler->progress());
    }

    ContentSummary summarizeSource(const Reference<css::lang::XComponent>& document) override {
        return summarize(document, true);
    }

    ReshapeCounts reshape(const Reference<css::lang::XComponent>& document,
                          const Reshaping& reshaping) override {
        if (!contentCollector().is()) {
            const WorkTicker ticker(handler->progress());
            return reshapeForWord97(document, reshaping);
        }
        return reshapeByCollector(collector, document, reshaping, handler->progress());
    }

    // The output is loaded, summarised and closed in the office in one call when
    // the collector is there.
    ContentSummary readBack(const QString& url, const QString& filter, bool isOutput) {
        std::vector<css::beans::PropertyValue> arguments;
        if (!filter.isEmpty()) arguments.push_back(property("FilterName", Any(toOUString(filter))));
        if (contentCollector().is()) {
            const auto collect = [&](const Sequence<css::beans::PropertyValue>& loading) {
                CollectorRequest request;
                request.loading = loading;
                request.everyPageStyle = isOutput;
                request.progress = handler->progress();
                return collector->execute(toJobArguments(request));
            };
            return toSummary(CollectedContent::fromAny(
                loadWithoutViewElsewhere(context, url, arguments, *handler, collect)));
        }
        const Reference<css::lang::XComponent> document =
            loadWithoutView(context, kTextDocumentService, url, arguments, *handler);
        const DocumentCloser closer{document};
        return summarize(document, false, isOutput);
    }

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
                d->serviceManager = d->context->getServiceManager();
                return std::make_shared<UnoSession>(std::move(d));
            } catch (const css::connection::NoConnectException&) {
                if (!keepTrying())
                    throw Failure(FailureNumber::kCannotCreateObject, NotReachedText(pipeName));
                std::this_thread::sleep_for(OfficeLimits::kConnectRetryPause);
            }
        }
    });
}

UnoSession::UnoSession(std::unique_ptr<Private> d) : d_(std::move(d)) {}

UnoSession::~UnoSession() = default;

UnoConnection& UnoSession::connection() const {
    return *d_;
}

// Loads url hidden and read-only into the conversion frame, hands the document
// to use and closes it, whatever use did.
template <typename Use>
static auto withHiddenDocument(UnoSession::Private& d, const QString& url, const QString& filter,
                               Use use) -> decltype(use(Reference<css::lang::XComponent>())) {
    std::vector<css::beans::PropertyValue> loadArguments{property("Hidden", Any(true))};
    if (!filter.isEmpty()) loadArguments.push_back(property("FilterName", Any(toOUString(filter))));

    Reference<css::lang::XComponent> document;
    try {
        if (d.conversionFrame.is())
            document = loadDocument(
                d.context,
                Reference<css::frame::XComponentLoader>(d.conversionFrame, UNO_QUERY_THROW), url,
                "_self", 0, loadArguments, *d.handler);
        else
            document =
                loadDocument(d.context, d.loader(), url, "_blank", 0, loadArguments, *d.handler);
    } catch (...) {
        // Whatever a failed load left in the frame goes with it.
        d.dropConversionFrame();
        throw;
    }

    // The document is closed whatever happened: a pooled office must not
    // collect open documents. The frame is emptied first so that it survives.
    struct Closer {
        UnoSession::Private& d;
        Reference<css::lang::XComponent> document;
        ~Closer() {
            try {
                if (d.conversionFrame.is() && !d.conversionFrame->setComponent(nullptr, nullptr))
                    d.dropConversionFrame();
            } catch (const css::uno::Exception&) {
                // A frame that would not let go of its document is not used again.
                d.conversionFrame.clear();
            }
            closeDocument(document);
        }
    } closer{d, document};
    if (!d.conversionFrame.is()) {
        const Reference<css::frame::XModel> model(document, UNO_QUERY);
        const Reference<css::frame::XController> controller =
            model.is() ? model->getCurrentController() : nullptr;
        if (controller.is()) d.conversionFrame = controller->getFrame();
    }
    return use(document);
}

std::optional<ContentSummary> UnoSession::convertHidden(const QString& sourceUrl,
                                                        const QString& inputFilter,
                                                        const QString& targetUrl,
                                                        const QString& outputFilter, bool summarize,
                                                        const Reshaping& reshaping,
                                                        ReshapeCounts* reshaped, bool* loaded) {
    return guarded([&] {
        return withHiddenDocument(
            *d_, sourceUrl, inputFilter,
            [&](const Reference<css::lang::XComponent>& document) -> std::optional<ContentSummary> {
                if (loaded) *loaded = true;
                // The source as it was loaded, before the store could change anything.
                std::optional<ContentSummary> summary;
                if (summarize) summary = d_->summarizeSource(document);
                // The summary walked the source already: what it shows nothing
                // for is not looked for again.
                const Reshaping needed = summary ? ReshapingFor(*summary, reshaping) : reshaping;
                ReshapeCounts counts;
                if (needed.any()) counts = d_->reshape(document, needed);
                if (summary) summary->openedFrames = counts.openedFrames;
                if (reshaped) *reshaped = counts;
                keepSourceStamps(d_->context, document, sourceUrl);
                storeDocumentCopy(document, targetUrl, outputFilter, *d_->handler);
                return summary;
            });
    });
}

ContentSummary UnoSession::summarizeSource(const QString& sourceUrl, const QString& inputFilter,
                                           bool* loaded) {
    return guarded([&] {
        return withHiddenDocument(*d_, sourceUrl, inputFilter,
                                  [&](const Reference<css::lang::XComponent>& document) {
                                      if (loaded) *loaded = true;
                                      return d_->summarizeSource(document);
                                  });
    });
}

ContentSummary UnoSession::readBack(const QString& url, const QString& filter, bool isOutput) {
    // The output's pages are not compared: its layout is not paid for.
    return guarded([&] { return d_->readBack(url, filter, isOutput); });
}

void UnoSession::exportPdf(const QString& url, const QString& filter, const QString& pdfUrl) {
    guarded([&] {
        withHiddenDocument(*d_, url, filter, [&](const Reference<css::lang::XComponent>& document) {
            storeDocumentCopy(document, pdfUrl, QStringLiteral("writer_pdf_Export"), *d_->handler);
        });
    });
}

std::uint64_t UnoSession::progressSteps() const {
    return d_->handler->progressSteps();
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
