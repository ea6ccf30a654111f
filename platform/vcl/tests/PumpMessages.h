// The calling thread's message loop for tests, run by hand.
//   PumpUntil      until a condition holds or a time limit passes
//   PumpMessages   for a span of time
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace vcl::test {

// Dispatches the thread's messages until `done` holds; false when it still
// does not after `limit`.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    return true;
}

// Dispatches the thread's messages for `ms` milliseconds.
inline void PumpMessages(int ms)
{
    PumpUntil([] { return false; }, std::chrono::milliseconds(ms));
}

}  // namespace vcl::test
