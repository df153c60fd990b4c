#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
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

    // A key as the window system hands it over: to the window, with the time of
    // the press in milliseconds; a tap is released 80 ms later.
    static void sendKey(QWindow* window, QEvent::Type type, Qt::Key key, quint64 at,
                        bool markedRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), markedRepeat);
        event.setTimestamp(at);
        QCoreApplication::sendEvent(window, &event);
    }
    static void tapKey(QWindow* window, Qt::Key key, quint64 at) {
        sendKey(window, QEvent::KeyPress, key, at);
        sendKey(window, QEvent::KeyRelease, key, at + 80);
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

// Input held in one call has missed its chance when the next call begins before
// it could be handed on: it is dropped, not handed on after that one.
TEST_F(HeldInput, AClickThatMissedItsChanceIsDropped) {
    {
        const UserInputLeftForLater wait;
        clickClearList();
    }
    {
        const UserInputLeftForLater next;
        QCoreApplication::processEvents(next.flags());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ListCount(form->ListView1), 1) << "a stale click ran";
}

// A key held during the call was meant for the window, not for the message box
// that opened after it: neither gets it.
TEST_F(HeldInput, AKeyNeverReachesAMessageBoxThatOpenedAfterIt) {
    form->PushButton8->setFocus();
    {
        const UserInputLeftForLater wait;
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Larkspan"), QStringLiteral("Done."),
                    QMessageBox::Ok, form);
    bool pressed = false;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&] { pressed = true; });
    // Queued behind the hand-on: by then the key has gone wherever it went.
    QTimer::singleShot(0, &box, [&] { box.done(-1); });
    box.exec();
    EXPECT_FALSE(pressed) << "the key pressed the box's button";
    EXPECT_EQ(ListCount(form->ListView1), 1) << "the key reached the blocked window";
}

// Keys sent to a message box's window (as remote-control tools send them) that
// arrive after it closed, during the next office call, press nothing.
struct KeyCase {
    const char* name;
    Qt::Key key;
};

class KeyForAClosedBox : public HeldInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyForAClosedBox, CannotPressTheFocusedStartButton) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Larkspan"), QStringLiteral("Failed."),
                    QMessageBox::Ok, form);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QWindow* boxWindow = box.windowHandle();
    box.accept();
    form->activateWindow();
    form->PushButton2->setFocus();
    int clicks = 0;
    QObject::connect(form->PushButton2, &QPushButton::clicked, [&] { ++clicks; });
    {
        const UserInputLeftForLater wait;
        tapKey(boxWindow, GetParam().key, 1000);
        tapKey(form->windowHandle(), GetParam().key, 2000);
    }
    QCoreApplication::processEvents();
    // The key sent to the window itself shows that Start can be pressed so.
    EXPECT_EQ(clicks, 1);
}

// A box that closes on a key's press leaves the key held if its release went to
// the closed box (as a remote-control tool can leave it): the window system then
// repeats it to whatever has the focus, as release-press pairs of one time, some
// marked as repeats by Qt and some not. None presses Start; a new tap does.
TEST_P(KeyForAClosedBox, HeldDownRepeatsDoNotPressTheFocusedStartButton) {
    form->activateWindow();
    form->PushButton2->setFocus();
    int clicks = 0;
    QObject::connect(form->PushButton2, &QPushButton::clicked, [&] { ++clicks; });
    QWindow* window = form->windowHandle();
    const Qt::Key key = GetParam().key;
    for (quint64 at = 1660; at < 1900; at += 40) {
        const bool marked = at % 80 == 0;
        sendKey(window, QEvent::KeyRelease, key, at, marked);
        sendKey(window, QEvent::KeyPress, key, at, marked);
    }
    sendKey(window, QEvent::KeyRelease, key, 1910);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "a repeat of the held key pressed Start";
    tapKey(window, key, 3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1) << "a new tap after the key was let go did not press Start";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyForAClosedBox,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return},
                                           KeyCase{"Space", Qt::Key_Space}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
