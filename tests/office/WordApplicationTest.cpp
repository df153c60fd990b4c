/*
 * Checks how the office test helper, run with the argument "word", finds the desktop's default
 * application for Word documents (application/msword). Each parameter arranges fresh XDG data and
 * config folders inside a temporary directory. The helper then runs in a child process whose
 * environment points only at those folders. The test checks the helper's exit code and that its
 * output contains the expected text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "OfficeTestSupport.h"

namespace larkspan {
namespace {

using ::testing::HasSubstr;

// A desktop entry claiming Word documents whose command is `true`, so launching it opens nothing.
const QByteArray kDesktopEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Fixture Writer\n"
    "Exec=true %f\n"
    "MimeType=application/msword;\n";
const QString kEntryName = QStringLiteral("larkspan-fixture-writer.desktop");

// The folders GIO reads, all empty at first.
struct Desktop {
    QString dataHome;
    QString configHome;
};

// Parent folders are made first. The ASSERT ends only this helper, so callers carry on after a
// failed write.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void installEntry(const Desktop& desktop) {
    write(desktop.dataHome + QStringLiteral("/applications/") + kEntryName, kDesktopEntry);
}

// `arrange` sets up the folders before the helper runs; `exitCode` and `output` are what the
// helper must give.
struct WordCase {
    const char* name;
    std::function<void(const Desktop&)> arrange;
    int exitCode;
    const char* output;
};

class WordApplicationTest : public ::testing::TestWithParam<WordCase> {};

// Each lookup runs in a fresh process: GIO keeps what it read for the life of one.
TEST_P(WordApplicationTest, CreationFollowsTheDesktopDefaultForWordDocuments) {
    QTemporaryDir root;
    const Desktop desktop{root.filePath(QStringLiteral("data")),
                          root.filePath(QStringLiteral("config"))};
    const QString empty = root.filePath(QStringLiteral("empty"));
    QDir().mkpath(desktop.dataHome);
    QDir().mkpath(desktop.configHome);
    QDir().mkpath(empty);
    GetParam().arrange(desktop);

    // XDG_DATA_DIRS and XDG_CONFIG_DIRS point at an empty folder, so system-wide entries and
    // defaults stay out. XDG_CURRENT_DESKTOP is removed so that no desktop-specific defaults list
    // is consulted.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), desktop.dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), desktop.configHome);
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), empty);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), empty);
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(LARKSPAN_OFFICE_TEST_HELPER), {QStringLiteral("word")});
    ASSERT_TRUE(helper.waitForFinished());

    EXPECT_EQ(helper.exitCode(), GetParam().exitCode);
    EXPECT_THAT(helper.readAllStandardOutput().toStdString(), HasSubstr(GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, WordApplicationTest,
    ::testing::Values(
        WordCase{"default_named_in_mimeapps_list",
                 [](const Desktop& d) {
                     installEntry(d);
                     write(d.configHome + QStringLiteral("/mimeapps.list"),
                           "[Default Applications]\napplication/msword=" + kEntryName.toUtf8() +
                               "\n");
                 },
                 0, "found: Fixture Writer"},
        WordCase{"default_found_through_the_desktop_database",
                 [](const Desktop& d) {
                     installEntry(d);
                     // The tool builds the MIME cache in the applications folder, and the case
                     // fails unless it exits with 0.
                     ASSERT_EQ(QProcess::execute(QStringLiteral("update-desktop-database"),
                                                 {d.dataHome + QStringLiteral("/applications")}),
                               0);
                 },
                 0, "found: Fixture Writer"},
        WordCase{"no_application_for_word_documents", [](const Desktop&) {}, 1,
                 "failure 429: ActiveX component can't create object: no application is set up "
                 "to open Word documents (application/msword)."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
