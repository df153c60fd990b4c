#include "OfficeTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Ends the shared office while the application object still exists.
class SharedOfficeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { larkspan::officetest::endSharedOffice(); }
};

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LANG")) qputenv("LANG", "C.UTF-8");
    // Office profiles go to a cache folder of this run, where the tests look for them.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::AddGlobalTestEnvironment(new SharedOfficeEnvironment);
    return RUN_ALL_TESTS();
}
