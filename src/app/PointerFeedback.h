#pragma once

#include "platform/WindowPointer.h"

namespace larkspan {

// The hand over push buttons, the ordinary pointer over the rest of the window,
// and never a change while the window shows the hourglass.
class PointerFeedback {
public:
    explicit PointerFeedback(WindowPointer& window) : window_(window) {}

    // The push buttons' pointer-move handler.
    void PushButton_MouseMove() {
        if (!window_.isBusy()) window_.setMousePointer(PointerShape::kCustom);
    }
    // The pointer-move handler of the window, the frames, the folder box and the list.
    void Surface_MouseMove() {
        if (!window_.isBusy()) window_.setMousePointer(PointerShape::kDefault);
    }

private:
    WindowPointer& window_;
};

}  // namespace larkspan
