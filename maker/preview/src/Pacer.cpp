#include "preview/Pacer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace preview {
namespace {

std::int64_t SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

StopSignal::StopSignal() : clock_(SteadyMicroseconds) {}

StopSignal::StopSignal(Clock clock) : clock_(clock ? clock : SteadyMicroseconds) {}

std::int64_t StopSignal::NowUs() const { return clock_(); }

bool StopSignal::Pause(std::int64_t ms)
{
    if (ms <= 0)
        return !StopRequested();
    // A pause too long for the clock's range ends at the clock's last value,
    // which is as good as never.
    const std::int64_t now = clock_();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t due = ms > (kMax - std::max<std::int64_t>(now, 0)) / 1000 ? kMax : now + ms * 1000;
    return PauseUntil(due);
}

bool StopSignal::PauseUntil(std::int64_t dueUs)
{
    // Waited in slices of at most an hour, so that a very long pause never
    // overflows the clock arithmetic of the wait; the clock is read again
    // after every wake-up, so an early wake never shortens the pause and a
    // deadline already past never waits.
    constexpr std::int64_t kSliceUs = 3'600'000'000LL;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const std::int64_t now = clock_();
        if (dueUs <= now)
            break;
        const std::int64_t remaining = now < 0 && dueUs > kMax + now ? kMax : dueUs - now;
        wake_.wait_for(lock, std::chrono::microseconds(std::min(remaining, kSliceUs)), [this] { return stop_; });
    }
    return !stop_;
}

bool StopSignal::StopRequested() const
{
    std::lock_guard lock(mutex_);
    return stop_;
}

void StopSignal::RequestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

}  // namespace preview
