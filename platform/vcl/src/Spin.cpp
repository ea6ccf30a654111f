/*
 * A spin edit: a custom control holding an EDIT child and an up-down child, with the number kept
 * in value_. Typed text reaches value_ through TextEdited, the arrows go through Step to SetValue,
 * and SetValue rewrites the text when it no longer reads as the value; each change of value_ fires
 * OnChange unless the control is loading. caption_ holds the text while no window exists and is
 * copied into the edit on creation and back out on destruction. settingText_ marks text the
 * control writes itself, so its change notice is not parsed again.
 */
#include "vcl/Spin.h"

#include "Utf16Text.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <climits>

namespace vcl {

namespace {

// Width in pixels of the arrows at the right edge; the edit takes the rest.
constexpr int kArrowWidth = 16;

// The number at the start of `text` ("-12abc" gives -12); 0 when none.
int ParseValue(const std::string& text)
{
    // Leading blanks and tabs are skipped; empty or all-blank text reads as 0.
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    long long value = 0;
    // from_chars stops at the first non-digit, so "12abc" gives 12; a leading '+' is not accepted
    // and gives 0.
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text[start] == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc())
        return 0;
    // A value that fits long long but not int is clamped too: "3000000000" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomControl(owner)
{
    TabStop = true;
    SetBounds(0, 0, 121, 22);
    caption_.assign(1, '0');
}

int TSpinEdit::Clamp(int value) const noexcept
{
    // Unbounded, the value passes unchanged.
    if (!Bounded())
        return value;
    // A maximum below the minimum collapses the range to the minimum: min 10, max 5 clamps
    // everything to 10.
    return std::clamp(value, minValue_, std::max(minValue_, maxValue_));
}

void TSpinEdit::SetMinValue(int value)
{
    minValue_ = value;
    // Re-applying the value pulls it into the new range and fires OnChange if that moved it.
    SetValue(value_);
}

void TSpinEdit::SetMaxValue(int value)
{
    maxValue_ = value;
    SetValue(value_);
}

void TSpinEdit::SetValue(int value)
{
    value = Clamp(value);
    bool changed = AssignChanged(value_, value);
    // The text may read differently ("007", "") even when the value is the same.
    if (Text() != std::to_string(value_))
        ShowValue();
    if (changed)
        Change();
}

std::string TSpinEdit::Text() const { return edit_ ? utf16::WindowText(edit_) : caption_; }

void TSpinEdit::SetText(std::string_view text)
{
    if (Text() == text)
        return;
    // The text is kept as given; only the value is clamped, in TextEdited.
    caption_ = std::string(text);
    if (edit_) {
        settingText_ = true;
        SetWindowTextW(edit_, utf16::Widen(text).c_str());
        settingText_ = false;
    }
    TextEdited();
}

void TSpinEdit::ShowValue()
{
    caption_ = std::to_string(value_);
    if (edit_) {
        settingText_ = true;
        SetWindowTextW(edit_, utf16::Widen(caption_).c_str());
        settingText_ = false;
    }
}

void TSpinEdit::TextEdited()
{
    // Unparsable text counts as 0 (then clamped), and the text is not rewritten, so typing can go
    // on.
    int value = Clamp(ParseValue(Text()));
    if (AssignChanged(value_, value))
        Change();
}

void TSpinEdit::Step(int delta)
{
    // Summed in long long so a step past either int limit saturates instead of overflowing.
    long long next = static_cast<long long>(value_) + delta;
    SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

void TSpinEdit::Change()
{
    if (!Loading())
        OnChange(this);
}

void TSpinEdit::CreateWindowHandle()
{
    TCustomControl::CreateWindowHandle();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    HWND self = WindowHandle();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", utf16::Widen(caption_).c_str(),
                            WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, self, reinterpret_cast<HMENU>(1),
                            instance, nullptr);
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, 0, 0, 0, 0, self,
                              reinterpret_cast<HMENU>(2), instance, nullptr);
    // The arrows only report steps; the value lives here, so the up-down's
    // own position never reaches a limit.
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
    SendMessageW(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(INT_MIN + 1), INT_MAX);
    SendMessageW(upDown_, UDM_SETPOS32, 0, 0);
    // The edit takes the control's font.
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont().Handle()), FALSE);
    LayoutChildren();
}

void TSpinEdit::DestroyWnd()
{
    // The typed text is saved so a new window shows it again.
    if (edit_)
        caption_ = utf16::WindowText(edit_);
    edit_ = upDown_ = nullptr;  // destroyed with their parent
    TCustomControl::DestroyWnd();
}

void TSpinEdit::FontChanged()
{
    TCustomControl::FontChanged();
    if (edit_)
        SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont().Handle()), TRUE);
}

void TSpinEdit::LayoutChildren()
{
    if (!edit_)
        return;
    int w = ClientWidth(), h = ClientHeight();
    MoveWindow(edit_, 0, 0, std::max(0, w - kArrowWidth), h, TRUE);
    MoveWindow(upDown_, std::max(0, w - kArrowWidth), 0, kArrowWidth, h, TRUE);
}

void TSpinEdit::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_COMMAND:
        if (edit_ && reinterpret_cast<HWND>(message.LParam) == edit_) {
            // Text written by SetText or ShowValue is skipped here, so it is not parsed back into
            // value_.
            if (HIWORD(message.WParam) == EN_CHANGE && !settingText_) {
                caption_ = utf16::WindowText(edit_);
                TextEdited();
            }
            message.Result = 0;
            return;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(message.LParam);
        if (upDown_ && header->hwndFrom == upDown_ && header->code == UDN_DELTAPOS) {
            auto* delta = reinterpret_cast<NMUPDOWN*>(message.LParam);
            // One arrow press moves the value by Increment times the delta the up-down reports.
            Step(delta->iDelta * Increment);
            message.Result = TRUE;  // the up-down keeps its own position
            return;
        }
        break;
    }
    case WM_VSCROLL:
        // The up-down's scroll messages are swallowed, since UDN_DELTAPOS already moved the value.
        if (upDown_ && reinterpret_cast<HWND>(message.LParam) == upDown_) {
            message.Result = 0;
            return;
        }
        break;
    case WM_SETFOCUS:
        // Focus given to the control passes to the edit, where typing goes.
        if (edit_) {
            ::SetFocus(edit_);
            message.Result = 0;
            return;
        }
        break;
    case WM_SIZE:
        // The base handling runs first so ClientWidth and ClientHeight already give the new size.
        TCustomControl::WndProc(message);
        LayoutChildren();
        return;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

}  // namespace vcl
