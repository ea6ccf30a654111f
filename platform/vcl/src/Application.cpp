// TApplication: the message loop, keyboard handling for forms, and the
// display of unhandled errors.
#include <vcl/Application.h>

#include <vcl/MessageDialog.h>

#include <rtl/Unicode.h>

#include <commctrl.h>

#include <filesystem>

namespace vcl {

extern thread_local const MSG* gPreviewedKeyMessage;

namespace {

TApplication gApplication;

TWinControl* ControlOfWindow(HWND hwnd)
{
    while (hwnd) {
        if (TWinControl* c = TWinControl::FromHandle(hwnd))
            return c;
        hwnd = GetParent(hwnd);
    }
    return nullptr;
}

// The dialog codes of the focused window for `msg`: controls that want a key
// for themselves (a multi-line edit wants Enter and Tab) keep it.
LRESULT DialogCode(HWND focus, MSG& msg)
{
    return focus ? SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
}

}  // namespace

TApplication* const Application = &gApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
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

std::string TApplication::ExeName() const
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return rtl::WideToUtf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string TApplication::Title() const
{
    if (!title_.empty())
        return title_;
    return rtl::PathToUtf8(rtl::Utf8Path(ExeName()).stem());
}

HWND TApplication::Handle()
{
    if (!handle_) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumoraApplication";
        RegisterClassExW(&wc);
        handle_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, rtl::Utf8ToWide(Title()).c_str(), WS_POPUP, 0, 0,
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
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    bool handled = false;
    try {
        handled = IsKeyMessage(msg);
    } catch (...) {
        handled = true;
        HandleException(this);
    }
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        gPreviewedKeyMessage = nullptr;
    }
    return true;
}

// Keyboard handling that belongs to the form rather than to the focused
// control: KeyPreview, menu shortcuts, Tab, Enter and Esc.
// The control whose caption has `ch` as its accelerator ("&S" in "&Save"),
// case-insensitive; "&&" is a plain ampersand.
static TWinControl* FindAccelerator(TWinControl& root, wchar_t ch)
{
    for (int i = 0; i < root.ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(root.Controls(i));
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        std::wstring caption = rtl::Utf8ToWide(w->Caption());
        for (size_t p = 0; p + 1 < caption.size(); ++p) {
            if (caption[p] != L'&')
                continue;
            if (caption[p + 1] == L'&') {
                ++p;
                continue;
            }
            if (CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(caption[p + 1]))) ==
                CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(ch))))
                return w;
            break;
        }
        if (TWinControl* inner = FindAccelerator(*w, ch))
            return inner;
    }
    return nullptr;
}

bool TApplication::IsKeyMessage(MSG& msg)
{
    gPreviewedKeyMessage = nullptr;
    if (msg.message == WM_SYSCHAR) {
        // Alt with a letter: the control whose caption underlines it.
        TWinControl* target = ControlOfWindow(msg.hwnd);
        TForm* form = target ? target->ParentForm() : nullptr;
        if (!form)
            form = dynamic_cast<TForm*>(target);
        TWinControl* hit = form ? FindAccelerator(*form, static_cast<wchar_t>(msg.wParam)) : nullptr;
        if (!hit)
            return false;
        if (auto* button = dynamic_cast<TCustomButton*>(hit))
            button->Click();
        else
            hit->SetFocus();
        return true;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    TWinControl* target = ControlOfWindow(msg.hwnd);
    if (!target)
        return false;
    TForm* form = target->ParentForm();
    if (!form) {
        form = dynamic_cast<TForm*>(target);
        if (!form)
            return false;
    }
    WORD key = static_cast<WORD>(msg.wParam);
    TShiftState shift = KeyboardShiftState();
    if (form->KeyPreview && target != form && msg.hwnd == target->WindowHandle()) {
        static_cast<TWinControl*>(form)->KeyDown(key, shift);
        if (key == 0)
            return true;
        msg.wParam = key;
        // The control must not show the key to the form a second time.
        gPreviewedKeyMessage = &msg;
    }
    if (form->Menu() && form->Menu()->IsShortCut(key, shift))
        return true;
    return IsDialogNavigation(msg);
}

bool TApplication::IsDialogNavigation(MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    TWinControl* target = ControlOfWindow(msg.hwnd);
    TForm* form = target ? target->ParentForm() : nullptr;
    if (!form)
        form = dynamic_cast<TForm*>(target);
    if (!form)
        return false;
    TShiftState shift = KeyboardShiftState();
    HWND focus = GetFocus();
    switch (msg.wParam) {
    case VK_TAB: {
        if (shift & (ssCtrl | ssAlt))
            return false;
        if (DialogCode(focus, msg) & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            return false;
        TWinControl* current = ControlOfWindow(focus);
        return form->SelectNext(current, (shift & ssShift) == 0);
    }
    case VK_RETURN: {
        if (DialogCode(focus, msg) & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            return false;
        if (auto* focused = dynamic_cast<TCustomButton*>(ControlOfWindow(focus));
            focused && focused->ParentForm() == form) {
            focused->Click();
            return true;
        }
        if (TCustomButton* b = form->DefaultButton()) {
            b->Click();
            return true;
        }
        return false;
    }
    case VK_ESCAPE: {
        if (DialogCode(focus, msg) & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            return false;
        if (TCustomButton* b = form->CancelButton()) {
            b->Click();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::HandleException(rtl::TObject* sender) noexcept
{
    std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const rtl::EAbort&) {
            return;
        } catch (const std::exception& e) {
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
        // The handler itself failed: nothing more can be reported safely.
    }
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
