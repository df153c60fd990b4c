#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"

class QEvent;
class QWidget;
class QWindow;

namespace larkspan {

// While an office call is waited for, the user's clicks and keys are held back
// and everything else goes through, the window's close request included: closing
// ends the program at once, also during an office call. What was held is handed
// on at the first chance after that wait, to the window it was sent to, and only
// while the same message box (or none) is open as when it was held: input meant
// for a box that has closed, or held before a box opened, is dropped, and so is
// input that missed its chance (another wait began first).
// A key that presses buttons (Return, Enter, Space) and stays held down repeats;
// its repeats are never a new press, at any time: a key left held by a box that
// closed on its press would otherwise press Start over and over.
class HeldInputFilter final : public QObject, public UserInputHold {
public:
    // Installs itself as the program's hold; one at a time.
    HeldInputFilter();
    ~HeldInputFilter() override;

    void hold() override;
    void release() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Held {
        QPointer<QWindow> window;
        // The message box open when it was held; none for the main window.
        QPointer<QWidget> modal;
        bool underModal = false;
        // The wait that held it.
        quint64 wait = 0;
        std::unique_ptr<QEvent> event;
    };

    void handOn();
    bool isStillMeantFor(const Held& item) const;
    bool isRepeatOfAHeldKey(const QEvent* event);

    int depth_ = 0;
    // The number of the latest wait.
    quint64 wait_ = 0;
    bool handOnPosted_ = false;
    // The held event being handed on: it was looked at when it was held.
    const QEvent* handingOn_ = nullptr;
    std::vector<Held> held_;
    // The last release of a key that presses buttons, with the window system's time.
    int releasedKey_ = 0;
    quint64 releasedAt_ = 0;
};

}  // namespace larkspan
