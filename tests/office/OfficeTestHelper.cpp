// A second Larkspan for the tests that need one in a process of its own: a GIO
// lookup in a fresh environment (GIO caches what it read), or an office owner
// that the test kills, or a window route that the test kills mid-batch.
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

#include "OfficeTestSupport.h"
#include "conversion/OutputFile.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "platform/DefaultApplication.h"
#include "platform/Failure.h"

namespace {

// Prints what creating the Word application gives; exit code 0 when it was made.
int lookUpWord() {
    larkspan::LibreOfficeAutomation office;
    try {
        const larkspan::OfficeRef word = office.createObject(larkspan::kWordApplication);
        office.quit(word);
        std::printf(
            "found: %s\n",
            qPrintable(larkspan::defaultApplicationName(QStringLiteral("application/msword"))));
        return 0;
    } catch (const larkspan::Failure& failure) {
        std::printf("failure %d: %s\n", failure.number(), qPrintable(failure.description()));
        return 1;
    }
}

// Starts an office, prints its process id and waits until stdin closes.
int ownAnOffice() {
    larkspan::LibreOfficeAutomation office;
    try {
        office.createObject(larkspan::kOfficeServiceManager);
    } catch (const larkspan::Failure& failure) {
        std::printf("failure %d: %s\n", failure.number(), qPrintable(failure.description()));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(office.officeProcessId()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// The window's route in a loop, each output through a temporary: prints
// "saving N" before each save and "converted N" after, until killed.
int convertInALoop(const QString& source, const QString& folder, int count) {
    larkspan::LibreOfficeAutomation office;
    try {
        for (int i = 1; i <= count; ++i) {
            larkspan::OutputFile output(QStringLiteral("%1/%2.doc").arg(folder).arg(i));
            office.createObject(larkspan::kOfficeServiceManager);
            output.setWriter(office.officeProcessId());
            std::printf("saving %d\n", i);
            std::fflush(stdout);
            larkspan::officetest::convertLikeTheWindow(office, source, QStringLiteral("writer8"),
                                                       output.temporary());
            output.commit(QDateTime::currentDateTime().addSecs(-60));
            std::printf("converted %d\n", i);
            std::fflush(stdout);
        }
    } catch (const larkspan::Failure& failure) {
        std::printf("failure %d: %s\n", failure.number(), qPrintable(failure.description()));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("word")) return lookUpWord();
    if (arguments.value(1) == QLatin1String("office")) return ownAnOffice();
    if (arguments.value(1) == QLatin1String("convert"))
        return convertInALoop(arguments.value(2), arguments.value(3), arguments.value(4).toInt());
    std::fprintf(stderr, "usage: %s word|office\n", argv[0]);
    return 2;
}
