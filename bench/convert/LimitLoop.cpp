// The limit the benchmark holds larkspan-convert against: the bare load + store
// loop on one warm office, with nothing around it (no pool, no checks, no renames).
// Usage: larkspan_convert_limit FOLDER
// Converts every .odt of FOLDER into a temporary folder after a warm-up, and
// prints "office start: <seconds> s" and "limit: <documents> documents in <seconds> s".
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <cstdio>

#include "conversion/office/engine/OfficeCall.h"
#include "conversion/office/engine/OfficeProcess.h"
#include "conversion/office/uno/UnoSession.h"
#include "platform/Failure.h"

namespace {

constexpr int kWarmUpDocuments = 5;
constexpr int kConnectPollMs = 100;

QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: larkspan_convert_limit FOLDER\n");
        return 2;
    }
    using namespace larkspan;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QStringList names = folder.entryList({QStringLiteral("*.odt")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no .odt in %s\n", argv[1]);
        return 2;
    }
    QTemporaryDir out;
    try {
        QElapsedTimer startClock;
        startClock.start();
        UnoSession::prepare();
        OfficeProcess office;
        office.start();
        // Connecting blocks; the office must be watched by the thread that started
        // it, so the connection is made on another one.
        auto session = std::make_shared<std::shared_ptr<UnoSession>>();
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        const auto connection = OfficeCall::start([session, abandoned, pipe = office.pipeName()] {
            *session = UnoSession::connect(pipe, [abandoned] { return !*abandoned; });
        });
        while (!connection->waitBlocking(QDeadlineTimer(kConnectPollMs))) {
            if (office.isRunning()) continue;
            // A new profile's first start ends asking for a second one.
            if (!office.endedAskingForRestart()) {
                *abandoned = true;
                throw Failure(FailureNumber::kCannotCreateObject, office.endDescription());
            }
            office.startAgain();
        }
        if (connection->error()) std::rethrow_exception(connection->error());
        std::printf("office start: %.3f s\n", static_cast<double>(startClock.nsecsElapsed()) / 1e9);

        const QString writer = QStringLiteral("writer8");
        const QString word = QStringLiteral("MS Word 97");
        auto convert = [&](const QString& name) {
            (*session)->convertHidden(fileUrl(folder.filePath(name)), writer,
                                      fileUrl(out.filePath(name + QStringLiteral(".doc"))), word);
        };
        for (int i = 0; i < kWarmUpDocuments; ++i) convert(names[i % names.size()]);

        QElapsedTimer clock;
        clock.start();
        for (const QString& name : names) convert(name);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("limit: %lld documents in %.3f s\n", static_cast<long long>(names.size()),
                    seconds);
        (*session)->terminate();
        session->reset();
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "failure %d: %s\n", failure.number(),
                     qPrintable(failure.description()));
        return 1;
    }
}
