// The calling thread's message loop, run by a test by hand.
//   PumpUntil   dispatches messages until a condition holds or the limit passes
//   PumpFor     dispatches messages for a span of time
#pragma once

#include <chrono>
#include <functional>

#include "testsupport/Wait.h"

namespace testsupport {

// Dispatches the thread's messages (timers, posted work, painting) until
// `done` holds; false when it still does not after `limit`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

// Dispatches the thread's messages for `span`.
void PumpFor(std::chrono::milliseconds span);

}  // namespace testsupport
