// Times the window's own conversion run on a real office, without its fixed wait
// after each save: a real Form1 (offscreen) converts every document of a folder,
// and the time of each file is taken from the progress bar's steps.
// Usage: larkspan_route_bench FOLDER
// Prints "run: <files> files, <ms> ms per file (first file <ms>)".
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "app/Form1.h"
#include "conversion/office/LibreOfficeAutomation.h"
#include "filelist/FileList.h"
#include "filelist/FileListView.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TextProgressBar.h"

namespace {

using namespace larkspan;

// Answers every prompt at once and keeps what it was told.
class SilentDialogs : public Dialogs {
public:
    int messageBox(const QString& prompt, int, const QString&) override {
        messages << prompt;
        return MsgBox::kOk;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileDialog(const OpenFileRequest&) override { return {}; }
    QString browseForFolder(const QString&, const QString&) override { return {}; }
    void openInDesktop(const QString&) override {}
    QStringList messages;
};

// Every reading is two seconds later than the one before: the run's wait after
// each save ends at once.
class LeapingClock : public Clock {
public:
    double secondsSinceMidnight() override { return now_ += 2.0; }

private:
    double now_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: larkspan_route_bench FOLDER\n", stderr);
        return 2;
    }
    QStringList sources;
    QDirIterator it(QString::fromLocal8Bit(argv[1]), {QStringLiteral("*.odt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) sources << it.next();
    sources.sort();

    QTemporaryDir out;
    SilentDialogs dialogs;
    LibreOfficeAutomation office;
    LeapingClock clock;
    SystemRandom random;
    Form1 form(Form1Services{dialogs, office, clock, random, QCoreApplication::applicationDirPath(),
                             [](int code) { std::_Exit(code); }});
    form.Form_Load();
    form.Text1->setText(out.path() + u'/');
    for (const QString& source : sources) AddListEntry(form.ListView1, source);

    // A file's time runs from its progress step to the next one.
    QElapsedTimer clockOfRun;
    std::vector<qint64> marks;
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0) marks.push_back(clockOfRun.nsecsElapsed());
    });
    clockOfRun.start();
    form.PushButton2->click();
    marks.push_back(clockOfRun.nsecsElapsed());
    office.shutdown();

    if (dialogs.messages.value(dialogs.messages.size() - 1) != QLatin1String("Done.")) {
        std::fprintf(stderr, "the run did not convert every file: %s\n",
                     qPrintable(dialogs.messages.join(QStringLiteral(" | "))));
        return 1;
    }
    const double firstMs = (marks[1] - marks[0]) / 1e6;
    const double restMs =
        marks.size() > 2 ? (marks.back() - marks[1]) / 1e6 / (marks.size() - 2) : 0;
    std::printf("run: %lld files, %.1f ms per file after the first (first file %.0f ms)\n",
                static_cast<long long>(sources.size()), restMs, firstMs);
    return 0;
}
