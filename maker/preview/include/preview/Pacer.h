// Pacer.h - the renderer's pauses, which a stop request cuts short.
//   IPacer     : the seam; tests record the pauses instead of sleeping
//   StopSignal : the production pacer, a stop flag with a waitable pause
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace preview {

class IPacer {
public:
    virtual ~IPacer() = default;
    // Pauses for ms milliseconds (none when ms <= 0); false when a stop was
    // requested before or during the pause, which then ends at once.
    virtual bool Pause(std::int64_t ms) = 0;
    virtual bool StopRequested() const = 0;
};

class StopSignal final : public IPacer {
public:
    bool Pause(std::int64_t ms) override;
    bool StopRequested() const override;
    // Wakes a pause in progress; every later pause returns false at once.
    void RequestStop();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace preview
