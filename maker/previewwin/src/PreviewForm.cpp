#include "previewwin/PreviewForm.h"

#include <vcl/Application.h>
#include <vcl/Screen.h>

#include <mmsystem.h>

#include <exception>
#include <utility>

namespace previewwin {

TPreviewForm::TPreviewForm(rtl::TComponent* owner, preview::PreviewSettings settings)
    : vcl::TForm(owner), settings_(std::move(settings))
{}

TPreviewForm::~TPreviewForm() { EndPreview(false); }

void TPreviewForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    // The owner may still hold a preview that closed a moment ago (it frees
    // itself with the messages waiting then): names must stay unique.
    if (!Owner() || !Owner()->FindComponent("PreviewForm"))
        SetName("PreviewForm");
    SetCaption("Preview Form");
    SetBorderStyle(vcl::bsNone);
    Position = vcl::poDesigned;
    SetBounds(0, 0, vcl::Screen->Width(), vcl::Screen->Height());
}

void TPreviewForm::CreateParams(vcl::TCreateParams& params)
{
    vcl::TForm::CreateParams(params);
    params.ExStyle |= WS_EX_TOPMOST;
    params.X = 0;
    params.Y = 0;
    params.Width = vcl::Screen->Width();
    params.Height = vcl::Screen->Height();
}

void TPreviewForm::CreateWindowHandle()
{
    vcl::TForm::CreateWindowHandle();
    SetTimer(WindowHandle(), kBudgetTimerId, kBudgetTimerMs, nullptr);
}

void TPreviewForm::DoCreate()
{
    // Tell the system a screensaver runs, and hide the cursor.
    screensaverFlagSet_ = SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0) != FALSE;
    mouseBudget_ = kMouseBudget;
    ShowCursor(FALSE);
    cursorHidden_ = true;
    // Sleeps of 2 and 4 ms would otherwise last a whole scheduler tick.
    timerResolutionRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    vcl::TForm::DoCreate();
}

void TPreviewForm::SetVisible(bool visible)
{
    vcl::TForm::SetVisible(visible);
    if (visible)
        StartRenderer();
}

void TPreviewForm::StartRenderer()
{
    if (renderer_ || ended_)
        return;
    HWND window = Handle();
    const preview::Size area{ClientWidth(), ClientHeight()};
    const preview::Size screen{vcl::Screen->Width(), vcl::Screen->Height()};
    canvas_ = std::make_unique<GdiCanvasTarget>(window);
    renderer_ = std::make_unique<preview::RendererThread>(settings_, area, screen, *canvas_);
    renderer_->Start();
}

std::string TPreviewForm::RendererError() const
{
    if (renderer_)
        return renderer_->LastError();
    return rendererError_;
}

void TPreviewForm::SpendMouseBudget()
{
    if (mouseBudget_ > 0)
        --mouseBudget_;
    else
        ClosePreview();
}

void TPreviewForm::ClosePreview()
{
    if (closing_)
        return;
    closing_ = true;
    EndPreview(true);
    Close();
}

void TPreviewForm::DoClose(vcl::TCloseAction& action)
{
    // A close the system sends ends the preview the same way.
    closing_ = true;
    EndPreview(true);
    action = vcl::caFree;
    vcl::TForm::DoClose(action);
}

void TPreviewForm::EndPreview(bool stopSound) noexcept
{
    if (ended_)
        return;
    ended_ = true;
    if (renderer_) {
        renderer_->Stop();  // ends the pause or transition in progress and joins
        rendererError_ = renderer_->LastError();
        renderer_.reset();
    }
    canvas_.reset();
    if (screensaverFlagSet_)
        SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
    if (cursorHidden_)
        ShowCursor(TRUE);
    if (timerResolutionRaised_)
        timeEndPeriod(1);
    screensaverFlagSet_ = cursorHidden_ = timerResolutionRaised_ = false;
    if (HWND window = WindowHandle())
        KillTimer(window, kBudgetTimerId);
    std::function<void()> stop = std::exchange(stopSound_, nullptr);
    if (stopSound && stop) {
        try {
            stop();
        } catch (...) {
            vcl::Application->HandleException(this);
        }
    }
}

void TPreviewForm::WndProc(vcl::TMessage& m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND:
        // The renderer alone draws: no erasing under its pictures.
        m.Result = 0;
        return;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(WindowHandle(), &ps);
        EndPaint(WindowHandle(), &ps);
        m.Result = 0;
        return;
    }
    case WM_SYSCOMMAND:
        if ((m.WParam & 0xFFF0) == SC_SCREENSAVE) {
            m.Result = 1;  // no system screensaver over the preview
            return;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
        ClosePreview();
        m.Result = 0;
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        if (!closing_)
            SpendMouseBudget();
        m.Result = 0;
        return;
    case WM_TIMER:
        if (m.WParam == kBudgetTimerId) {
            mouseBudget_ = kMouseBudget;
            m.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    vcl::TForm::WndProc(m);
}

}  // namespace previewwin
