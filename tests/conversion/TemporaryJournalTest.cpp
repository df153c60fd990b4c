#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "conversion/TemporaryJournal.h"

namespace larkspan {
namespace {

// Runs `work` in a child process that then ends at once, as a killed program
// or a window closed mid-run does: nothing is unlocked or cleaned up.
void inEndedProcess(const std::function<void()>& work) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The names in a folder, dot-files included, as one readable line.
std::string namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

QString writeFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial output");
    return path;
}

TEST(TemporaryJournalTest, AnEndedProgramsTemporariesAndJournalAreSwept) {
    QTemporaryDir cache, output;
    const QString temporary = writeFile(output.filePath(".~larkspan-1-0.doc"));
    inEndedProcess([&] {
        // Never destroyed: the process ends with it open.
        auto* journal = new TemporaryJournal(cache.path());
        journal->add(temporary, QDateTime::currentDateTime());
    });
    ASSERT_NE(namesIn(cache.path()), "");

    TemporaryJournal::sweepEnded(cache.path());

    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_EQ(namesIn(cache.path()), "");
}

TEST(TemporaryJournalTest, TheLockOfAProgramThatEndedWithAnEmptyJournalIsSwept) {
    QTemporaryDir cache;
    const QString temporary = writeFile(cache.filePath("unlisted.doc"));
    inEndedProcess([&] {
        auto* journal = new TemporaryJournal(cache.path());
        journal->add(temporary, QDateTime::currentDateTime());
        journal->drop(temporary);
    });

    TemporaryJournal::sweepEnded(cache.path());

    EXPECT_EQ(namesIn(cache.path()), "unlisted.doc");
}

TEST(TemporaryJournalTest, ALiveProgramsTemporariesAreKept) {
    QTemporaryDir cache, output;
    const QString temporary = writeFile(output.filePath(".~larkspan-2-0.doc"));
    TemporaryJournal journal(cache.path());
    journal.add(temporary, QDateTime::currentDateTime());

    TemporaryJournal::sweepEnded(cache.path());

    EXPECT_TRUE(QFile::exists(temporary));
    journal.drop(temporary);
}

}  // namespace
}  // namespace larkspan
