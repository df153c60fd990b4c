// Prints what comparing pages costs, per document and in all: the conversion
// as the command makes it (content check on), the same with the source and the
// output drawn as PDF files by the same office, and the comparison of those.
// Usage: larkspan_pages_benchmark OUTPUT-FOLDER DOCUMENT...
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "conversion/OutputFormat.h"
#include "conversion/OutputNames.h"
#include "conversion/office/engine/OfficeEngine.h"
#include "conversion/pages/PageComparison.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace {

using namespace larkspan;

// The outcome stays empty until the engine reports one. The time runs from the start of the
// conversion to that report and excludes the office's start.
struct Timed {
    std::optional<OfficeOutcome> outcome;
    qint64 ms = 0;
};

// Starts the office when it is idle or has failed and waits until it is ready before the clock
// starts. waitForNews may return without an outcome, so the loop runs until one arrives.
Timed Convert(OfficeEngine& office, const QString& source, const QString& target) {
    if (office.isIdle() || office.hasFailed()) office.start();
    while (office.isStarting()) office.waitForNews();
    QElapsedTimer clock;
    clock.start();
    office.beginConversion(source, target, WriterInputFilter(source), Word97Format().filter);
    Timed timed;
    while (!timed.outcome) timed.outcome = office.waitForNews();
    timed.ms = clock.elapsed();
    return timed;
}

struct Totals {
    qint64 plainMs = 0, drawnMs = 0, compareMs = 0;
    int documents = 0, pages = 0;
};

// Converts one source twice into the same target: first with no pages folder, then with the folder
// set so the office also draws the source and the output as PDF files. The difference between the
// two times is what drawing costs. The check is a copy, so clearing its folder leaves the caller's
// untouched.
void Measure(OfficeEngine& office, ContentCheck check, const QString& folder, const QString& source,
             Totals& totals) {
    const QString target = folder + QStringLiteral("/") + ExtractFileName(source) + ".doc";
    check.pagesFolder.clear();
    office.setContentCheck(check);
    const Timed plain = Convert(office, source, target);
    check.pagesFolder = folder;
    office.setContentCheck(check);
    const Timed drawn = Convert(office, source, target);
    const RenderedPages& pdfs = drawn.outcome->renderedPages;
    // A document with a failed conversion or no PDF files is printed with the reason and left out
    // of every total.
    if (plain.outcome->failure || drawn.outcome->failure || !pdfs.isRendered()) {
        std::printf("%s: not compared: %s\n", qPrintable(ExtractFileName(source)),
                    qPrintable(drawn.outcome->failure ? drawn.outcome->failure->description()
                                                      : pdfs.failure));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Only the comparison of the two drawn files is timed here; the drawing was counted in the
    // second conversion.
    const PageComparison pages = ComparePdfPages(pdfs.sourcePdf, pdfs.outputPdf);
    const qint64 compareMs = clock.elapsed();
    std::printf(
        "%s: pages %d -> %d, similarity %.3f, words on page %.3f, anywhere %.3f, "
        "changed pages %d; convert %lld ms, with PDF files %lld ms, compare %lld ms\n",
        qPrintable(ExtractFileName(source)), pages.sourcePages, pages.outputPages,
        pages.similarity(), pages.wordsOnPage(), pages.wordsAnywhere(), pages.changedPages(),
        static_cast<long long>(plain.ms), static_cast<long long>(drawn.ms),
        static_cast<long long>(compareMs));
    totals.plainMs += plain.ms;
    totals.drawnMs += drawn.ms;
    totals.compareMs += compareMs;
    totals.pages += int(pages.pages.size());
    ++totals.documents;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER DOCUMENT...\n", argv[0]);
        return 2;
    }
    const QString folder = PathFromNative(argv[1]);
    const OutputFormat& word = Word97Format();
    // The content check the command uses for Word 97: on, with that format's check, import filter
    // and reshaping, and no pages folder yet.
    const ContentCheck check{true, word.check, word.importFilter, {}, word.reshaping, {}};
    OfficeEngine office;
    Totals totals;
    try {
        // The office's first document loads its libraries: not counted.
        office.setContentCheck(check);
        // The first document is converted once untimed to its own target, and then measured again
        // in the loop.
        Convert(office, PathFromNative(argv[2]), folder + QStringLiteral("/warm-up.doc"));
        for (int i = 2; i < argc; ++i)
            Measure(office, check, folder, PathFromNative(argv[i]), totals);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "failure %d: %s\n", failure.number(),
                     qPrintable(failure.description()));
        return 1;
    }
    office.end(QDeadlineTimer(std::chrono::seconds(10)));
    office.removeProfile();
    // With no document measured there is nothing to sum, so the program exits with 1 before the
    // summary.
    if (totals.documents == 0) return 1;
    // The percentage is the extra cost of drawing: 1,000 ms plain and 1,300 ms with PDF files
    // prints +30%. Taking the larger of 1 and the page count keeps the per-page figure from
    // dividing by zero.
    std::printf(
        "%d documents, %d pages: convert %lld ms, with PDF files %lld ms (+%.0f%%), "
        "compare %lld ms (%.1f ms a page)\n",
        totals.documents, totals.pages, static_cast<long long>(totals.plainMs),
        static_cast<long long>(totals.drawnMs),
        100.0 * double(totals.drawnMs - totals.plainMs) / double(totals.plainMs),
        static_cast<long long>(totals.compareMs),
        double(totals.compareMs) / std::max(1, totals.pages));
    return 0;
}
