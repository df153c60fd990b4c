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

}  // namespace
}  // namespace larkspan
