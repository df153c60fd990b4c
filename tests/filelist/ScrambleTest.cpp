/*
 * Checks ScrambleText and UnscrambleText. For codes up to 255, each character gets the code of the
 * key character at its position added, with the key repeating every eight characters, and sums
 * over 255 wrap back into 1 to 255. Unscrambling subtracts the same codes and wraps the other way.
 * Further tests check that any text survives scrambling and the settings store unchanged, that
 * 32767 characters overflow, and that scrambling lets queued events run.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "filelist/Scramble.h"
#include "platform/Failure.h"
#include "settings/SettingsStore.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

const QString kKey = QStringLiteral("tidepost");

// Builds a text from UTF-16 code units, so that cases can be written as plain numbers.
QString codes(std::initializer_list<char16_t> list) {
    QString text;
    for (char16_t c : list) text.append(QChar(c));
    return text;
}

TEST(Scramble, ShiftsCodesByTheKeyInsideOneTo255) {
    // "tidepost" is 116 105 100 101 112 111 115 116.
    struct Case {
        const char* name;
        QString plain;
        QString scrambled;
    };
    // Worked: "A" is 65, and adding 116 gives 181; 140 + 116 = 256 wraps to 1; the ninth and tenth
    // characters of the key-wrap case take 116 and 105 again.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"one character uses the first key character", codes({65}), codes({65 + 116})},
        {"a sum of 255 stays", codes({139}), codes({255})},
        {"a sum of 256 becomes 1", codes({140}), codes({1})},
        {"255 wraps to 116, whose difference of 0 goes back to 255", codes({255}), codes({116})},
        {"the key wraps after its eighth character", codes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
         codes({117, 106, 101, 102, 113, 112, 116, 117, 117, 106})},
        {"separators are scrambled like any other character", QStringLiteral("|a|"),
         codes({124 + 116, 97 + 105, 124 + 100})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrambleText(c.plain, kKey), c.scrambled) << c.name;
        EXPECT_EQ(UnscrambleText(c.scrambled, kKey), c.plain) << c.name;
    }
    // A difference of exactly 1 stays 1.
    EXPECT_EQ(UnscrambleText(codes({117}), kKey), codes({1}));
}

// Paths here may hold any character: every one must survive the scrambled record,
// on its way through the settings store too.
TEST(Scramble, EveryCharacterRoundTripsThroughTheSettingsStore) {
    test::ScopedSettings settings;
    QStringList texts;
    QString latin;
    // Every code from 1 to 255.
    for (char16_t c = 1; c <= 255; ++c) latin.append(QChar(c));
    texts << latin;
    texts << QStringLiteral(
        "/home/Jürgen/Документы/Отчёт.odt|/srv/共有/報告書 2021.odt|/tmp/😀 a|b.odt");
    texts << QStringLiteral("@leading at|trailing blank |;comma, \"quotes\"\\ and backslash");
    QString wide;
    // Every code from 256 to 0xFFFF except the 2048 surrogates, 63232 characters in all, cut into
    // a 32000 piece and a 31232 remainder so that each stays under the overflow.
    for (char32_t c = 256; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c)) continue;
        wide.append(QChar(char16_t(c)));
        if (wide.size() == 32000) {
            texts << wide;
            wide.clear();
        }
    }
    texts << wide;
    // Characters outside the basic plane, each stored as a surrogate pair.
    texts << QString::fromUcs4(U"\U00010000\U0001F600\U0010FFFF\U000E0001");

    for (const QString& text : texts) {
        const QString scrambled = ScrambleText(text, kKey);
        // Scrambling keeps one code unit for each code unit.
        ASSERT_EQ(scrambled.size(), text.size());
        // A round trip through UTF-8 alters text that holds unpaired surrogates, so this catches
        // scrambled output that is no valid text.
        ASSERT_EQ(QString::fromUtf8(scrambled.toUtf8()), scrambled) << "not valid text";
        // Written and read back through the store under the name the window uses for its record.
        WriteSetting("Halvorik", "Larkspan", "Snapshot", scrambled);
        const QString stored = ReadSetting("Halvorik", "Larkspan", "Snapshot", QString());
        ASSERT_EQ(stored, scrambled) << text.left(40).toStdString();
        EXPECT_EQ(UnscrambleText(stored, kKey), text) << text.left(40).toStdString();
    }
}

TEST(Scramble, FromCharacter32767OnTheTextOverflows) {
    // Answers the number of the Failure thrown, or 0 when scrambling succeeds.
    const auto failureOf = [](const QString& text) {
        try {
            ScrambleText(text, kKey);
        } catch (const Failure& failure) {
            return failure.number();
        }
        return 0;
    };
    EXPECT_EQ(failureOf(QString(32766, u'a')), 0);
    // A pair of surrogates is one character.
    EXPECT_EQ(failureOf(QString(32765, u'a') + QString::fromUcs4(U"\U0001F600")), 0);
    // 32767 single units overflow; 32765 units plus a pair also make 32767 units yet pass, because
    // the pair counts as one character.
    EXPECT_EQ(failureOf(QString(32767, u'a')), FailureNumber::kOverflow);
    EXPECT_THROW(UnscrambleText(QString(40000, u'a'), kKey), Failure);
}

TEST(Scramble, TheWindowKeepsRunningMeanwhile) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    // A zero-time timer fires only when events are processed, so ran being true shows that
    // ScrambleText processed them.
    ScrambleText(QStringLiteral("ab"), kKey);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace larkspan
