// PreviewSettings.h - the show as the renderer needs it, taken once when the
// show starts (nothing in it changes while the show covers the screen).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/Transition.h"

namespace preview {

struct PreviewSettings {
    std::vector<std::string> Pictures;                 // picture file paths (UTF-8), in list order
    bool InOrder = true;                               // list order, else at random
    bool OriginalSize = true;                          // pictures at their own size, else stretched over the area
    std::uint32_t BackgroundColor = 0;                 // the platform's colour value, 0x00BBGGRR for a plain colour
    std::int64_t IntervalSeconds = 5;                  // pause after each transition; 0 (or less) means none
    std::array<bool, kTransitionCount> Transitions{};  // ticked, indexed by transition number

    // Transition flags indexed by transition number, from flags in the files' order.
    static std::array<bool, kTransitionCount>
    TransitionsFromFlagOrder(const std::array<bool, kTransitionCount>& flagsInFileOrder);
};

}  // namespace preview
