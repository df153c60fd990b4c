// A second Larkspan for the tests that need one in a process of its own: a GIO
// lookup in a fresh environment (GIO caches what it read), or an office owner
// that the test kills.
#include "conversion/office/LibreOfficeAutomation.h"
#include "platform/DefaultApplication.h"
#include "platform/Failure.h"

#include <QCoreApplication>

#include <cstdio>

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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("word")) return lookUpWord();
    if (arguments.value(1) == QLatin1String("office")) return ownAnOffice();
    std::fprintf(stderr, "usage: %s word|office\n", argv[0]);
    return 2;
}
