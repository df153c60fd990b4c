// Prints what the office costs: the first start, and the time per document of
// the window's route (load, ".uno:SaveAs" as Word 97, close) on a warm office.
// Usage: larkspan_office_benchmark [documents]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "OfficeTestSupport.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "platform/Failure.h"

namespace {

constexpr int kDefaultDocuments = 100;
constexpr int kWarmUpDocuments = 5;

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kDefaultDocuments;
    using namespace larkspan;
    try {
        LibreOfficeAutomation office;
        QElapsedTimer clock;
        clock.start();
        // The office is started by creating the service manager, so this time is taken as the
        // first start.
        office.createObject(kOfficeServiceManager);
        const qint64 startMs = clock.elapsed();

        const QString source = officetest::workFolder() + QStringLiteral("/one page.odt");
        officetest::makeDocument(office, source,
                                 QStringLiteral("A one-page document for the benchmark."),
                                 QStringLiteral("writer8"));
        const QString output = officetest::workFolder() + QStringLiteral("/out.doc");
        // Untimed warm-up on the same source; every conversion writes to one output path and
        // replaces the last.
        for (int i = 0; i < kWarmUpDocuments; ++i)
            officetest::convertLikeTheWindow(office, source, QStringLiteral("writer8"), output);

        clock.restart();
        // Each pass is load, save as Word 97 and close, so dividing by the count gives the cost of
        // one document on a warm office.
        for (int i = 0; i < documents; ++i)
            officetest::convertLikeTheWindow(office, source, QStringLiteral("writer8"), output);
        const qint64 runMs = clock.elapsed();

        clock.restart();
        // Shutdown is timed on its own, so neither the start nor the end is mixed into the
        // per-document figure.
        office.shutdown();
        const qint64 endMs = clock.elapsed();

        std::printf("office start: %lld ms\n", static_cast<long long>(startMs));
        std::printf("window route: %d documents in %lld ms, %.1f ms per document\n", documents,
                    static_cast<long long>(runMs), static_cast<double>(runMs) / documents);
        std::printf("office end: %lld ms\n", static_cast<long long>(endMs));
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "failure %d: %s\n", failure.number(),
                     qPrintable(failure.description()));
        return 1;
    }
}
