/*
 * Checks that CheckOutputFolder throws a Failure, and that OutputFolderError returns a matching
 * CheckProblem, for three ways an output folder can be unusable: it is missing, a file stands in
 * its place, or the user may not write to it. Each FolderCase spoils a fresh temporary folder and
 * returns the output path inside it. The expected message is built by putting the folder's name
 * where FOLDER appears. The unwritable case runs as another user and is skipped where that cannot
 * be done.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "conversion/FileChecks.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "support/OtherUser.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

struct FolderCase {
    const char* name;
    // Spoils the folder and answers the output's path in it.
    std::function<QString(const QString& root)> output;
    int number;
    const char* message;  // FOLDER stands for the output's folder
    bool asOtherUser = false;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckOutputFolderCases : public ::testing::TestWithParam<FolderCase> {};

// The window's step fails with the number of what the system said, in the
// user's words.
TEST_P(CheckOutputFolderCases, FailsWithTheNumberOfTheFoldersError) {
    const FolderCase c = GetParam();
    if (c.asOtherUser && !test::ActingAsOtherUser::canActAsOtherUser())
        GTEST_SKIP() << "acting as another user needs root";
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
    const QString output = c.output(dir.path());
    // The expected text names the folder without the last character of what ExtractFolder returns.
    const QString folder = ExtractFolder(output).chopped(1);
    const QString message = QString::fromUtf8(c.message).replace("FOLDER", folder);
    CheckProblem problem;
    try {
        // The ActingAsOtherUser object lives only inside the try block, so both calls run while it
        // exists, and it is destroyed before the catch block runs.
        std::optional<test::ActingAsOtherUser> other;
        if (c.asOtherUser) other.emplace();
        // OutputFolderError runs first, so problem is already filled when CheckOutputFolder
        // throws, and the checks at the end compare it against the same message and a non-zero
        // error.
        problem = OutputFolderError(output);
        CheckOutputFolder(output);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), c.number);
        EXPECT_EQ(failure.description(), message);
    }
    // The same problem unthrown, as the command records it.
    EXPECT_STREQ(problem.code, "output_folder");
    EXPECT_EQ(problem.text, message);
    EXPECT_NE(problem.error, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CheckOutputFolderCases,
    ::testing::Values(
        FolderCase{"Missing", [](const QString& root) { return root + "/gone/a.doc"; },
                   FailureNumber::kPathNotFound, "cannot write into FOLDER: no such folder"},
        FolderCase{"AFileInItsPlace",
                   [](const QString& root) {
                       test::writeFile(root + "/file");
                       return root + "/file/a.doc";
                   },
                   FailureNumber::kPathNotFound, "cannot write into FOLDER: it is not a folder"},
        FolderCase{"NotWritableForTheUser", [](const QString& root) { return root + "/a.doc"; },
                   FailureNumber::kPermissionDenied, "cannot write into FOLDER: permission denied",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
