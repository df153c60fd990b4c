#pragma once

namespace larkspan {

// Designer positions and sizes are in twips; 15 twips make a pixel at 96 dpi.
constexpr int px(int twips) {
    return (twips + 7) / 15;
}

}  // namespace larkspan
