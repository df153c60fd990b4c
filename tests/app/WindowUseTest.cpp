// What a new user meets first: a dark desktop theme, long paths, the keyboard, and
// the message boxes of start-up and of the end of a run.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "Form1Harness.h"
#include "filelist/FileList.h"
#include "filelist/ModalDialog.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/TextProgressBar.h"

namespace larkspan {
namespace {

// Each channel is linearised, small values on a straight line and the rest on a 2.4 power curve,
// then weighted with green the heaviest, so white gives 1 and black 0.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 offsets keep black from dividing by zero. Black on white gives (1 + 0.05) / (0 +
    // 0.05) = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fusion with a dark palette, the look of a dark desktop theme, while it lives.
class DarkTheme {
public:
    // The current style name and application palette are saved before the switch, so the
    // destructor can put both back for later tests.
    DarkTheme() : oldStyle_(QApplication::style()->name()), oldPalette_(QApplication::palette()) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        // Light text goes on the dark greys for each normal text role, with mid grey for the
        // disabled state of the same roles.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(dark);
    }
    ~DarkTheme() {
        QApplication::setStyle(QStyleFactory::create(oldStyle_));
        QApplication::setPalette(oldPalette_);
    }

private:
    QString oldStyle_;
    QPalette oldPalette_;
};

// The strongest contrast in a part of the window between the colour that fills
// most of it and any other colour there: its text's, where it shows text (frames
// and bevels are far lighter than readable text).
double textContrast(const QImage& window, const QRect& part) {
    // Counts every pixel colour inside the part, both edges included.
    QHash<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) ++counts[window.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) std::tie(background, most) = std::pair(it.key(), it.value());
    // Starts at 1, the contrast of a colour with itself, so a part of one flat colour returns 1.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(background), QColor(it.key())));
    return best;
}

TEST(WindowUse, EveryControlsTextIsReadableOnADarkThemeWithAndWithoutTheSkin) {
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "with the skin" : "without the skin");
        // The dark theme is installed before loading in both runs, so the skinned run meets the
        // same dark palette.
        DarkTheme theme;
        test::Form1Harness h;
        if (skinned) {
            QDir().mkpath(h.programDir.filePath("x"));
            ASSERT_TRUE(QFile::copy(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/x/o.cjs"),
                                    h.programDir.filePath("x/o.cjs")));
        }
        Form1& form = h.load();
        form.show();
        // Any report here would mean the skin failed and the form fell back, so the skinned run
        // would not be testing the skin.
        ASSERT_TRUE(h.dialogs.errorReports().empty());
        // One entry gives the list text to measure; an empty list would show only its background.
        AddListEntry(form.ListView1, QStringLiteral("/docs/report.odt"));
        // One grab of the whole window; each part is then cut from it in form coordinates.
        const QImage window = form.grab().toImage();
        const auto partOf = [&](const QWidget* widget) {
            return QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
        };
        const std::vector<std::pair<const char*, const QWidget*>> parts{
            {"list", form.ListView1->viewport()}, {"list header", form.ListView1->header()},
            {"folder box", form.Text1},           {"progress bar", form.ProgressBar1},
            {"push button", form.PushButton2},    {"option button", form.Option1},
        };
        for (const auto& [name, widget] : parts)
            EXPECT_GE(textContrast(window, partOf(widget)), 4.5) << name;
        // The frame's title, above its first option button.
        const QRect title(partOf(form.Frame3).topLeft(), QSize(form.Frame3->width(), 14));
        EXPECT_GE(textContrast(window, title), 4.5) << "frame title";
    }
}

TEST(WindowUse, ADeepPathKeepsItsFileNameInSight) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    // Forty x's make the folder part long enough that the path can't fit the first column.
    const QString path = QStringLiteral("/srv/archive/") + QString(40, u'x') +
                         QStringLiteral("/2019/quarterly reports/final/Annual summary.odt");
    AddListEntry(form.ListView1, path);
    // The path is elided with the list's own font, elide mode and first column width, so the check
    // follows whatever the list is set to.
    const QString shown = form.ListView1->fontMetrics().elidedText(
        path, form.ListView1->textElideMode(), form.ListView1->header()->sectionSize(0));
    EXPECT_NE(shown, path);
    // The cut must fall in the folders, leaving the file name at the end visible.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Annual summary.odt"))) << shown.toStdString();
}

TEST(WindowUse, ReturnAndEnterPressTheFocusedButton) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool pressed;
    };
    // Return, Enter with or without the keypad flag, and Space must press the focused button;
    // Escape and Ctrl+Return must not.
    const std::vector<Case> cases{{"Return", Qt::Key_Return, Qt::NoModifier, true},
                                  {"Enter", Qt::Key_Enter, Qt::NoModifier, true},
                                  {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
                                  {"Space", Qt::Key_Space, Qt::NoModifier, true},
                                  {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
                                  {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Form1Harness h;
        Form1& form = h.load();
        form.show();
        AddListEntry(form.ListView1, QStringLiteral("/docs/a.odt"));
        // Giving PushButton8 focus makes the key go to it rather than to any default button.
        form.PushButton8->setFocus();
        QTest::keyClick(form.PushButton8, c.key, c.modifiers);
        // "Clear List" empties the list.
        EXPECT_EQ(form.ListView1->topLevelItemCount(), c.pressed ? 0 : 1);
    }
}

// Tab walks down the window, and every control without a text of its own has a
// name a screen reader can say.
TEST(WindowUse, TabRunsDownTheWindowAndEveryControlHasAName) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    QList<QWidget*> order;
    QWidget* widget = form.ListView1;
    // Walks the focus chain once around from ListView1, keeping only widgets that take Tab focus
    // and are visible within the form.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&form)) order << widget;
        widget = widget->nextInFocusChain();
    } while (widget != form.ListView1);
    // Text1 and PushButton4 come between Option1 and Option2, right after the option that enables
    // them.
    const QList<QWidget*> expected{
        form.ListView1, form.PushButton3, form.PushButton6, form.PushButton8, form.PushButton9,
        form.Option1,   form.Text1,       form.PushButton4, form.Option2,     form.PushButton2};
    EXPECT_EQ(order, expected);
    for (QWidget* control :
         {static_cast<QWidget*>(form.ListView1), static_cast<QWidget*>(form.Text1),
          static_cast<QWidget*>(form.PushButton4), static_cast<QWidget*>(form.ProgressBar1)}) {
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        // A null interface means the widget isn't exposed to assistive tools at all, which fails
        // before its name is read.
        ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << control->objectName().toStdString();
    }
    // The caption drawn on the progress bar must also reach the accessible description.
    form.ProgressBar1->setCaption(QStringLiteral("Processing: a.odt"));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(form.ProgressBar1)->text(QAccessible::Description),
        QStringLiteral("Processing: a.odt"));
}

// A box of start-up (no window yet) opens in the middle of the screen; the "Done."
// box shows its whole title; Return presses the focused button, not the default.
TEST(WindowUse, MessageBoxesAreCentredBeforeTheWindowShowsFitTheirTitleAndTakeReturn) {
    test::Form1Harness h;
    // The form isn't shown yet, so the first box has an owner that isn't on screen.
    Form1& form = h.make();
    QtDialogs dialogs;
    dialogs.setOwner(&form);
    QRect shownAt;
    int titleWidth = 0;
    // The handler runs once the modal box is open. It records the box's frame and title width,
    // then accepts the box so that messageBox returns.
    test::whenModalOpens<QMessageBox>([&](QMessageBox* box) {
        shownAt = box->frameGeometry();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->accept();
    });
    dialogs.messageBox(QStringLiteral("Done."), MsgBox::kOkOnly,
                       QStringLiteral("Application Error"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A distance of up to 4 pixels from the screen centre, measured as the Manhattan length,
    // allows for rounding.
    EXPECT_LE((shownAt.center() - screen.center()).manhattanLength(), 4)
        << shownAt.center().x() << "," << shownAt.center().y();
    // The box must be more than 100 pixels wider than its title text.
    EXPECT_GT(shownAt.width(), titleWidth + 100);

    form.show();
    test::whenModalOpens<QMessageBox>([&](QMessageBox* box) {
        // Focus is moved to No, so a No answer shows that Return pressed the focused button.
        box->button(QMessageBox::No)->setFocus();
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.messageBox(QStringLiteral("Clear?"), MsgBox::kYesNo, QString()), MsgBox::kNo);
}

}  // namespace
}  // namespace larkspan
