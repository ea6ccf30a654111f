#include "testsupport/Pump.h"

#include <windows.h>

namespace testsupport {

namespace {

void DispatchWaiting()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        DispatchWaiting();
        // Sleeps until the next message, or a few milliseconds for
        // conditions that other threads make true.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds span)
{
    PumpUntil([] { return false; }, span);
}

}  // namespace testsupport
