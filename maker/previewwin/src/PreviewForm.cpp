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
    Timer1 = new vcl::TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](rtl::TObject* s) { Timer1Timer(s); };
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

void TPreviewForm::DoCreate()
{
    FormCreate(this);
    vcl::TForm::DoCreate();
}

void TPreviewForm::FormCreate(rtl::TObject*)
{
    mouseBudget_ = kMouseBudget;
    session_.BeginFullScreen();
    session_.RaiseTimerResolution();
}

void TPreviewForm::SetVisible(bool visible)
{
    vcl::TForm::SetVisible(visible);
    if (visible)
        FormShow(this);
}

void TPreviewForm::FormShow(rtl::TObject*)
{
    if (renderer_ || ended_)
        return;
    HWND window = Handle();
    const preview::Rect area{0, 0, ClientWidth(), ClientHeight()};
    const preview::Size screen{vcl::Screen->Width(), vcl::Screen->Height()};
    canvas_ = std::make_unique<GdiCanvasTarget>(window);
    renderer_ = std::make_unique<preview::TSaverThread>(settings_, *canvas_, area, screen);
    renderer_->Start();
}

void TPreviewForm::FormPaint(const preview::Rect& clip)
{
    if (renderer_)
        renderer_->IncludeRect(clip);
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
    FormClose(this, action);
    vcl::TForm::DoClose(action);
}

void TPreviewForm::FormClose(rtl::TObject*, vcl::TCloseAction& action)
{
    // A close the system sends ends the preview the same way.
    closing_ = true;
    EndPreview(true);
    action = vcl::caFree;
}

void TPreviewForm::FormMouseDown() { ClosePreview(); }

void TPreviewForm::FormMouseMove()
{
    if (!closing_)
        SpendMouseBudget();
}

void TPreviewForm::FormMouseUp()
{
    if (!closing_)
        SpendMouseBudget();
}

void TPreviewForm::Timer1Timer(rtl::TObject*) { mouseBudget_ = kMouseBudget; }

void TPreviewForm::EndPreview(bool stopSound) noexcept
{
    if (ended_)
        return;
    ended_ = true;
    if (renderer_) {
        renderer_->Terminate();  // ends the pause or transition in progress
        renderer_->WaitFor();
        rendererError_ = renderer_->LastError();
        renderer_.reset();
    }
    canvas_.reset();
    session_.End();
    if (Timer1)
        Timer1->SetEnabled(false);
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
        FormPaint(preview::Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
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
        ClosePreview();
        m.Result = 0;
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
        FormMouseDown();
        m.Result = 0;
        return;
    case WM_MOUSEMOVE:
        FormMouseMove();
        m.Result = 0;
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        FormMouseUp();
        m.Result = 0;
        return;
    default:
        break;
    }
    vcl::TForm::WndProc(m);
}

}  // namespace previewwin
