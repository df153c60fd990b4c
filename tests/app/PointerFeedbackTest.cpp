/*
 * Checks the pointer shape Form1 reports as the real cursor moves over its widgets. Push buttons
 * give the custom shape, plain surfaces the default one, and option buttons keep whatever shape
 * came before. An hourglass stays until it is cleared. Each move is followed by event processing,
 * so the form's hover handling has run before mousePointer() is read. The fixture loads and shows
 * the form and waits until it is exposed, because pointer moves over a window that isn't mapped
 * deliver nothing.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "Form1Harness.h"

namespace larkspan {
namespace {

// A real pointer move: the cursor travels and the window delivers the event.
void moveOver(QWidget* widget, QPoint at = {}) {
    // With no point given, the widget's centre is used, so passing (0,0) also means the centre.
    QTest::mouseMove(widget, at.isNull() ? widget->rect().center() : at);
    QCoreApplication::processEvents();
}

class PointerFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &h.load();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    test::Form1Harness h;
    Form1* form = nullptr;
};

TEST_F(PointerFeedbackTest, HandOverButtonsOrdinaryOverSurfaces) {
    for (QPushButton* button : {form->PushButton3, form->PushButton6, form->PushButton2,
                                form->PushButton8, form->PushButton9, form->PushButton4}) {
        // Each button is approached from near a Frame3 corner, which resets the pointer to
        // default, so no button can pass on a shape left over from the previous one.
        moveOver(form->Frame3, {form->Frame3->width() - 5, form->Frame3->height() - 5});
        ASSERT_EQ(form->mousePointer(), PointerShape::kDefault);
        moveOver(button);
        EXPECT_EQ(form->mousePointer(), PointerShape::kCustom)
            << button->objectName().toStdString();
    }
    for (QWidget* surface : {static_cast<QWidget*>(form), static_cast<QWidget*>(form->Frame4),
                             static_cast<QWidget*>(form->Text1), form->ListView1->viewport()}) {
        // Starting over a button first makes the pointer custom, so a default reading proves the
        // surface reset it. The form itself is entered near its top-left corner, away from its
        // child widgets.
        moveOver(form->PushButton3);
        moveOver(surface, surface == form ? QPoint(3, 3) : QPoint());
        EXPECT_EQ(form->mousePointer(), PointerShape::kDefault)
            << surface->objectName().toStdString();
    }
}

TEST_F(PointerFeedbackTest, OptionButtonsKeepTheLastShape) {
    moveOver(form->PushButton8);
    // Option1 is entered straight from a custom-pointer button, so the shape it shows can only be
    // the one carried over.
    moveOver(form->Option1);
    EXPECT_EQ(form->mousePointer(), PointerShape::kCustom);
    moveOver(form->Frame3, {form->Frame3->width() - 5, form->Frame3->height() - 5});
    EXPECT_EQ(form->mousePointer(), PointerShape::kDefault);
}

TEST_F(PointerFeedbackTest, HourglassStaysWhereverThePointerGoes) {
    // Once set explicitly, the hourglass must survive moves over buttons and surfaces alike, and
    // show as the wait cursor on both the form and Text1.
    form->setMousePointer(PointerShape::kHourglass);
    for (QWidget* widget :
         {static_cast<QWidget*>(form->PushButton2), static_cast<QWidget*>(form->Frame3),
          static_cast<QWidget*>(form->Text1), form->ListView1->viewport(),
          static_cast<QWidget*>(form->PushButton9)}) {
        moveOver(widget);
        EXPECT_EQ(form->mousePointer(), PointerShape::kHourglass);
    }
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(form->Text1->cursor().shape(), Qt::WaitCursor);
    // After the pointer is cleared back to default, a button gives the custom shape again, so
    // hover handling was only held back while the hourglass was set.
    form->setMousePointer(PointerShape::kDefault);
    moveOver(form->PushButton2);
    EXPECT_EQ(form->mousePointer(), PointerShape::kCustom);
}

}  // namespace
}  // namespace larkspan
