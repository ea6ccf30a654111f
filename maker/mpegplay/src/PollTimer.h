// TPollTimer: the player's poll timer, a WM_TIMER on a message-only window of
// its own, so it ticks on the thread that created it while that thread
// pumps messages.
#pragma once

#include <rtl/Component.h>
#include <rtl/Event.h>

#include <windows.h>

namespace mpegplay {

class TPollTimer : public rtl::TComponent {
public:
    explicit TPollTimer(rtl::TComponent* owner);
    ~TPollTimer() override;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);
    unsigned Interval() const noexcept { return interval_; }
    void SetInterval(unsigned value);

    // Runs on each tick (sender: the timer). An exception it raises ends at
    // the timer: it never crosses the window procedure.
    rtl::TNotifyEvent OnTimer;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Update();

    HWND window_ = nullptr;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};

}  // namespace mpegplay
