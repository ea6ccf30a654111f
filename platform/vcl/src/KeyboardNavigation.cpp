// Keyboard and dialog navigation, all in one place:
//   - the message loop gives a key to the form first (KeyPreview, menu
//     shortcuts, then navigation) and only then to the focused window
//   - a key sent straight to a control is shown to its form's KeyPreview by
//     the control itself, once (TWinControl::HandleKey)
//   - Tab and Shift+Tab move the focus in tab order (SelectNext)
//   - Enter clicks the focused button or else the Default button, Esc the
//     Cancel button (also when the system's dialog manager sends IDOK/IDCANCEL)
//   - Alt with an underlined letter clicks that button or focuses that control
// A control that asks for a key through WM_GETDLGCODE (a multi-line edit
// wants Enter and Tab) keeps it.
#include <vcl/Application.h>
#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <rtl/ScopeExit.h>
#include <rtl/Unicode.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Utf16Text.h"

namespace vcl {

namespace {

// A key message that the loop has shown to its form's KeyPreview, while the
// loop dispatches it: the control does not show it to the form again.
struct PreviewedKey {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
};
thread_local const PreviewedKey* tPreviewedKey = nullptr;

// The object of `hwnd`, or of the nearest parent window that has one.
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

// The control whose caption has `ch` as its accelerator ("&S" in "&Save"),
// case-insensitive; "&&" is a plain ampersand.
TWinControl* FindAccelerator(TWinControl& root, wchar_t ch)
{
    for (int i = 0; i < root.ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(root.Controls(i));
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        std::wstring caption = utf16::Widen(w->Caption());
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

}  // namespace

// ===========================================================================
// The message loop's part

void TApplication::DispatchWithKeyboard(MSG& msg)
{
    bool handled = false;
    bool previewed = false;
    try {
        handled = IsKeyMessage(msg, previewed);
    } catch (...) {
        handled = true;
        HandleException(this);
    }
    if (handled)
        return;
    const PreviewedKey key{msg.hwnd, msg.message, msg.wParam};
    const PreviewedKey* outer = std::exchange(tPreviewedKey, previewed ? &key : nullptr);
    rtl::ScopeExit restore([outer]() noexcept { tPreviewedKey = outer; });
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Keyboard handling that belongs to the form rather than to the focused
// control: KeyPreview, menu shortcuts, Tab, Enter, Esc and accelerators.
// `previewed` tells that the form's KeyPreview has seen the key already.
bool TApplication::IsKeyMessage(MSG& msg, bool& previewed)
{
    previewed = false;
    if (msg.message == WM_SYSCHAR) {
        // Alt with a letter: the control whose caption underlines it.
        TWinControl* target = ControlOfWindow(msg.hwnd);
        TForm* form = target ? target->ParentForm() : nullptr;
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
    TForm* form = target ? target->ParentForm() : nullptr;
    if (!form)
        return false;
    WORD key = static_cast<WORD>(msg.wParam);
    TShiftState shift = KeyboardShiftState();
    if (form->KeyPreview && target != form && msg.hwnd == target->WindowHandle()) {
        static_cast<TWinControl*>(form)->KeyDown(key, shift);
        if (key == 0)
            return true;
        msg.wParam = key;
        previewed = true;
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

// ===========================================================================
// The focused control's part

bool TWinControl::HandleKey(TMessage& m)
{
    TForm* form = ParentForm();
    bool previewed = tPreviewedKey && tPreviewedKey->hwnd == hwnd_ && tPreviewedKey->message == m.Msg &&
                     tPreviewedKey->wParam == m.WParam;
    bool preview = form && form != this && form->KeyPreview && !previewed;
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool downKey = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
        WORD key = static_cast<WORD>(m.WParam);
        TShiftState shift = KeyboardShiftState();
        if (preview) {
            TWinControl* previewer = form;
            if (downKey)
                previewer->KeyDown(key, shift);
            else
                previewer->KeyUp(key, shift);
        }
        if (key != 0) {
            if (downKey)
                KeyDown(key, shift);
            else
                KeyUp(key, shift);
        }
        if (key == 0) {
            m.Result = 0;
            return true;
        }
        m.WParam = key;
        return false;
    }
    case WM_CHAR: {
        wchar_t ch = static_cast<wchar_t>(m.WParam);
        if (preview)
            static_cast<TWinControl*>(form)->KeyPress(ch);
        if (ch != 0)
            KeyPress(ch);
        if (ch == 0) {
            m.Result = 0;
            return true;
        }
        m.WParam = ch;
        return false;
    }
    default:
        return false;
    }
}

// ===========================================================================
// Tab order

void TWinControl::CollectTabStops(std::vector<TWinControl*>& out)
{
    for (TWinControl* w : tabList_) {
        if (!w->Visible() || !w->Enabled() || !w->hwnd_)
            continue;
        if (w->TabStop)
            out.push_back(w);
        w->CollectTabStops(out);
    }
}

bool TWinControl::SelectNext(TWinControl* current, bool forward)
{
    std::vector<TWinControl*> stops;
    CollectTabStops(stops);
    if (stops.empty())
        return false;
    auto it = std::find(stops.begin(), stops.end(), current);
    size_t next;
    if (it == stops.end())
        next = forward ? 0 : stops.size() - 1;
    else if (forward)
        next = (static_cast<size_t>(it - stops.begin()) + 1) % stops.size();
    else
        next = (static_cast<size_t>(it - stops.begin()) + stops.size() - 1) % stops.size();
    stops[next]->SetFocus();
    return true;
}

// ===========================================================================
// Default and Cancel buttons

TCustomButton* TForm::FindButton(bool wantDefault) const noexcept
{
    std::vector<const TWinControl*> pending{this};
    while (!pending.empty()) {
        const TWinControl* w = pending.back();
        pending.pop_back();
        for (int i = w->ControlCount() - 1; i >= 0; --i) {
            TControl* c = w->Controls(i);
            if (!c->Visible() || !c->Enabled())
                continue;
            if (auto* b = dynamic_cast<TCustomButton*>(c)) {
                if (wantDefault ? b->Default() : b->Cancel)
                    return b;
            } else if (auto* child = dynamic_cast<TWinControl*>(c)) {
                pending.push_back(child);
            }
        }
    }
    return nullptr;
}

TCustomButton* TForm::DefaultButton() const noexcept { return FindButton(true); }
TCustomButton* TForm::CancelButton() const noexcept { return FindButton(false); }

bool TForm::HandleDialogCommand(WORD id)
{
    TCustomButton* button = nullptr;
    if (id == IDOK)
        button = DefaultButton();
    else if (id == IDCANCEL)
        button = CancelButton();
    if (!button)
        return false;
    button->Click();
    return true;
}

}  // namespace vcl
