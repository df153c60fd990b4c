// Prints, once a second, what can be seen of an office converting one document
// to Word 97 on the command's route: the steps of progress it reported, its
// processor time, resident size and minor page faults from /proc, and the size of the output so
// far. It tells a long document that works from one that hangs.
// Usage: larkspan_progress_probe SOURCE [SECONDS [QUIET_SECONDS]]
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <thread>

#include "conversion/OutputFormat.h"
#include "conversion/office/engine/OfficeEngine.h"
#include "conversion/office/engine/QuietWatch.h"
#include "conversion/office/uno/UnoSession.h"

namespace {

using namespace larkspan;

struct ProcessFigures {
    double cpuSeconds = 0;
    qint64 residentKiB = 0;
    qint64 minorFaults = 0;
};

ProcessFigures figuresOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 22) return {};
    static const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    static const qint64 pageKiB = ::sysconf(_SC_PAGESIZE) / 1024;
    return {(fields[11].toDouble() + fields[12].toDouble()) / ticks,
            fields[21].toLongLong() * pageKiB, fields[7].toLongLong()};
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SOURCE [SECONDS [QUIET_SECONDS]]\n", argv[0]);
        return 2;
    }
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 120;
    const QString target = source + QStringLiteral(".probe.doc");

    OfficeEngine engine;
    engine.setCallTimeLimit(std::chrono::seconds(seconds));
    if (argc > 3)
        engine.setQuietLimit(std::chrono::seconds(QString::fromLocal8Bit(argv[3]).toInt()));
    engine.start();
    while (engine.isStarting()) engine.waitForNews();
    if (!engine.isReady()) {
        std::fprintf(stderr, "no office: %s\n", qPrintable(engine.startFailure()));
        return 1;
    }
    const qint64 pid = engine.officeProcessId();
    // As the command converts: reshaped, and read back.
    ContentCheck check;
    check.enabled = true;
    check.importFilter = Word97Format().importFilter;
    check.reshaping = Word97Format().reshaping;
    engine.setContentCheck(check);
    engine.beginConversion(source, target, QString(), QStringLiteral("MS Word 97"));
    QElapsedTimer clock;
    clock.start();
    // The quiet time as the engine counts it, and the longest it reached.
    QuietWatch quiet;
    quiet.setLimit(std::chrono::hours(24));
    quiet.start(SampleOfficeWork(pid, 0));
    std::chrono::nanoseconds longestQuiet{0};
    std::printf("%6s %8s %8s %10s %10s %10s %8s %8s\n", "s", "steps", "cpu s", "rss KiB", "minflt",
                "out bytes", "waited", "quiet");
    while (!engine.hasNews()) {
        const ProcessFigures figures = figuresOf(pid);
        const std::uint64_t steps = engine.session() ? engine.session()->progressSteps() : 0;
        const WorkSample sample = SampleOfficeWork(pid, steps);
        quiet.isQuietTooLong(sample);
        longestQuiet = std::max(longestQuiet, quiet.quietTime());
        std::printf("%6.1f %8llu %8.2f %10lld %10lld %10lld %8.1f %8.1f\n",
                    clock.elapsed() / 1000.0, static_cast<unsigned long long>(steps),
                    figures.cpuSeconds, static_cast<long long>(figures.residentKiB),
                    static_cast<long long>(figures.minorFaults),
                    static_cast<long long>(QFileInfo(target).size()),
                    std::chrono::duration<double>(sample.waited).count(),
                    std::chrono::duration<double>(quiet.quietTime()).count());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const std::optional<OfficeEngine::Outcome> outcome = engine.poll();
    std::printf(
        "after %.1f s (longest quiet time %.1f s): %s\n", clock.elapsed() / 1000.0,
        std::chrono::duration<double>(longestQuiet).count(),
        outcome && outcome->failure ? qPrintable(outcome->failure->description()) : "converted");
    engine.kill();
    engine.removeProfile();
    QFile::remove(target);
    return 0;
}
