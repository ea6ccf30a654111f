// Pacer.h - the renderer's pauses, which a stop request cuts short.
//   IPacer     : the seam; tests record the pauses on a clock of their own
//                instead of sleeping
//   StopSignal : the production pacer, a stop flag with a waitable pause on
//                the steady clock
//
// A transition is paced against deadlines on the pacer's clock (each step
// ends at the start plus the pauses so far), so neither the oversleep of a
// pause nor the time of the copies adds up over the steps.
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
    // The pacer's steady clock in microseconds, from an origin of its own.
    virtual std::int64_t NowUs() const = 0;
    // Pauses until NowUs() reaches dueUs; no pause at all when it already
    // has. False on a stop, as Pause.
    virtual bool PauseUntil(std::int64_t dueUs) = 0;
    virtual bool StopRequested() const = 0;
    // Wakes a pause in progress; every later pause returns false at once.
    virtual void RequestStop() = 0;
};

class StopSignal final : public IPacer {
public:
    // Microseconds on a steady clock.
    using Clock = std::int64_t (*)();

    StopSignal();
    // Reads the time from clock instead of the steady clock (for tests); the
    // waits themselves still take real time.
    explicit StopSignal(Clock clock);

    bool Pause(std::int64_t ms) override;
    std::int64_t NowUs() const override;
    bool PauseUntil(std::int64_t dueUs) override;
    bool StopRequested() const override;
    void RequestStop() override;

private:
    Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace preview
