// Waiting in tests, for native and Windows tests alike.
//   kWaitLimit   how long a test waits for what should come soon
//   WaitUntil    polls a condition, without dispatching messages
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// The one default limit of every wait: long enough for a program to start
// under Wine on a busy machine. Waits end as soon as their condition holds,
// so only a failing test ever waits this long.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

// Polls `done` until it holds; false when it still does not after `limit`.
// For conditions that other threads or processes make true; a thread whose
// windows must go on working pumps its messages instead (PumpUntil).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testsupport
