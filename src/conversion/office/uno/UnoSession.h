#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "BridgeFailure.h"
#include "conversion/content/ContentSummary.h"
#include "conversion/content/ReshapeCounts.h"
#include "platform/Failure.h"

namespace larkspan {

namespace uno {
struct UnoConnection;
}

// One connection to one office, and the document services both fronts use.
// Office errors come out as Failure with the office's own message. The services
// may run on any thread.
class UnoSession {
public:
    // Readies this process for UNO; call it on the main thread before the first
    // connection (it may set the environment).
    static void prepare();
    // Connects to the office listening on the pipe, trying again while the office
    // starts up and `keepTrying` answers true.
    static std::shared_ptr<UnoSession> connect(const QString& pipeName,
                                               const std::function<bool()>& keepTrying);

    ~UnoSession();
    UnoSession(const UnoSession&) = delete;
    UnoSession& operator=(const UnoSession&) = delete;

    // The connection, for the window's steps on the office's objects (UnoWindowSteps).
    uno::UnoConnection& connection() const;

    // The command line tool's route: loads the document read-only without a view,
    // with the input filter when one is given (detection otherwise), stores a copy
    // at targetUrl with the output filter and closes it. With `summarize`, returns
    // the source's content summary, taken while it is open. The loaded copy is
    // then reshaped as `reshaping` asks (the output format's), and what was
    // reshaped is put in `reshaped`. `loaded` is set once the source has loaded,
    // so that a failure tells whether it was the load's.
    std::optional<ContentSummary> convertHidden(
        const QString& sourceUrl, const QString& inputFilter, const QString& targetUrl,
        const QString& outputFilter, bool summarize = false, const Reshaping& reshaping = {},
        ReshapeCounts* reshaped = nullptr, bool* loaded = nullptr);
    // Loads the source as convertHidden does and returns its content summary,
    // storing nothing: for an output made before, by anything. `loaded` as there.
    ContentSummary summarizeSource(const QString& sourceUrl, const QString& inputFilter,
                                   bool* loaded = nullptr);
    // Loads url like a source (hidden, read-only, safely) with the filter and no
    // view, and returns its content summary: of an output (every page style's
    // headers counted), or of a source.
    ContentSummary readBack(const QString& url, const QString& filter, bool isOutput = true);
    // Loads url as convertHidden loads a source (fields as saved, nothing
    // refreshed) and stores its pages as a PDF file at pdfUrl with the office's
    // own PDF export, for the pages to be compared.
    void exportPdf(const QString& url, const QString& filter, const QString& pdfUrl);
    bool hasOpenDocuments();
    // The steps of progress the office has reported for this session's loads
    // and stores; read from any thread while one runs.
    std::uint64_t progressSteps() const;
    // Asks the office to end; false when it refused. A connection that drops
    // meanwhile is the expected answer.
    bool terminate();

    struct Private;
    explicit UnoSession(std::unique_ptr<Private> d);

private:
    std::unique_ptr<Private> d_;
};

}  // namespace larkspan
