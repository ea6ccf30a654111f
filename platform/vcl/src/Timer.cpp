// TTimer over SetTimer and a hidden message-only window.
#include <vcl/Timer.h>

#include <rtl/CallbackGuard.h>
#include <rtl/Exception.h>

namespace vcl {

namespace {

constexpr wchar_t kTimerClass[] = L"LumoraTimerWindow";
constexpr UINT_PTR kTimerId = 1;

// The static flag makes later calls return early; registration is attempted once per process.
void RegisterTimerClass(WNDPROC proc)
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTimerClass;
    RegisterClassExW(&wc);
    registered = true;
}

}  // namespace

TTimer::TTimer(rtl::TComponent* owner) : TComponent(owner)
{
    RegisterTimerClass(WindowProc);
    // A message-only window on the constructing thread receives WM_TIMER, so OnTimer fires on that
    // thread's message loop.
    window_ =
        CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_)
        throw rtl::Exception("Not enough timers available");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    UpdateTimer();
}

TTimer::~TTimer()
{
    // The system timer is killed before the window it targets is destroyed.
    if (running_)
        KillTimer(window_, kTimerId);
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void TTimer::SetEnabled(bool enabled)
{
    // Setting the current value is a no-op, so it does not restart the countdown; a changed
    // interval restarts it from now.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    UpdateTimer();
}

// Starts, restarts (a new interval counts from now) or stops the system timer.
void TTimer::UpdateTimer()
{
    if (running_) {
        KillTimer(window_, kTimerId);
        running_ = false;
    }
    // Disabled or Interval 0 leaves it stopped: Enabled true with Interval 0 never fires. Running_
    // records whether SetTimer actually succeeded.
    if (enabled_ && interval_ > 0) {
        if (!SetTimer(window_, kTimerId, interval_, nullptr))
            throw rtl::Exception("Not enough timers available");
        running_ = true;
    }
}

void TTimer::Timer() { OnTimer(this); }

LRESULT CALLBACK TTimer::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return rtl::GuardCallback(timer, LRESULT{0}, [&] {
        if (msg != WM_TIMER || wParam != kTimerId)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        // The running_ check drops a WM_TIMER already queued before KillTimer stopped the timer.
        if (timer && timer->running_)
            timer->Timer();
        return LRESULT{0};
    });
}

}  // namespace vcl
