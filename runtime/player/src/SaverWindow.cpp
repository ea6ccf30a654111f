#include "SaverWindow.h"

#include <previewwin/GdiCanvasTarget.h>

#include <rtl/CallbackGuard.h>
#include <rtl/Unicode.h>

#include <vcl/GdiHandles.h>

#include <mmsystem.h>

#include <cstdlib>

namespace player {
namespace {

constexpr wchar_t kWindowClass[] = L"LumoraScreenSaverWindow";
// Posted by the renderer's thread when none of the show's pictures can be read.
constexpr UINT WM_NO_PICTURE_READABLE = WM_APP + 1;
// A mouse that moves less than this (in pixels, either way) is a trembling
// desk, not a user: the show goes on.
constexpr int kMouseSlack = 4;

void RegisterWindowClass(WNDPROC proc)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);  // a second registration fails harmlessly
}

}  // namespace

SaverWindow::SaverWindow(Kind kind, std::string mediaPath, LoadedShow show)
    : kind_(kind), mediaPath_(std::move(mediaPath)), show_(std::move(show))
{}

std::unique_ptr<SaverWindow> SaverWindow::FullScreen(std::string mediaPath, LoadedShow show)
{
    std::unique_ptr<SaverWindow> w(new SaverWindow(Kind::FullScreen, std::move(mediaPath), std::move(show)));
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    w->Create(nullptr, RECT{x, y, x + width, y + height});
    return w;
}

std::unique_ptr<SaverWindow> SaverWindow::InsideWindow(HWND parent, std::string mediaPath, LoadedShow show)
{
    if (!parent || !IsWindow(parent))
        return nullptr;
    std::unique_ptr<SaverWindow> w(new SaverWindow(Kind::Inside, std::move(mediaPath), std::move(show)));
    RECT client{};
    GetClientRect(parent, &client);
    w->Create(parent, client);
    return w;
}

SaverWindow::~SaverWindow()
{
    StopShow();
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

void SaverWindow::Create(HWND parent, const RECT& bounds)
{
    RegisterWindowClass(&SaverWindow::WindowProc);
    const bool full = kind_ == Kind::FullScreen;
    const DWORD style = full ? WS_POPUP : WS_CHILD;
    const DWORD exStyle = full ? WS_EX_TOPMOST : 0;
    window_ = CreateWindowExW(exStyle, kWindowClass, L"Screen Saver", style, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!window_)
        throw rtl::Exception("The screen saver's window cannot be made");
    if (full)
        session_.BeginFullScreen();
    session_.RaiseTimerResolution();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    if (full)
        SetForegroundWindow(window_);
    StartShow();
}

void SaverWindow::StartShow()
{
    if (!show_.problem.empty())
        return;  // the window paints the reason instead
    RECT client{};
    GetClientRect(window_, &client);
    const preview::Rect area{0, 0, client.right, client.bottom};
    // "Original" measures pictures against the screen: inside a little
    // window a picture keeps its share of the screen.
    const preview::Size screen = kind_ == Kind::FullScreen
                                     ? preview::Size{client.right, client.bottom}
                                     : preview::Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    canvas_ = std::make_unique<previewwin::GdiCanvasTarget>(window_);
    canvas_->SetPictureReader(
        [path = mediaPath_, plan = show_.plan](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
            const std::optional<media::MediaBody> body = plan.PictureBody(name);
            if (!body)
                return std::nullopt;
            return ReadBody(path, *body);
        });
    renderer_ = std::make_unique<preview::TSaverThread>(show_.plan.settings, *canvas_, area, screen);
    renderer_->OnNoPictureReadable = [window = window_] { PostMessageW(window, WM_NO_PICTURE_READABLE, 0, 0); };
    renderer_->Start();
    // After the pictures: a sound that cannot be played leaves the show
    // silent and stops nothing else.
    sound_ = StartShowSound(mediaPath_, show_.plan);
}

void SaverWindow::StopShow() noexcept
{
    sound_.reset();
    StopRenderer();
    session_.End();
}

void SaverWindow::StopRenderer() noexcept
{
    if (renderer_) {
        renderer_->Terminate();  // ends the pause or transition in progress
        renderer_->WaitFor();
        renderer_.reset();
    }
    canvas_.reset();
}

void SaverWindow::ShowNoPictureReadable()
{
    // The sound may go on; the screen tells why there are no pictures.
    StopRenderer();
    show_.problem = kDamagedText;
    InvalidateRect(window_, nullptr, FALSE);
}

void SaverWindow::Close()
{
    StopShow();
    if (window_)
        DestroyWindow(window_);
}

void SaverWindow::PaintProblem(HDC dc) const
{
    RECT client{};
    GetClientRect(window_, &client);
    const COLORREF background =
        show_.index ? previewwin::ResolveColor(show_.index->settings.backgroundColor) : RGB(0, 0, 0);
    vcl::BrushHandle brush(CreateSolidBrush(background));
    if (brush)
        FillRect(dc, &client, brush.Get());
    // Light text on a dark background, dark text on a light one.
    const int lightness = GetRValue(background) * 3 + GetGValue(background) * 6 + GetBValue(background);
    SetTextColor(dc, lightness > 1280 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring text = rtl::Utf8ToWide(show_.problem);
    RECT box{client.left + 8, client.top, client.right - 8, client.bottom};
    RECT measured = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    box.top = client.top + (client.bottom - client.top - height) / 2;
    box.bottom = box.top + height;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_WORDBREAK);
    SelectObject(dc, oldFont);
}

LRESULT SaverWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool full = kind_ == Kind::FullScreen;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // the renderer or the paint below covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        if (!show_.problem.empty())
            PaintProblem(dc);
        EndPaint(window_, &ps);
        return 0;
    }
    case WM_NO_PICTURE_READABLE:
        ShowNoPictureReadable();
        return 0;
    case WM_SETCURSOR:
        if (full) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return 0;  // no second screensaver over this one
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        if (full) {
            Close();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (full) {
            // The cursor itself, not the message's point: the system also
            // sends moves when windows appear or change over a still mouse.
            POINT at{};
            if (!GetCursorPos(&at))
                return 0;
            if (!haveMousePoint_) {
                mousePoint_ = at;
                haveMousePoint_ = true;
            } else if (std::abs(at.x - mousePoint_.x) > kMouseSlack || std::abs(at.y - mousePoint_.y) > kMouseSlack) {
                Close();
            }
            return 0;
        }
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        // Also when the window that holds the little screen goes: the
        // renderer stops before anything it draws on is gone.
        StopShow();
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, msg, wParam, lParam);
}

LRESULT CALLBACK SaverWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<SaverWindow*>(create->lpCreateParams);
        self->window_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return rtl::GuardCallback(nullptr, LRESULT{0}, [&] { return self->Handle(msg, wParam, lParam); });
}

int SaverWindow::RunMessageLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace player
