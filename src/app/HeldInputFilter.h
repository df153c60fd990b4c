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

    int depth_ = 0;
    // The number of the latest wait.
    quint64 wait_ = 0;
    bool handOnPosted_ = false;
    std::vector<Held> held_;
};

}  // namespace larkspan
