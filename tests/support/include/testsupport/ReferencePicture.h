// Screenshot checks against committed reference pictures.
// A capture matches its reference when at most `share` of its pixels differ by
// more than `delta` in a colour channel: anti-aliasing and a blinking caret
// may differ a little from run to run. A capture that does not match is saved
// in the build's bin\screenshots folder as <name>_actual.bmp for a look.
// With LUMORA_UPDATE_PICTURES set in the environment, the capture is written
// over the reference instead (look at every picture before committing it).
#pragma once

#include "testsupport/Picture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>

namespace testsupport {

struct PictureTolerance {
    int delta = 40;
    double share = 0.01;
};

::testing::AssertionResult MatchesReference(const Picture& shot, const std::filesystem::path& reference,
                                            PictureTolerance tolerance = {});

// Captures `area` of the X display until it matches the reference or `limit`
// runs out (the drawing reaches the display a moment after the program made it).
::testing::AssertionResult XAreaMatchesReference(const RECT& area, const std::filesystem::path& reference,
                                                 PictureTolerance tolerance = {},
                                                 std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace testsupport
