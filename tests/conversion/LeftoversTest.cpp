/*
 * Checks which leftovers EndedLeftovers reports across six ways a leftover may or may not be
 * owned, and which file names OfficeStoreFileNames keeps for an office number. Each parameter case
 * builds one Leftover carrying either a lock path or a process number and hands it to
 * EndedLeftovers. The test then compares how many leftovers were found. For a found leftover that
 * has a lock, the lock must be held while the EndedLeftovers object lives, and its file must be
 * gone once that object is destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "conversion/Leftovers.h"
#include "support/OtherUser.h"

namespace larkspan {
namespace {

using test::endedProcessId;

// A lock as QLockFile writes it: process, program, host.
void writeLock(const QString& path, qint64 pid, const QString& host) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The process number goes on the first line and the host name on the third. An ended process's
    // number with this host's name gives a lock that no one holds, while another host's name makes
    // the test expect the leftover to stay.
    file.write(QByteArray::number(pid) + "\nlarkspan\n" + host.toUtf8() + '\n');
}

enum class Owner {
    kLivingProcess,
    kEndedProcess,
    kLockOfALivingProgram,
    kLockOfAnEndedProgram,
    kLockOfAnotherHost,
    kNoLock,
};

struct OwnerCase {
    const char* name;
    Owner owner;
    bool found;
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class EndedLeftoversTest : public ::testing::TestWithParam<OwnerCase> {};

// A leftover goes only when no living process may own it: a process of this
// host still running, or a lock held here or named by another host, keeps it.
TEST_P(EndedLeftoversTest, FindsOnlyWhatNoLivingProcessOwns) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("leftover"));
    const QString lockPath = path + QStringLiteral(".lock");
    // This is declared outside the switch so that, in the living-program case, the lock stays held
    // through the check below and is released only when the test ends.
    QLockFile held(lockPath);
    Leftover leftover{path, lockPath};
    switch (GetParam().owner) {
        case Owner::kLivingProcess:
            // The parent of the test process keeps running for as long as the test does, so it
            // stands for a living owner.
            leftover = {path, {}, ::getppid()};
            break;
        case Owner::kEndedProcess:
            leftover = {path, {}, endedProcessId()};
            break;
        case Owner::kLockOfALivingProgram:
            ASSERT_TRUE(held.tryLock(0));
            break;
        case Owner::kLockOfAnEndedProgram:
            writeLock(lockPath, endedProcessId(), QSysInfo::machineHostName());
            break;
        case Owner::kLockOfAnotherHost:
            writeLock(lockPath, endedProcessId(), "elsewhere.invalid");
            break;
        case Owner::kNoLock:
            break;
    }

    {
        const EndedLeftovers ended({leftover});

        ASSERT_EQ(ended.found().size(), GetParam().found ? 1u : 0u);
        // Cases that find nothing end here, because in the living-program and other-host cases a
        // lock file is still present and is not expected to vanish.
        if (!GetParam().found) return;
        EXPECT_EQ(ended.found().front().path, path);
        // Taken over while the leftover is removed: nobody else may take it now.
        if (!leftover.lock.isEmpty()) {
            QLockFile other(lockPath);
            other.setStaleLockTime(0);
            EXPECT_FALSE(other.tryLock(0));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, EndedLeftoversTest,
    ::testing::Values(OwnerCase{"a_process_still_running", Owner::kLivingProcess, false},
                      OwnerCase{"an_ended_process", Owner::kEndedProcess, true},
                      OwnerCase{"a_lock_a_living_program_holds", Owner::kLockOfALivingProgram,
                                false},
                      OwnerCase{"a_lock_an_ended_program_left", Owner::kLockOfAnEndedProgram, true},
                      OwnerCase{"a_lock_of_another_host", Owner::kLockOfAnotherHost, false},
                      OwnerCase{"no_lock_at_all", Owner::kNoLock, true}),
    [](const auto& info) { return info.param.name; });

TEST(OfficeStoreFileNamesTest, AreOnlyThoseOfTheOfficeNamed) {
    const QStringList names{"lu4242abc.tmp",  "lu4242.tmp",     "lu5151abc.tmp", "lu4242ABC.tmp",
                            "xlu4242abc.tmp", "lu4242abc.tmpx", "lu4242a-c.tmp", "report.doc"};
    EXPECT_EQ(OfficeStoreFileNames(names, 4242), (QStringList{"lu4242abc.tmp", "lu4242.tmp"}));
    EXPECT_EQ(OfficeStoreFileNames(names, 0), QStringList());
}

}  // namespace
}  // namespace larkspan
