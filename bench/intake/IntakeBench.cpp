// Times "Add All Writer File(s) In Folder" on a large tree through the real window
// (offscreen) against `find` listing the same tree, and how long the window went
// without handling events meanwhile.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/Form1Harness.h"
#include "filelist/FileList.h"

namespace {

// Two levels of folders: each of the 40 top folders holds 49 parts, so with the default 10 files a
// folder the tree has 2,000 × 10 = 20,000 files.
constexpr int kTopFolders = 40;
constexpr int kSubFoldersEach = 49;  // 40 + 40 * 49 = 2,000 folders below the root
// In every one of the 2,000 folders; the first argument may ask for more.
constexpr int kFilesPerFolder = 10;

// Counts only the files it could open, so a failed create lowers the total that main later
// compares with what find and the window report.
int makeTree(const QString& root, int filesPerFolder) {
    int files = 0;
    const auto fill = [&](const QString& folder) {
        QDir().mkpath(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("/document %1.odt").arg(i));
            if (file.open(QIODevice::WriteOnly)) {
                file.write("x");
                ++files;
            }
        }
    };
    for (int top = 0; top < kTopFolders; ++top) {
        const QString upper = root + QStringLiteral("/folder %1").arg(top);
        fill(upper);
        for (int sub = 0; sub < kSubFoldersEach; ++sub)
            fill(upper + QStringLiteral("/part %1").arg(sub));
    }
    return files;
}

// The time covers starting find, waiting for it and reading its output. The count is the number of
// output lines, one per path, which holds because the names made here contain no line break.
double timeFind(const QString& root, int* listed) {
    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    const QByteArray output = find.readAllStandardOutput();
    const double ms = clock.nsecsElapsed() / 1e6;
    *listed = static_cast<int>(output.count('\n'));
    return ms;
}

// One timed intake: the click's duration, the entries in the list after it, and what the heartbeat
// saw while the click ran.
struct Intake {
    double ms = 0;
    int added = 0;
    double longestPauseMs = 0;
    int eventTurns = 0;
};

// Clears the list so every run counts from empty, then queues the dialog answers the button will
// be given: "*" for the input box and the tree's root for the folder prompt.
Intake timeIntake(larkspan::test::Form1Harness& h, const QString& root) {
    larkspan::Form1& form = *h.form;
    form.ListView1->clear();
    h.dialogs.inputAnswers.push_back(QStringLiteral("*"));
    h.dialogs.folderAnswers.push_back(root);

    Intake result;
    QElapsedTimer sinceTurn;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    // The timer only fires when the event loop turns. The gap between two firings is how long the
    // window went without handling events, so with a 5 ms interval any pause near 5 ms is normal.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        result.longestPauseMs = std::max(result.longestPauseMs, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
        ++result.eventTurns;
    });
    heartbeat.start();

    QElapsedTimer clock;
    clock.start();
    sinceTurn.start();
    // The click is handled before this call returns, so the elapsed time covers the whole intake;
    // heartbeats occur only if the intake turns the event loop itself.
    QTest::mouseClick(form.PushButton6, Qt::LeftButton);
    result.ms = clock.nsecsElapsed() / 1e6;
    // The stretch from the last event turn to the end of the click counts too.
    result.longestPauseMs = std::max(result.longestPauseMs, sinceTurn.nsecsElapsed() / 1e6);
    heartbeat.stop();
    result.added = larkspan::ListCount(form.ListView1);
    return result;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication is built, which is when Qt picks its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filesPerFolder =
        argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kFilesPerFolder;

    QTemporaryDir tree;
    const QString root = tree.path();
    std::printf("building the tree in %s ...\n", qPrintable(root));
    const int files = makeTree(root, filesPerFolder);
    std::printf("tree: %d files in %d folders\n", files,
                kTopFolders + kTopFolders * kSubFoldersEach);

    larkspan::test::Form1Harness h;
    larkspan::Form1& form = h.load();
    form.show();

    int listed = 0;
    // One untimed pass of each first, so neither timed side pays for a cold file system cache.
    timeFind(root, &listed);  // warms the caches for both
    timeIntake(h, root);

    constexpr int kRuns = 3;
    double bestFind = 1e12;
    Intake bestIntake;
    bestIntake.ms = 1e12;
    for (int run = 0; run < kRuns; ++run) {
        bestFind = std::min(bestFind, timeFind(root, &listed));
        const Intake intake = timeIntake(h, root);
        // Keeps the fastest run's whole record, so the pause and turn figures printed belong to
        // that same run.
        if (intake.ms < bestIntake.ms) bestIntake = intake;
    }

    std::printf("find -type f:        %8.1f ms  (%d paths)\n", bestFind, listed);
    std::printf("add-all intake:      %8.1f ms  (%d entries)\n", bestIntake.ms, bestIntake.added);
    std::printf("ratio intake/find:   %8.1f\n", bestIntake.ms / bestFind);
    std::printf("window during intake: %d event-loop turns, longest pause %.1f ms\n",
                bestIntake.eventTurns, bestIntake.longestPauseMs);
    std::printf("reports shown: %zu\n", h.dialogs.messages.size());
    // Exits 0 only when the files made, the paths find listed and the entries added are all one
    // number.
    return bestIntake.added == listed && listed == files ? 0 : 1;
}
