// TTimer: OnTimer every Interval milliseconds while Enabled.
//
// Each timer has a hidden message-only window that receives WM_TIMER, so the
// event runs on the thread that created the timer, from its message loop. An
// error thrown by OnTimer goes to the application's handler (the window
// procedure runs through rtl::GuardCallback); the timer keeps running. The system timer runs while Enabled and Interval > 0.
#pragma once

#include <rtl/Component.h>
#include <rtl/Event.h>

#include <windows.h>

namespace vcl {

class TTimer : public rtl::TComponent {
public:
    explicit TTimer(rtl::TComponent* owner);
    ~TTimer() override;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    // Milliseconds between events (1000 by default); 0 stops the timer.
    unsigned Interval() const noexcept { return interval_; }
    void SetInterval(unsigned milliseconds);
    rtl::TNotifyEvent OnTimer;

protected:
    // Raises OnTimer.
    virtual void Timer();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void UpdateTimer();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    HWND window_ = nullptr;
    bool running_ = false;
};

}  // namespace vcl
