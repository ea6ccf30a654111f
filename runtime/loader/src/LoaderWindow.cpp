#include "LoaderWindow.h"

#include <commctrl.h>

namespace loader {

namespace {

const wchar_t ClassName[] = L"Setup";

}  // namespace

int HalfRounded(int twice)
{
    int low = twice >= 0 ? twice / 2 : -((1 - twice) / 2);
    if (twice - 2 * low == 0)
        return low;
    return low % 2 == 0 ? low : low + 1;
}

bool LoaderWindow::Create(HINSTANCE instance)
{
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // The window only shows the picture and the bar: it has no message loop
    // and is never destroyed before the process ends, so the system's
    // default handling is all it needs.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, L"MAINICON");
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    wc.lpszClassName = ClassName;
    if (!RegisterClassW(&wc))
        return false;

    // Centred on the area a maximised window would cover.
    int left = HalfRounded(GetSystemMetrics(SM_CXMAXIMIZED) - 400);
    int top = HalfRounded(GetSystemMetrics(SM_CYMAXIMIZED) - 90);
    window_ = CreateWindowExW(0, ClassName, L"Initializing...", WS_OVERLAPPED | WS_BORDER, left, top, 400, 90, nullptr,
                              nullptr, instance, nullptr);
    if (!window_)
        return false;

    RECT client;
    GetClientRect(window_, &client);
    // The picture: the icon's colour image, which shows its transparent
    // part in the light grey it holds there, at its own 32 x 32, drawn by
    // the system's static control.
    HWND picture = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, 10,
                                   HalfRounded(client.bottom - 32), 32, 32, window_, nullptr, instance, nullptr);
    ICONINFO icon;
    if (picture && GetIconInfo(static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 32, 32, 0)), &icon))
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(icon.hbmColor));
    // Visible from the start: the window around it is not shown yet, and
    // shows it with itself.
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 52,
                                HalfRounded(client.bottom - 20), client.right - 62, 20, window_, nullptr, instance,
                                nullptr);
    if (progress_) {
        SendMessageW(progress_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        SendMessageW(progress_, PBM_SETSTEP, 10, 0);
    }
    return true;
}

void LoaderWindow::Show(int showMode)
{
    if (!window_)
        return;
    ShowWindow(window_, showMode);
    UpdateWindow(window_);
}

void LoaderWindow::SetProgress(int percent)
{
    // The bar repaints on every position message; most blocks do not move it.
    if (progress_ && percent != shownPercent_) {
        shownPercent_ = percent;
        SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
}

}  // namespace loader
