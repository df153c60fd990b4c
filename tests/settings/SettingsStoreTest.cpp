/*
 * Tests the settings read and write functions against the file held by test::ScopedSettings.
 * Defaults come back as text and are not stored, and written values read back unchanged, even when
 * empty or full of punctuation. Each write shows up in the file at once, and a write the file
 * system refuses throws Failure. It also checks which texts ToBoolean accepts or rejects, while
 * compile-time checks fix which default types ReadSetting takes.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/Failure.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

using settings::kAppName;
using settings::kSection;

// Which defaults a read takes: a text of any kind, a bool, an int; nothing that
// could quietly become one of them.
template <typename Default>
concept ReadsWithDefault = requires(const QString& name, Default value) {
    { ReadSetting(name, name, name, value) } -> std::same_as<QString>;
};
// Each default type ReadSetting must take, checked when compiling.
static_assert(ReadsWithDefault<QString> && ReadsWithDefault<const char*> &&
              ReadsWithDefault<bool> && ReadsWithDefault<int>);
// Types that must not match any accepted default, so passing a pointer, long, double or char16_t
// fails to compile.
static_assert(!ReadsWithDefault<const void*> && !ReadsWithDefault<long> &&
              !ReadsWithDefault<double> && !ReadsWithDefault<char16_t>);

TEST(SettingsStore, ReadsDefaultsStoredTextsAndStoredEmptyValues) {
    test::ScopedSettings scoped;
    EXPECT_EQ(ReadSetting(kAppName, kSection, settings::kExtension, QStringLiteral("odt")), "odt");
    EXPECT_EQ(ReadSetting(kAppName, kSection, settings::kExtension, "text"), "text");
    EXPECT_EQ(ReadSetting(kAppName, kSection, settings::kOption1, 1), "1");
    // Defaults are returned as text: the int 1 as "1" and false as the capitalised "False".
    EXPECT_EQ(ReadSetting(kAppName, kSection, settings::kSnapshot, false), "False");
    // Reading never writes.
    EXPECT_FALSE(scoped.contains(settings::kExtension));

    WriteSetting(kAppName, kSection, settings::kText1, QString());
    // A stored empty value counts as present, so the "/home/" default is ignored.
    EXPECT_EQ(ReadSetting(kAppName, kSection, settings::kText1, QStringLiteral("/home/")), "");

    // Separators, quotes, brackets, a backslash, non-ASCII and control characters must all
    // round-trip unchanged.
    const QString awkward = QStringLiteral("a, b; \"c\" = [d]\\ ü 代\x01\x7f|");
    WriteSetting(kAppName, kSection, settings::kSnapshot, awkward);
    EXPECT_EQ(ReadSetting(kAppName, kSection, settings::kSnapshot, QString()), awkward);
}

TEST(SettingsStore, WritesReachTheDiskAtOnce) {
    test::ScopedSettings scoped;
    WriteSetting(kAppName, kSection, settings::kLastFolder, QStringLiteral("/srv/in"));
    QFile file(scoped.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw file is read right after the write with no flush call in between, and the key
    // appears as "LastFolder".
    EXPECT_TRUE(file.readAll().contains("LastFolder=/srv/in"));
}

TEST(SettingsStore, ARefusedWriteIsAFailure) {
    test::ScopedSettings scoped;
    WriteSetting(kAppName, kSection, settings::kText1, QStringLiteral("x"));
    // A folder where the settings file should be cannot be written, even by root.
    QFile::remove(scoped.filePath());
    // A folder now sits at the file's path, so the next write cannot replace it.
    ASSERT_TRUE(QDir().mkpath(scoped.filePath()));
    EXPECT_THROW(WriteSetting(kAppName, kSection, settings::kText1, QStringLiteral("y")), Failure);
}

TEST(SettingsStore, BooleanReading) {
    const std::vector<std::pair<QString, bool>> accepted{
        {"True", true}, {"False", false}, {"true", true}, {"1", true},
        {"-1", true},   {"0", false},     {"2.5", true},  {" 0 ", false}};
    for (const auto& [text, value] : accepted)
        EXPECT_EQ(ToBoolean(text), value) << text.toStdString();
    // Empty text, other words and trailing junk must each throw Failure numbered kTypeMismatch.
    for (const QString text : {"", "yes", "maybe", "1x"}) {
        try {
            ToBoolean(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), FailureNumber::kTypeMismatch);
        }
    }
}

}  // namespace
}  // namespace larkspan
