#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "conversion/TemporaryJournal.h"
#include "platform/Paths.h"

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

// A program ending at once keeps its list while an office may still write;
// once its offices have ended, its clean end leaves nothing in the cache.
TEST(TemporaryJournalTest, AListIsKeptOnlyWhileAnOfficeMayStillWrite) {
    QTemporaryDir cache, output;
    const QString temporary = writeFile(output.filePath(".~larkspan-1-0.doc"));
    TemporaryJournal journal(cache.path());
    journal.add(temporary, QDateTime::currentDateTime());

    journal.discardAll(false);
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_NE(namesIn(cache.path()), "") << "the list went while an office might write";

    journal.discardAll(true);
    journal.release();
    EXPECT_EQ(namesIn(cache.path()), "");
}

// The journal keeps the name's bytes: read back as text, a Latin-1 folder would
// become its U+FFFD twin and the temporary would stay for good.
TEST(TemporaryJournalTest, ATemporaryInAFolderNamedInLatin1IsSweptWithItsCompanions) {
    QTemporaryDir cache, output;
    const QString folder = PathFromNative(QFile::encodeName(output.path()) + "/out-R\xe9sum\xe9/");
    const QString twin = output.filePath(u"out-R\xfffdsum\xfffd/"_qs);
    ASSERT_EQ(::mkdir(NativePath(folder).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(twin));
    const QString name = QStringLiteral(".~larkspan-1-0.doc");
    const QStringList companions{name, QStringLiteral(".~lock.") + name + u'#',
                                 QStringLiteral("lu4242abc.tmp")};
    const auto writeNative = [](const QString& path) {
        ASSERT_EQ(ReplaceFile(path, "partial output"), QString());
    };
    for (const QString& file : companions) {
        writeNative(folder + file);
        writeFile(twin + file);
    }
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    inEndedProcess([&] {
        auto* journal = new TemporaryJournal(cache.path());
        journal->add(folder + name, before);
        journal->setWriter(folder + name, 4242);
    });

    TemporaryJournal::sweepEnded(cache.path());

    EXPECT_EQ(ListFolder(folder), QStringList());
    EXPECT_EQ(namesIn(twin), ".~larkspan-1-0.doc .~lock..~larkspan-1-0.doc# lu4242abc.tmp");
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

// A process number that no process has: a child that has ended and been reaped.
qint64 endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

struct OrphanCase {
    const char* name;
    // "%1" is the process number in the name.
    const char* file;
    bool livingProcess;
    int minutesOld;
    bool removed;
};

class OrphanedTemporaries : public ::testing::TestWithParam<OrphanCase> {};

// What a killed run left in an output folder goes at the next run, even when
// that run has another cache and so no journal of it.
TEST_P(OrphanedTemporaries, GoOnlyWhenNoLiveProcessClaimsThemAndTheyAreOld) {
    const OrphanCase& c = GetParam();
    QTemporaryDir output;
    const qint64 owner = c.livingProcess ? ::getppid() : endedProcessId();
    const QString file = writeFile(output.filePath(QString::fromUtf8(c.file).arg(owner)));
    const QString lock = writeFile(output.filePath(".~lock." + QFileInfo(file).fileName() + '#'));
    const QDateTime written = QDateTime::currentDateTime().addSecs(-60 * c.minutesOld);
    for (const QString& path : {file, lock}) {
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(written, QFileDevice::FileModificationTime));
    }

    SweepOrphanedTemporaries(output.path(), std::chrono::minutes(6));

    EXPECT_EQ(QFile::exists(file), !c.removed) << namesIn(output.path());
    EXPECT_EQ(QFile::exists(lock), !c.removed) << namesIn(output.path());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrphanedTemporaries,
    ::testing::Values(
        OrphanCase{"AnEndedRunsOldOutputGoesWithItsLock", ".~larkspan-%1-0a1b2c3d.doc", false, 30,
                   true},
        OrphanCase{"AnEndedRunsOldProbeGoes", ".~larkspan-probe-%1-0a1b2c3d", false, 30, true},
        OrphanCase{"AYoungOneMayBeAnotherHostsAndStays", ".~larkspan-%1-0a1b2c3d.doc", false, 1,
                   false},
        OrphanCase{"OneOfALiveProcessStays", ".~larkspan-%1-0a1b2c3d.doc", true, 30, false},
        OrphanCase{"AUsersHiddenFileStays", ".~larkspan-notes-%1.doc", false, 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A store under way when the run was killed leaves the office's lock (made
// before the temporary's last write) and its store file, named after an office
// that is gone.
TEST(OrphanedTemporaries, TheOfficesLockAndOldStoreFilesOfAnEndedOfficeGoToo) {
    QTemporaryDir output;
    const qint64 ended = endedProcessId();
    const QString name = QStringLiteral(".~larkspan-%1-0a1b2c3d.doc").arg(ended);
    const QString file = writeFile(output.filePath(name));
    const QString lock = writeFile(output.filePath(".~lock." + name + '#'));
    const QString store = writeFile(output.filePath(QStringLiteral("lu%1k36y.tmp").arg(ended)));
    const QString young = writeFile(output.filePath(QStringLiteral("lu%1abc.tmp").arg(ended)));
    for (const auto& [path, minutes] : {std::pair{lock, 40}, {file, 30}, {store, 30}}) {
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes),
                                        QFileDevice::FileModificationTime));
    }

    SweepOrphanedTemporaries(output.path(), std::chrono::minutes(6));

    EXPECT_EQ(namesIn(output.path()), QFileInfo(young).fileName().toStdString());
}

}  // namespace
}  // namespace larkspan
