#pragma once

namespace larkspan {

// The main window's pointer shape, which doubles as its busy flag.
namespace PointerShape {
inline constexpr int kDefault = 0;
inline constexpr int kArrow = 1;
inline constexpr int kHourglass = 11;
inline constexpr int kCustom = 99;
}  // namespace PointerShape

class WindowPointer {
public:
    virtual ~WindowPointer() = default;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int shape) = 0;

    bool isBusy() const { return mousePointer() == PointerShape::kHourglass; }
};

}  // namespace larkspan
