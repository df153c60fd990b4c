#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"

class QEvent;
class QWindow;

namespace larkspan {

// While an office call is waited for, the user's clicks and keys are held back
// and everything else goes through, the window's close request included: closing
// ends the program at once, also during an office call. What was held is handed
// on at the next chance, where Qt would have sent it then: keys to the window that
// has the focus, nothing to a window a message box blocks.
class HeldInputFilter final : public QObject, public UserInputHold {
public:
    // Installs itself as the program's hold; one at a time.
    HeldInputFilter();
    ~HeldInputFilter() override;

    void hold() override { ++depth_; }
    void release() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Held {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };

    void handOn();

    int depth_ = 0;
    bool handOnPosted_ = false;
    std::vector<Held> held_;
};

}  // namespace larkspan
