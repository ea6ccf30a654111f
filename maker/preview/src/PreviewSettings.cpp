/*
 * Reorders the sixteen transition flags from the files' dialog field order into an array indexed
 * by transition number.
 */
#include "preview/PreviewSettings.h"

namespace preview {

std::array<bool, kTransitionCount>
PreviewSettings::TransitionsFromFlagOrder(const std::array<bool, kTransitionCount>& flagsInFileOrder)
{
    std::array<bool, kTransitionCount> byNumber{};
    for (int i = 0; i < kTransitionCount; ++i)
        byNumber[static_cast<std::size_t>(TransitionAtFlagIndex(i))] = flagsInFileOrder[static_cast<std::size_t>(i)];
    return byNumber;
}

}  // namespace preview
