#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Form1Harness.h"
#include "app/HeldInputFilter.h"
#include "filelist/FileList.h"
#include "platform/EventLoop.h"

namespace larkspan {
namespace {

struct HeldInput : ::testing::Test {
    void SetUp() override {
        form = &h.load();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        AddListEntry(form->ListView1, QStringLiteral("/docs/a.odt"));
    }

    // A click as the window system hands it over: to the window, not the widget.
    void clickClearList() {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                          form->PushButton8->geometry().center());
    }

    test::Form1Harness h;
    HeldInputFilter filter;
    Form1* form = nullptr;
};

// A click during an office call is not lost: it waits for the call's end.
TEST_F(HeldInput, AClickWaitsForTheEndOfTheOfficeCall) {
    {
        const UserInputLeftForLater wait;
        clickClearList();
        QCoreApplication::processEvents(wait.flags());
        EXPECT_EQ(ListCount(form->ListView1), 1) << "the click ran during the call";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ListCount(form->ListView1), 0) << "the click was lost";
}

// Qt files the window manager's close request with the user's input; the hold
// lets it through, so closing ends the program during an office call.
TEST_F(HeldInput, ACloseRequestEndsTheProgramDuringTheOfficeCall) {
    const UserInputLeftForLater wait;
    QCloseEvent close;
    QCoreApplication::sendEvent(form->windowHandle(), &close);
    EXPECT_EQ(h.endedWith, 0);
    EXPECT_EQ(h.office.shutdowns, 1);
}

// A key pressed during the call for the message box that follows it goes to that
// box, as Qt would send it, and never to the window the box blocks.
TEST_F(HeldInput, AKeyGoesToTheMessageBoxThatFollowsTheCall) {
    form->PushButton8->setFocus();
    {
        const UserInputLeftForLater wait;
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Larkspan"), QStringLiteral("Done."),
                    QMessageBox::Ok, form);
    bool pressed = false;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&] { pressed = true; });
    // A key that never arrives must fail the test, not hang it.
    QTimer::singleShot(10000, &box, &QMessageBox::reject);
    box.exec();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(ListCount(form->ListView1), 1) << "the key reached the blocked window";
}

}  // namespace
}  // namespace larkspan
