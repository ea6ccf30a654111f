// TApplication: the message loop and the display of unhandled errors.
#include <vcl/Application.h>

#include <vcl/MessageDialog.h>

#include <rtl/CallbackGuard.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>

#include <commctrl.h>

#include "Utf16Text.h"

namespace vcl {

namespace {

TApplication gApplication;

// The handler of the callback boundary while the application object lives.
void ReportToApplication(rtl::TObject* sender, std::exception_ptr error) noexcept
{
    gApplication.HandleException(sender, std::move(error));
}

}  // namespace

TApplication* const Application = &gApplication;

TApplication::TApplication() : TComponent(nullptr), threadId_(GetCurrentThreadId())
{
    rtl::SetCallbackExceptionHandler(&ReportToApplication);
}

TApplication::~TApplication()
{
    // A handler installed after ours (an installer's own) stays.
    if (rtl::CallbackExceptionHandler() == &ReportToApplication)
        rtl::SetCallbackExceptionHandler(nullptr);
    DestroyComponents();
    if (handle_)
        DestroyWindow(handle_);
}

void TApplication::Initialize()
{
    if (initialized_)
        return;
    initialized_ = true;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                              ICC_TAB_CLASSES | ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS |
                                              ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
}

std::string TApplication::ExeName() const { return ProgramFileName(); }

std::string TApplication::Title() const { return ProgramTitle(); }

void TApplication::SetTitle(std::string_view title) { SetProgramTitle(title); }

HWND TApplication::Handle()
{
    if (!handle_) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumoraApplication";
        RegisterClassExW(&wc);
        handle_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, utf16::Widen(Title()).c_str(), WS_POPUP, 0, 0,
                                  0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    }
    return handle_;
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    try {
        if (ShowMainForm && !mainForm_->Visible())
            mainForm_->Show();
    } catch (...) {
        HandleException(this);
    }
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {}
}

void TApplication::HandleMessage()
{
    if (!ProcessMessage())
        WaitMessage();
}

bool TApplication::ProcessMessage()
{
    HandleQueuedExceptions();
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    DispatchWithKeyboard(msg);
    return true;
}

bool TApplication::WaitWithMessages(HANDLE object, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
        const DWORD woken = MsgWaitForMultipleObjects(1, &object, FALSE, left, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0)
            return true;
        if (woken != WAIT_OBJECT_0 + 1)
            return false;  // the time is up (or the handle is no good)
        ProcessMessages();
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::HandleException(rtl::TObject* sender) noexcept { HandleException(sender, std::current_exception()); }

void TApplication::HandleException(rtl::TObject* sender, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    if (GetCurrentThreadId() != threadId_) {
        QueueException(std::move(error));
        return;
    }
    const char* shown = "Unknown error";
    try {
        try {
            std::rethrow_exception(error);
        } catch (const rtl::EAbort&) {
            return;
        } catch (const std::exception& e) {
            shown = e.what();
            if (OnException)
                OnException(sender, e);
            else
                ShowException(e);
        } catch (...) {
            rtl::Exception unknown("Unknown error");
            if (OnException)
                OnException(sender, unknown);
            else
                ShowException(unknown);
        }
    } catch (...) {
        // The handler itself failed: the system's own box still tells the
        // user what went wrong, so no error ends unseen.
        try {
            MessageBoxW(nullptr, utf16::Widen(shown).c_str(), utf16::Widen(Title()).c_str(),
                        MB_OK | MB_ICONERROR | MB_TASKMODAL);
        } catch (...) {}
    }
}

void TApplication::QueueException(std::exception_ptr error) noexcept
{
    try {
        std::lock_guard lock(queuedMutex_);
        queued_.push_back(std::move(error));
        hasQueued_.store(true);
    } catch (...) {
        return;  // no memory to keep it: it cannot be reported
    }
    // Wakes a loop that waits for messages; if a loop of the system's takes
    // the wake-up instead, the next message through ours reports the error.
    PostThreadMessageW(threadId_, WM_NULL, 0, 0);
}

void TApplication::HandleQueuedExceptions() noexcept
{
    if (!hasQueued_.load())
        return;
    std::vector<std::exception_ptr> errors;
    {
        std::lock_guard lock(queuedMutex_);
        errors.swap(queued_);
        hasQueued_.store(false);
    }
    for (std::exception_ptr& error : errors)
        HandleException(this, std::move(error));
}

void TApplication::ShowException(const std::exception& e)
{
    std::string text = e.what();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    TMessageDialogRequest request;
    request.Text = text;
    request.Caption = Title();
    request.Kind = mtError;
    request.Buttons = mbOK;
    request.Beep = MessageDialogBeep(mtError);
    request.Owner = GetActiveWindow();
    ShowMessageDialog(request);
}

void TApplication::FormDestroyed(TForm* form) noexcept
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

}  // namespace vcl
