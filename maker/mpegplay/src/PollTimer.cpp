/*
 * Runs a timer per instance through a hidden message-only window whose user data points back at
 * the TPollTimer, so WindowProc routes each WM_TIMER to that object's OnTimer. Each change of
 * enabled state or interval goes through Update, which kills the timer and sets it again only when
 * it is enabled, has a nonzero interval and has a handler.
 */
#include "PollTimer.h"

namespace mpegplay {
namespace {

constexpr wchar_t kClassName[] = L"LumoraMpegPollTimer";
constexpr UINT_PTR kTimerId = 1;

// Finds the module containing this code without adding a reference, so the window class belongs to
// the module the timer lives in.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

TPollTimer::TPollTimer(rtl::TComponent* owner) : rtl::TComponent(owner) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TPollTimer::WindowProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Without a window Update does nothing, so the timer never ticks.
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TPollTimer::~TPollTimer() {
    if (window_) {
        KillTimer(window_, kTimerId);
        DestroyWindow(window_);
    }
}

void TPollTimer::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Update();
}

void TPollTimer::SetInterval(unsigned value) {
    if (interval_ == value) return;
    interval_ = value;
    Update();
}

void TPollTimer::Update() {
    if (!window_) return;
    KillTimer(window_, kTimerId);
    // A handler assigned later does not arm the timer until the enabled state or the interval
    // changes again.
    if (enabled_ && interval_ != 0 && OnTimer) SetTimer(window_, kTimerId, interval_, nullptr);
}

LRESULT CALLBACK TPollTimer::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId) {
        auto* self = reinterpret_cast<TPollTimer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            try {
                self->OnTimer(self);
            } catch (...) {
                // A failing tick leaves the timer as the handler left it.
            }
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace mpegplay
