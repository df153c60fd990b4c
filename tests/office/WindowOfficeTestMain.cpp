/*
 * Prepares an isolated environment for the office tests and then runs them: an offscreen Qt
 * platform, a per-run cache folder, and a temporary desktop whose default application for Word
 * documents is a test entry. The temporary folders belong to main, so they last for the whole test
 * run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "OfficeTestSupport.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LANG")) qputenv("LANG", "C.UTF-8");
    // Office profiles go to a cache folder of this run.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    // A desktop with an application for Word documents, which start-up asks for.
    QTemporaryDir desktop;
    QDir().mkpath(desktop.filePath("data/applications"));
    QFile entry(desktop.filePath("data/applications/larkspan-test-word.desktop"));
    // Returns 2 before any test runs if the desktop entry cannot be written.
    if (!entry.open(QIODevice::WriteOnly)) return 2;
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Test Word\nExec=true %f\n"
        "MimeType=application/msword;\n");
    entry.close();
    QFile list(desktop.filePath("mimeapps.list"));
    if (!list.open(QIODevice::WriteOnly)) return 2;
    list.write("[Default Applications]\napplication/msword=larkspan-test-word.desktop\n");
    list.close();
    // Set only after both files are written.
    qputenv("XDG_DATA_HOME", QFile::encodeName(desktop.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop.path()));
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Built after InitGoogleTest, which takes its own flags out of argc and argv first.
    QApplication app(argc, argv);
    ::testing::AddGlobalTestEnvironment(new larkspan::officetest::SharedOfficeEnvironment);
    return RUN_ALL_TESTS();
}
