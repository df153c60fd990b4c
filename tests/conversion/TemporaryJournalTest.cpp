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
#include "conversion/office/OfficeLimits.h"
#include "platform/Paths.h"
#include "support/OtherUser.h"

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

    // An ended program's office number may name anyone's process by now: its
    // store files cannot be told from a user's and stay.
    EXPECT_EQ(ListFolder(folder), QStringList{QStringLiteral("lu4242abc.tmp")});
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

using test::endedProcessId;

// This machine's mark, as this program's temporaries carry it.
QString thisMachinesMark() {
    return TemporaryNamePrefix().section(u'-', 1, 1);
}

struct OrphanCase {
    const char* name;
    // "%1" is the mark of the machine, "%2" the process number in the name.
    const char* file;
    // The mark in the name is this machine's, not another's.
    bool thisMachine;
    bool livingProcess;
    std::chrono::minutes age;
    bool removed;
};

constexpr auto kUnseenAge =
    std::chrono::duration_cast<std::chrono::minutes>(OfficeLimits::kUnseenTemporaryAge);

class OrphanedTemporaries : public ::testing::TestWithParam<OrphanCase> {};

// What a killed run left in an output folder goes at the next run, even when
// that run has another cache and so no journal of it; nothing else does, and
// nothing that a run this one cannot see may still be storing, however short
// this run's own time limit is.
TEST_P(OrphanedTemporaries, GoOnlyWhenProvablyOursAndNoRunMayStillWriteThem) {
    const OrphanCase& c = GetParam();
    QTemporaryDir output;
    const qint64 owner = c.livingProcess ? ::getppid() : endedProcessId();
    const QString mark = c.thisMachine ? thisMachinesMark() : QStringLiteral("0123456789ab");
    ASSERT_EQ(mark.size(), 12);
    ASSERT_NE(thisMachinesMark(), QStringLiteral("0123456789ab"));
    const QString name = QString::fromUtf8(c.file)
                             .replace(QStringLiteral("%1"), mark)
                             .replace(QStringLiteral("%2"), QString::number(owner));
    const QString file = writeFile(output.filePath(name));
    const QString lock = writeFile(output.filePath(".~lock." + QFileInfo(file).fileName() + '#'));
    const QDateTime written =
        QDateTime::currentDateTime().addSecs(-std::chrono::seconds(c.age).count());
    for (const QString& path : {file, lock}) {
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(written, QFileDevice::FileModificationTime));
    }

    SweepOrphanedTemporaries(output.path());

    EXPECT_EQ(QFile::exists(file), !c.removed) << namesIn(output.path());
    EXPECT_EQ(QFile::exists(lock), !c.removed) << namesIn(output.path());
}

using std::chrono::minutes;
INSTANTIATE_TEST_SUITE_P(
    Cases, OrphanedTemporaries,
    ::testing::Values(
        OrphanCase{"AnEndedRunsOutputGoesWithItsLock", ".~larkspan-%1-%2-0a1b2c3d.doc", true, false,
                   minutes(1), true},
        OrphanCase{"AnEndedRunsProbeGoes", ".~larkspan-probe-%1-%2-0a1b2c3d", true, false,
                   minutes(1), true},
        OrphanCase{"OneJustWrittenMayStillBeItsDyingOfficesAndStays",
                   ".~larkspan-%1-%2-0a1b2c3d.doc", true, false, minutes(0), false},
        OrphanCase{"OneOfALiveProcessStays", ".~larkspan-%1-%2-0a1b2c3d.doc", true, true,
                   kUnseenAge * 2, false},
        OrphanCase{"AnotherMachinesStaysWhileItsRunMayStillStoreIt",
                   ".~larkspan-%1-%2-0a1b2c3d.doc", false, false, kUnseenAge - minutes(60), false},
        OrphanCase{"AnotherMachinesGoesPastTheLongestCalls", ".~larkspan-%1-%2-0a1b2c3d.doc", false,
                   false, kUnseenAge + minutes(60), true},
        // Every pod of a cluster may run its command as the same number.
        OrphanCase{"AnotherMachinesWithALiveNumberHereGoesPastTheLongestCalls",
                   ".~larkspan-%1-%2-0a1b2c3d.doc", false, true, kUnseenAge + minutes(60), true},
        OrphanCase{"ANameWithoutAMarkStays", ".~larkspan-%2-0a1b2c3d.doc", true, false,
                   kUnseenAge * 2, false},
        OrphanCase{"AUsersHiddenFileStays", ".~larkspan-notes-%2.doc", true, false, kUnseenAge * 2,
                   false},
        OrphanCase{"AUsersFileNamedLikeAnOfficeStoreStays", "lu2023report.tmp", true, false,
                   kUnseenAge * 2, false},
        OrphanCase{"AStoreFileOfAnEndedOfficeStays", "lu%2k36y.tmp", true, false, kUnseenAge * 2,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// The office's store files go only with the office of this run that made
// them, and only those it made since it was given the output: a user's file
// that carries the office's number, or an older one, stays.
TEST(OfficeStoreFiles, OnlyThoseOfTheRunsOwnOfficeMadeSinceItsStoreGo) {
    QTemporaryDir output;
    const qint64 office = 2023;
    const QDateTime since = QDateTime::currentDateTime().addSecs(-60);
    const QString made = writeFile(output.filePath("lu2023k36y.tmp"));
    const QString older = writeFile(output.filePath("lu2023abc.tmp"));
    const QString usersOwn = writeFile(output.filePath("lu2023 report.tmp"));
    const QString another = writeFile(output.filePath("lu4242k36y.tmp"));
    QFile touched(older);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(since.addSecs(-3600), QFileDevice::FileModificationTime));

    RemoveOfficeStoreFiles({output.path() + u'/', office, since});

    EXPECT_EQ(namesIn(output.path()), "lu2023 report.tmp lu2023abc.tmp lu4242k36y.tmp");
    RemoveOfficeStoreFiles({output.path() + u'/', 0, since});
    EXPECT_EQ(namesIn(output.path()), "lu2023 report.tmp lu2023abc.tmp lu4242k36y.tmp");
}

// A store under way when the run was killed leaves the office's lock, made
// before the temporary's last write: it goes with the temporary.
TEST(OrphanedTemporaries, TheOfficesLockOfAnEndedRunsTemporaryGoesToo) {
    QTemporaryDir output;
    const qint64 ended = endedProcessId();
    const QString name =
        QStringLiteral(".~larkspan-%1-%2-0a1b2c3d.doc").arg(thisMachinesMark()).arg(ended);
    const QString file = writeFile(output.filePath(name));
    const QString lock = writeFile(output.filePath(".~lock." + name + '#'));
    const QString store = writeFile(output.filePath(QStringLiteral("lu%1k36y.tmp").arg(ended)));
    for (const auto& [path, minutes] : {std::pair{lock, 40}, {file, 30}, {store, 30}}) {
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes),
                                        QFileDevice::FileModificationTime));
    }

    SweepOrphanedTemporaries(output.path());

    EXPECT_EQ(namesIn(output.path()), QFileInfo(store).fileName().toStdString());
}

}  // namespace
}  // namespace larkspan
