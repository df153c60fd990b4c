/*
 * Checks how Form1 takes its look from the skin file x/o.cjs in the program folder, and how
 * SkinFramework refuses calls it doesn't know. A table of cases prepares the skin folder
 * differently before each load. The outcome decides the background expected on the form, both
 * option buttons and both frames, whether one error report appears, and whether the form's style
 * sheet equals the file. With no usable skin file present, the white design background stays. A
 * file that can't be read or applied falls back to the button face colour with one report.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>

#include "Form1Harness.h"
#include "app/SkinFramework.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

// The skin shipped with the sources, copied into the harness's program folder for the skinned
// case.
const QString kShippedSkin = QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/x/o.cjs");

// What the widget fills its background with.
QColor background(const QWidget* widget) {
    return widget->palette().color(widget->backgroundRole());
}

TEST(Skin, TheSkinFileDecidesTheWindowsLook) {
    enum class Outcome { Design, Skinned, FaceColourAndOneReport };
    struct Case {
        const char* name;
        std::function<void(const QString& x)> prepare;
        Outcome outcome;
    };
    const Case cases[] = {
        {"no skin folder", [](const QString&) {}, Outcome::Design},
        {"no skin file", [](const QString& x) { QDir().mkpath(x); }, Outcome::Design},
        {"a folder named like the skin file", [](const QString& x) { QDir().mkpath(x + "/o.cjs"); },
         Outcome::Design},
        {"the shipped skin",
         [](const QString& x) {
             QDir().mkpath(x);
             QFile::copy(kShippedSkin, x + "/o.cjs");
         },
         Outcome::Skinned},
        {"an unclosed block",
         [](const QString& x) { test::writeFile(x + "/o.cjs", "#Form1 { background: red;\n"); },
         Outcome::FaceColourAndOneReport},
        {"a sheet Qt cannot parse",
         [](const QString& x) {
             test::writeFile(x + "/o.cjs", "#Form1 { background: red; } [[ ]]\n");
         },
         Outcome::FaceColourAndOneReport},
        {"not text", [](const QString& x) { test::writeFile(x + "/o.cjs", "\xff\xfe\x01\x80 {}"); },
         Outcome::FaceColourAndOneReport},
        // A link to itself is listed like a file but cannot be opened, even by root.
        {"an unreadable file",
         [](const QString& x) {
             QDir().mkpath(x);
             QFile::link(x + "/o.cjs", x + "/o.cjs");
         },
         Outcome::FaceColourAndOneReport},
    };
    // The fallback can only be told apart from the design look if the platform's button face isn't
    // white, so the test stops otherwise.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor white(Qt::white);
    ASSERT_NE(face, white);

    for (const Case& c : cases) {
        test::Form1Harness h;
        // Each case gets a fresh harness, so its program folder starts with no x folder.
        c.prepare(h.programDir.filePath("x"));
        Form1& form = h.load();

        // Only the design outcome expects white; both the skinned and the failing cases expect the
        // face colour.
        const QColor expected = c.outcome == Outcome::Design ? white : face;
        for (const QWidget* widget :
             {static_cast<const QWidget*>(&form), static_cast<const QWidget*>(form.Option1),
              static_cast<const QWidget*>(form.Option2), static_cast<const QWidget*>(form.Frame3),
              static_cast<const QWidget*>(form.Frame4)})
            EXPECT_EQ(background(widget), expected)
                << c.name << ": " << widget->objectName().toStdString();

        const auto reports = h.dialogs.errorReports();
        if (c.outcome == Outcome::FaceColourAndOneReport) {
            ASSERT_EQ(reports.size(), 1u) << c.name;
            // Every kind of failure is reported from the same place in Form_Load, so each report
            // carries the same location text.
            EXPECT_TRUE(reports[0].prompt.contains("Form1.Form_Load at line 100")) << c.name;
        } else {
            EXPECT_TRUE(h.dialogs.messages.empty()) << c.name;
        }

        if (c.outcome == Outcome::Skinned) {
            QFile shipped(kShippedSkin);
            ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
            // The sheet is applied exactly as the file's bytes read as UTF-8.
            EXPECT_EQ(form.styleSheet(), QString::fromUtf8(shipped.readAll()));
            EXPECT_TRUE(form.testAttribute(Qt::WA_StyledBackground));
            EXPECT_EQ(form.SkinFramework1.skinPath(), h.programDir.path() + "/x/o.cjs");
            // Only the lowest bit of the apply options is required; other bits may be set as well.
            EXPECT_EQ(form.SkinFramework1.property(SkinFramework::kApplyOptions).toInt() & 1, 1);
            EXPECT_TRUE(form.SkinFramework1.property(SkinFramework::kAutoApplyNewWindows).toBool());
            EXPECT_TRUE(form.SkinFramework1.property(SkinFramework::kAutoApplyNewThreads).toBool());
        } else {
            EXPECT_TRUE(form.styleSheet().isEmpty()) << c.name;
        }
    }
}

TEST(Skin, TheEngineRefusesWhatItDoesNotKnow) {
    SkinFramework engine;
    // Returns the Failure number a call throws, or 0 if the call returns normally. Other exception
    // types are not caught here.
    const auto failureOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Failure& failure) {
            return failure.number();
        }
        return 0;
    };
    // Method id 4 and property id 2 are both refused with 438. An empty skin path gives 450, and
    // window handle 0 gives the invalid-argument number.
    EXPECT_EQ(failureOf([&] { engine.invoke(4, {}); }), 438);
    EXPECT_EQ(failureOf([&] { engine.setProperty(2, true); }), 438);
    EXPECT_EQ(failureOf([&] { engine.invoke(SkinFramework::kLoadSkin, {QString()}); }), 450);
    EXPECT_EQ(failureOf([&] { engine.invoke(SkinFramework::kApplyWindow, {qulonglong(0)}); }),
              FailureNumber::kInvalidArgument);
}

}  // namespace
}  // namespace larkspan
