// The loader's progress window: class "Setup", caption "Initializing...", a
// 32 x 32 picture and a progress bar. The loader runs no message loop; the
// window is painted once when shown and lives until the process ends.
#pragma once

#include <windows.h>

namespace loader {

class LoaderWindow {
public:
    LoaderWindow() = default;
    LoaderWindow(const LoaderWindow&) = delete;
    LoaderWindow& operator=(const LoaderWindow&) = delete;

    // Registers the class and creates the window with its progress bar.
    // False (and no window) when the class cannot be registered.
    bool Create(HINSTANCE instance);
    // Shows the window with the start-up show mode and paints it once.
    void Show(int showMode);
    // Moves the bar to `percent` (0 to 100).
    void SetProgress(int percent);

    HWND Handle() const { return window_; }
    bool HasProgressBar() const { return progress_ != nullptr; }

private:

    HWND window_ = nullptr;
    HWND progress_ = nullptr;
    int shownPercent_ = 0;
};

// Half of `twice`, rounded to the nearest integer and halves to the even one,
// the rounding that the window's placement figures use.
int HalfRounded(int twice);

}  // namespace loader
