#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "OfficeTestSupport.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LANG")) qputenv("LANG", "C.UTF-8");
    // Office profiles go to a cache folder of this run, where the tests look for them.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::AddGlobalTestEnvironment(new larkspan::officetest::SharedOfficeEnvironment);
    return RUN_ALL_TESTS();
}
