/*
 * Drives the main window's file list with real key and mouse events to check how entries are
 * removed and reordered by hand. The fixture loads the window through the harness, optionally
 * after copying a drag icon into the program folder, then shows it and keeps pointers to the list
 * and its viewport. Each test refills the list with fill and aims at entries through row, which
 * counts from 1 as ListEntry does. Entries are removed by the Delete key, by a double click and by
 * the clear button, also while the window shows the hourglass. Dragging exchanges entries, sets
 * the drag cursor and scrolls the list near chosen screen rows.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/Form1Harness.h"
#include "filelist/FileList.h"

namespace larkspan {
namespace {

using test::rows;

class ListEditingTest : public ::testing::Test {
protected:
    // The icon is wanted by default; ListEditingWithoutDragIconTest empties SetUp so that its test
    // can call start(false) itself.
    void SetUp() override { start(true); }

    void start(bool withDragIcon) {
        // The icon has to be in the program folder before h.load() makes the window; with it a
        // press on an entry shows a bitmap cursor, and without it the arrow stays.
        if (withDragIcon)
            QFile::copy(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/drag.ico"),
                        h.programDir.filePath("drag.ico"));
        form = &h.load();
        list = form->ListView1;
        // Mouse events of an item view arrive on its viewport, so every click and position below
        // is in viewport coordinates.
        surface = list->viewport();
        form->show();
        // Until the window is exposed the entries have no on-screen rectangles, and row() and the
        // mouse events would aim at nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    void fill(const QStringList& texts) {
        // Clearing first lets one window serve every case of a loop with the same starting rows.
        list->clear();
        for (const QString& text : texts) AddListEntry(list, text);
    }
    // Centre of the entry's rectangle; index 1 is the first entry, as the drag tests show with
    // row(1) holding the text "1".
    QPoint row(int index) const { return list->visualItemRect(ListEntry(list, index)).center(); }
    // A point 8 pixels under the last entry, centred horizontally, which lies on no entry.
    QPoint belowLastRow() const {
        return {surface->width() / 2,
                list->visualItemRect(ListEntry(list, ListCount(list))).bottom() + 8};
    }
    QString selectedText() const {
        const auto selected = list->selectedItems();
        return selected.size() == 1 ? selected.first()->text(0) : QStringLiteral("<none>");
    }

    // Owns the window, its recorded dialogs and its settings; form, list and surface point into
    // that window and are set by start.
    test::Form1Harness h;
    Form1* form = nullptr;
    FileListView* list = nullptr;
    QWidget* surface = nullptr;
};

TEST_F(ListEditingTest, DeleteKeyRemovesTheSelectedEntryWhateverTheModifiers) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool removes;
    };
    // Delete removes with any modifier, the keypad one included; Backspace and an ordinary letter
    // are controls that must remove nothing.
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Delete, Qt::ShiftModifier, true},
        {Qt::Key_Delete, Qt::ControlModifier, true},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_Delete, Qt::KeypadModifier, true},
        {Qt::Key_Backspace, Qt::NoModifier, false},
        {Qt::Key_D, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        fill({"/a/1.odt", "/a/2.odt", "/a/3.odt"});
        // Entry 2, "/a/2.odt", is made current, so a removal leaves the first and the third.
        list->setCurrentItem(ListEntry(list, 2));
        QTest::keyClick(list, c.key, c.modifiers);
        const QStringList expected = c.removes ? QStringList{"/a/1.odt", "/a/3.odt"}
                                               : QStringList{"/a/1.odt", "/a/2.odt", "/a/3.odt"};
        // The streamed key and modifier bits name the failing case.
        EXPECT_EQ(rows(list), expected) << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(ListEditingTest, DeleteWithNothingToRemoveDoesNothing) {
    fill({});
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(ListCount(list), 0);

    fill({"/a/1.odt", "/a/2.odt"});
    // With rows but no selection there is still nothing to remove.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(rows(list), QStringList({"/a/1.odt", "/a/2.odt"}));
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(ListEditingTest, DoubleClickRemovesTheEntryClicked) {
    fill({"/a/1.odt", "/a/2.odt", "/a/3.odt", "/a/4.odt"});
    // Double-clicking the third row removes "/a/3.odt" and keeps the order of the rest.
    QTest::mouseDClick(surface, Qt::LeftButton, {}, row(3));
    EXPECT_EQ(rows(list), QStringList({"/a/1.odt", "/a/2.odt", "/a/4.odt"}));
}

TEST_F(ListEditingTest, ClearListEmptiesTheListAtOnceAndIsQuietWhenEmpty) {
    // The duplicate "/a/1.odt" goes with the rest; the second click meets an empty list and must
    // raise no message.
    fill({"/a/1.odt", "/a/2.odt", "/a/1.odt"});
    QTest::mouseClick(form->PushButton8, Qt::LeftButton);
    EXPECT_EQ(ListCount(list), 0);
    QTest::mouseClick(form->PushButton8, Qt::LeftButton);
    EXPECT_EQ(ListCount(list), 0);
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(ListEditingTest, NothingIsRemovedWhileTheWindowIsBusy) {
    fill({"/a/1.odt", "/a/2.odt", "/a/3.odt"});
    list->setCurrentItem(ListEntry(list, 2));
    // The hourglass marks the window busy; Delete, a double click and the clear button are each
    // tried under it, and all leave the three entries.
    form->setMousePointer(PointerShape::kHourglass);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, row(1));
    QTest::mouseClick(form->PushButton8, Qt::LeftButton);
    EXPECT_EQ(ListCount(list), 3);
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST_F(ListEditingTest, SlowDragCarriesTheEntryRowByRow) {
    fill({"1", "2", "3", "4", "5"});
    // Pressing on entry "1" picks it for dragging and shows the icon as a bitmap cursor.
    QTest::mousePress(surface, Qt::LeftButton, {}, row(1));
    EXPECT_EQ(surface->cursor().shape(), Qt::BitmapCursor);

    // Each step one row further exchanges the dragged "1" with the entry under the pointer, so "1"
    // walks from row 2 to row 4 while the others move up by one.
    const QStringList orders[] = {
        {"2", "1", "3", "4", "5"}, {"2", "3", "1", "4", "5"}, {"2", "3", "4", "1", "5"}};
    // orders[target - 2] holds the expected rows for targets 2 to 4; the selection stays on the
    // dragged entry throughout.
    for (int target = 2; target <= 4; ++target) {
        QTest::mouseMove(surface, row(target));
        EXPECT_EQ(rows(list), orders[target - 2]);
        EXPECT_EQ(selectedText(), QStringLiteral("1"));
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(4));
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);

    // Released: moves change nothing any more.
    QTest::mouseMove(surface, row(5));
    QTest::mouseMove(surface, row(1));
    EXPECT_EQ(rows(list), orders[2]);
}

TEST_F(ListEditingTest, AJumpExchangesOnlyTheTwoRows) {
    fill({"1", "2", "3", "4", "5"});
    QTest::mousePress(surface, Qt::LeftButton, {}, row(1));
    // Moving straight from row 1 to row 4 exchanges only those two: "1" and "4" trade places while
    // "2" and "3" keep theirs, unlike the step-by-step walk of the slow drag.
    QTest::mouseMove(surface, row(4));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(4));
    EXPECT_EQ(rows(list), QStringList({"4", "2", "3", "1", "5"}));
}

TEST_F(ListEditingTest, ClicksAndEqualTextsExchangeNothing) {
    fill({"a", "b", "a", "c"});
    // A press and release in place is a click and must exchange nothing.
    QTest::mouseClick(surface, Qt::LeftButton, {}, row(2));
    EXPECT_EQ(rows(list), QStringList({"a", "b", "a", "c"}));

    QTest::mousePress(surface, Qt::LeftButton, {}, row(1));
    // Moving onto row 3, whose text equals the dragged entry's, leaves the rows as they were.
    QTest::mouseMove(surface, row(3));
    EXPECT_EQ(rows(list), QStringList({"a", "b", "a", "c"}));
    // Below the last row there is no entry, so nothing is exchanged.
    QTest::mouseMove(surface, belowLastRow());
    EXPECT_EQ(rows(list), QStringList({"a", "b", "a", "c"}));
    // The dragged entry is still row 1.
    QTest::mouseMove(surface, row(4));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(4));
    // The final move exchanges rows 1 and 4, "a" and "c", giving c b a a.
    EXPECT_EQ(rows(list), QStringList({"c", "b", "a", "a"}));
}

TEST_F(ListEditingTest, TheLastClickedEntryOutlivesTheReleaseButNotItsRemoval) {
    fill({"1", "2", "3", "4"});
    // Clicking row 2 makes "2" the last clicked entry, which the following drag from empty space
    // takes.
    QTest::mouseClick(surface, Qt::LeftButton, {}, row(2));
    // A press on the empty area clicks no entry; the drag takes the last clicked one.
    QTest::mousePress(surface, Qt::LeftButton, {}, belowLastRow());
    QTest::mouseMove(surface, row(4));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(4));
    // "2" on row 2 and "4" on row 4 are exchanged, so the dragged "2" ends on row 4.
    EXPECT_EQ(rows(list), QStringList({"1", "4", "3", "2"}));

    // The dragged entry is now row 4; once it is removed there is nothing to drag.
    list->setCurrentItem(ListEntry(list, 4));
    // Delete removes "2", the dragged entry; a later drag from empty space then has no entry, and
    // moving to row 1 changes nothing.
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::mousePress(surface, Qt::LeftButton, {}, belowLastRow());
    QTest::mouseMove(surface, row(1));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(1));
    EXPECT_EQ(rows(list), QStringList({"1", "4", "3"}));
}

TEST_F(ListEditingTest, DraggingGoesOnWhileTheWindowIsBusyAndKeepsTheHourglass) {
    fill({"1", "2", "3"});
    // Unlike removal, dragging is not blocked by the hourglass; after release the pointer is still
    // the hourglass and the viewport shows the wait cursor instead of the arrow.
    form->setMousePointer(PointerShape::kHourglass);
    QTest::mousePress(surface, Qt::LeftButton, {}, row(1));
    QTest::mouseMove(surface, row(2));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(2));
    EXPECT_EQ(rows(list), QStringList({"2", "1", "3"}));
    EXPECT_EQ(form->mousePointer(), PointerShape::kHourglass);
    EXPECT_EQ(surface->cursor().shape(), Qt::WaitCursor);
}

class ListEditingWithoutDragIconTest : public ListEditingTest {
protected:
    // Empty so that no window is made before the test chooses, through start(false), to go without
    // the icon.
    void SetUp() override {}
};

TEST_F(ListEditingWithoutDragIconTest, AMissingOrBrokenIconLeavesTheArrow) {
    // Without an icon file the press keeps the arrow, yet the drag still exchanges rows 1 and 2.
    start(false);
    fill({"1", "2", "3"});
    QTest::mousePress(surface, Qt::LeftButton, {}, row(1));
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(surface, row(2));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(2));
    EXPECT_EQ(rows(list), QStringList({"2", "1", "3"}));

    // A file that is no icon now takes the icon's name; a press on row 2, which holds "1" by now,
    // still keeps the arrow and raises no message.
    test::writeFile(h.programDir.filePath("drag.ico"), "not an icon");
    QTest::mousePress(surface, Qt::LeftButton, {}, row(2));
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, row(2));
    EXPECT_TRUE(h.dialogs.messages.empty());
}

// The drag scrolls by screen rows: the window is moved so that the pointer is on
// the screen row under test when it reaches the target entry.
TEST_F(ListEditingTest, ADragScrollsOnlyAboveRow305AndFromRow365) {
    // The drag goes up onto entry 10, the top one shown, or down onto the last fully shown entry,
    // with the window moved so that the target lies on a chosen screen row. By the cases, an
    // upward exchange scrolls only at screen y under 305 and a downward one only at 365 or more;
    // at 305 and 364 neither scrolls, nor does a drag whose neighbour is already shown.
    QStringList texts;
    // Forty texts, e01 to e40, padded to two digits so that none equals another.
    for (int i = 1; i <= 40; ++i) texts << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    const auto fullyShown = [&](int index) {
        // An entry counts as shown only when its whole rectangle lies inside the viewport; a
        // partly visible one does not.
        return surface->rect().contains(list->visualItemRect(ListEntry(list, index)));
    };
    const auto lastFullyShown = [&] {
        // itemAt(1, 1) finds the top entry; the loop then walks down while the next entry is fully
        // shown.
        int index = ListIndexOf(list, list->itemAt(1, 1));
        while (index < ListCount(list) && fullyShown(index + 1)) ++index;
        return index;
    };
    const auto dragAtScreenRow = [&](int pressed, int target, int screenY) {
        const QPoint at = row(target);
        // Shifts the whole window by the distance between the wanted screen row and the target's
        // current one: a target at global y 420 wanted at 304 moves the window up by 116.
        form->move(form->pos() + QPoint(0, screenY - surface->mapToGlobal(at).y()));
        // Lets the move take effect before the position is checked; a window that is placed
        // elsewhere fails the assertion.
        QCoreApplication::processEvents();
        ASSERT_EQ(surface->mapToGlobal(at).y(), screenY);
        QTest::mousePress(surface, Qt::LeftButton, {}, row(pressed));
        QTest::mouseMove(surface, at);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    };
    // Entries 10 to last are shown; the drag goes up onto 10 or down onto last.
    struct Case {
        const char* name;
        bool up;
        int screenY;
        bool scrollsUp;
        bool scrollsDown;
    };
    const Case cases[] = {
        {"up at 304", true, 304, true, false},
        {"up at 305", true, 305, false, false},
        {"up at 364", true, 364, false, false},
        {"up at 365: the next entry is shown already", true, 365, false, false},
        {"down at 364", false, 364, false, false},
        {"down at 365", false, 365, false, true},
        {"down at 304: the entry above is shown already", false, 304, false, false},
    };
    for (const Case& c : cases) {
        fill(texts);
        // Putting entry 10 at the top hides entry 9, so fullyShown(9) later tells whether the list
        // scrolled up.
        list->scrollToItem(ListEntry(list, 10), QAbstractItemView::PositionAtTop);
        const int last = lastFullyShown();
        // The checks below need entry 9 and entry last + 1 hidden, with at least entries 11 and 12
        // between 10 and last.
        ASSERT_TRUE(!fullyShown(9) && last > 12 && !fullyShown(last + 1));
        // Each drag is between neighbours, 11 onto 10 or last - 1 onto last, so every case makes
        // exactly one exchange.
        if (c.up)
            dragAtScreenRow(11, 10, c.screenY);
        else
            dragAtScreenRow(last - 1, last, c.screenY);
        // Confirms that the exchange happened, so a missing scroll is not explained by a missing
        // move.
        EXPECT_NE(rows(list), texts) << c.name;
        // Entry 9 becoming fully shown means a scroll up; entry last + 1 becoming fully shown
        // means a scroll down.
        EXPECT_EQ(fullyShown(9), c.scrollsUp) << c.name;
        EXPECT_EQ(fullyShown(last + 1), c.scrollsDown) << c.name;
    }

    // Only a move that exchanges two entries scrolls.
    fill(texts);
    list->scrollToItem(ListEntry(list, 10), QAbstractItemView::PositionAtTop);
    // Pressing and moving on entry 10 itself at screen row 304 exchanges nothing, and so must not
    // scroll up where an exchange would.
    dragAtScreenRow(10, 10, 304);
    EXPECT_FALSE(fullyShown(9));
}

}  // namespace
}  // namespace larkspan
