#include "preview/Pacer.h"

#include <algorithm>
#include <chrono>

namespace preview {

bool StopSignal::Pause(std::int64_t ms) {
    // Waited in slices of at most an hour, so that a very long pause never
    // overflows the clock arithmetic of the wait.
    constexpr std::int64_t kSliceMs = 3'600'000;
    std::unique_lock lock(mutex_);
    while (ms > 0 && !stop_) {
        const std::int64_t slice = std::min(ms, kSliceMs);
        wake_.wait_for(lock, std::chrono::milliseconds(slice), [this] { return stop_; });
        ms -= slice;
    }
    return !stop_;
}

bool StopSignal::StopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void StopSignal::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

}  // namespace preview
