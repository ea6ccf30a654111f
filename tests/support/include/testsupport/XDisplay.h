// What a person sees: the X display the programs under test draw on.
// Wine keeps its own copy of every window's pixels (what BitBlt from the
// screen DC returns); these read the X server's screen instead, so a window
// that Wine painted but that never reached the display fails the check.
//   CaptureXDisplay   the whole X screen now
//   CaptureXArea      a rectangle of it, in screen coordinates
//   WaitForXArea      captures a rectangle until a condition holds or time is up
//   WindowArea/ClientArea  the screen rectangle of a window or its client area
// The test runner (scripts/wine-ctest) names the X server's screen file in
// LUMORA_X_SCREEN; without it these throw std::runtime_error.
#pragma once

#include "testsupport/Picture.h"

#include <windows.h>

#include <chrono>
#include <functional>

namespace testsupport {

Picture CaptureXDisplay();
Picture CaptureXArea(const RECT& area);

// The last capture of `area`: the first one for which `done` holds, or the one
// taken when `limit` ran out. Handles the calling thread's messages meanwhile.
Picture WaitForXArea(const RECT& area, const std::function<bool(const Picture&)>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

RECT WindowArea(HWND window);
RECT ClientArea(HWND window);

}  // namespace testsupport
