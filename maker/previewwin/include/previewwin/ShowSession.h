// What a show on the screen changes in the system while it runs, undone
// when it ends:
//   BeginFullScreen        the system's "a screensaver runs" flag, and the
//                          cursor hidden
//   RaiseTimerResolution   1 ms timer resolution: pauses of 2 and 4 ms
//                          between transition steps would otherwise last a
//                          whole scheduler tick
// End() (and the destructor) undoes only what was done.
#pragma once

namespace previewwin {

class TShowSession {
public:
    TShowSession() = default;
    ~TShowSession() { End(); }
    TShowSession(const TShowSession&) = delete;
    TShowSession& operator=(const TShowSession&) = delete;

    void BeginFullScreen() noexcept;
    void RaiseTimerResolution() noexcept;
    void End() noexcept;

private:
    bool screensaverFlagSet_ = false;
    bool cursorHidden_ = false;
    bool timerResolutionRaised_ = false;
};

}  // namespace previewwin
