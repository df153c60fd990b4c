#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char* argv[]) {
    // Tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LANG")) qputenv("LANG", "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run this program; "threadsafe" keeps the Qt state of the child sane.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
