/*
 * Standard controls: labels and static text, edits and memos, check boxes and radio buttons, combo
 * and list boxes, group boxes, and TControlItems, the item list of combo and list boxes, which
 * reports each change to its host. The native controls subclass a system window class in
 * CreateParams; TLabel and TGroupBox paint themselves. State lives in fields too, so it survives
 * while no window exists: CreateWindowHandle pushes it into a new window, DestroyWnd saves what
 * only the window knew, and properties that need other creation styles destroy the handle.
 * TNotifyGuard and NotificationsSuppressed keep the control's own updates from coming back as user
 * changes, and Change or Click is skipped while loading.
 */
#include "vcl/StdCtrls.h"

#include "NativeWindow.h"
#include "Utf16Text.h"

#include <rtl/Exception.h>

#include <algorithm>
#include <iterator>

namespace vcl {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Only ASCII letters compare without case; any other byte, such as part of a UTF-8 sequence,
    // must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The size of `text` drawn with `font` and DrawText `flags`; with a
// positive `wrapWidth` lines break at that width.
SIZE MeasureText(const TFont& font, std::string_view text, UINT flags, int wrapWidth)
{
    // Empty text is measured as "Wg" so the height is still one line of the font; the width is
    // then reported as 0.
    std::wstring wide = utf16::Widen(text.empty() ? std::string_view("Wg") : text);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Handle());
    // DT_CALCRECT sets the rectangle's right and bottom; a right edge of 0 lets single-line text
    // take its natural width.
    RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, flags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    SIZE size{r.right - r.left, r.bottom - r.top};
    if (text.empty())
        size.cx = 0;
    return size;
}

UINT AlignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    case taLeftJustify:
        break;
    }
    // Any other alignment also gives DT_LEFT.
    return DT_LEFT;
}

// Colours a native control's background like its own Color and its text
// like its font.
HBRUSH ColorNative(HDC dc, const TControl& control, TBackgroundBrush& brush)
{
    SetBkColor(dc, ColorToRef(control.Color()));
    // A disabled control draws its text in clGrayText.
    SetTextColor(dc, ColorToRef(control.Enabled() ? control.EffectiveFont().Color() : clGrayText));
    return brush.Get(control.Color());
}

}  // namespace

HBRUSH TBackgroundBrush::Get(TColor color)
{
    COLORREF ref = ColorToRef(color);
    // A new brush is made only when the colour changes, so the handle handed out stays the same
    // for one colour.
    if (!brush_ || ref != color_) {
        brush_.Reset(CreateSolidBrush(ref));
        color_ = ref;
    }
    return brush_.Get();
}

// ============================================================ TControlItems

void TControlItems::CheckIndex(int index, bool allowEnd) const
{
    // Insert may use the index one past the end, other access needs an existing item: with 3 items
    // Insert takes 0..3, Strings 0..2.
    int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit)
        throw rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TControlItems::Strings(int index) const
{
    CheckIndex(index, false);
    return items_[static_cast<size_t>(index)];
}

void TControlItems::SetStrings(int index, std::string value)
{
    CheckIndex(index, false);
    items_[static_cast<size_t>(index)] = std::move(value);
    // The host hears of the change after the list holds it, so it can mirror the item into its
    // window.
    host_.ItemChanged(index, items_[static_cast<size_t>(index)]);
}

int TControlItems::Add(std::string value)
{
    Insert(Count(), std::move(value));
    // Add appends, so the new item sits at Count() - 1.
    return Count() - 1;
}

void TControlItems::Insert(int index, std::string value)
{
    CheckIndex(index, true);
    items_.insert(items_.begin() + index, std::move(value));
    host_.ItemInserted(index, items_[static_cast<size_t>(index)]);
}

void TControlItems::Delete(int index)
{
    CheckIndex(index, false);
    items_.erase(items_.begin() + index);
    host_.ItemDeleted(index);
}

void TControlItems::Clear()
{
    items_.clear();
    host_.ItemsCleared();
}

void TControlItems::Assign(const std::vector<std::string>& values)
{
    // The host hears one clear, then one insert per value.
    Clear();
    for (const std::string& v : values)
        Add(v);
}

void TControlItems::AddStrings(const rtl::TStringList& values)
{
    for (const std::string& v : values)
        Add(v);
}

int TControlItems::IndexOf(std::string_view value) const
{
    // Letters match without ASCII case; the first match wins, -1 when none does.
    for (int i = 0; i < Count(); ++i)
        if (EqualNoCase(items_[static_cast<size_t>(i)], value))
            return i;
    return -1;
}

// =================================================================== TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
}

UINT TLabel::TextFlags() const noexcept
{
    // A wrapping label breaks at words, any other stays on one line; with showAccelChar_ off an
    // '&' is drawn as it is.
    UINT flags = AlignmentFlags(alignment_) | DT_EXPANDTABS;
    flags |= wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    if (!showAccelChar_)
        flags |= DT_NOPREFIX;
    return flags;
}

void TLabel::SetText(std::string_view text)
{
    if (caption_ == text)
        return;
    caption_ = std::string(text);
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAutoSize(bool value)
{
    if (AssignChanged(autoSize_, value))
        AdjustBounds();
}

void TLabel::SetWordWrap(bool value)
{
    if (AssignChanged(wordWrap_, value)) {
        AdjustBounds();
        Invalidate();
    }
}

void TLabel::SetTransparent(bool value)
{
    if (AssignChanged(transparent_, value))
        Invalidate();
}

void TLabel::SetShowAccelChar(bool value)
{
    if (AssignChanged(showAccelChar_, value)) {
        AdjustBounds();
        Invalidate();
    }
}

void TLabel::SetAlignment(TAlignment value)
{
    if (AssignChanged(alignment_, value))
        Invalidate();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    TGraphicControl::SetBounds(left, top, width, height);
    // A wrapping label's height follows its width, so each new width measures the text again.
    if (wordWrap_)
        AdjustBounds();
}

void TLabel::FontChanged()
{
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    // adjusting_ stops re-entry while the bounds change; while loading nothing is measured, and
    // Loaded measures once loading ends.
    if (!autoSize_ || adjusting_ || Loading())
        return;
    adjusting_ = true;
    SIZE size = MeasureText(EffectiveFont(), caption_, TextFlags(), wordWrap_ ? Width() : 0);
    // A wrapping label keeps its width and takes the wrapped height; any other takes both from the
    // text.
    TGraphicControl::SetBounds(Left(), Top(), wordWrap_ ? Width() : size.cx, size.cy);
    adjusting_ = false;
}

void TLabel::Paint(TCanvas& canvas)
{
    TRect r = Rect(0, 0, Width(), Height());
    // A transparent label leaves whatever is painted beneath it.
    if (!transparent_) {
        canvas.Brush().SetColor(Color());
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(r);
    }
    canvas.Brush().SetStyle(bsClear);
    if (!Enabled())
        canvas.Font().SetColor(clGrayText);
    canvas.DrawText(r, caption_, TextFlags());
}

// ============================================================== TStaticText

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner)
{
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
}

void TStaticText::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // SS_NOTIFY makes the static window report clicks and double clicks, which arrive in
    // OnCommand.
    CreateSubClass(params, L"STATIC");
    params.Style |= SS_NOTIFY;
    // Alignment is fixed when the window is made, so SetAlignment destroys the handle for a window
    // with the new style.
    params.Style |= alignment_ == taRightJustify ? SS_RIGHT : alignment_ == taCenter ? SS_CENTER : SS_LEFT;
    if (!showAccelChar_)
        params.Style |= SS_NOPREFIX;
}

void TStaticText::SetText(std::string_view text)
{
    if (Text() == text)
        return;
    TWinControl::SetText(text);
    AdjustBounds();
}

void TStaticText::SetAutoSize(bool value)
{
    if (AssignChanged(autoSize_, value))
        AdjustBounds();
}

void TStaticText::SetShowAccelChar(bool value)
{
    if (AssignChanged(showAccelChar_, value)) {
        if (HWND hwnd = WindowHandle()) {
            // SS_NOPREFIX can change on the live window; the repaint shows the change.
            native::SetStyleBits(hwnd, SS_NOPREFIX, !value);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        AdjustBounds();
    }
}

void TStaticText::SetAlignment(TAlignment value)
{
    if (AssignChanged(alignment_, value) && HandleAllocated())
        DestroyHandle();
}

void TStaticText::FontChanged()
{
    TWinControl::FontChanged();
    AdjustBounds();
}

void TStaticText::Loaded()
{
    TWinControl::Loaded();
    AdjustBounds();
}

void TStaticText::AdjustBounds()
{
    if (!autoSize_ || Loading())
        return;
    // Static text is always measured on one line.
    UINT flags = DT_SINGLELINE | DT_EXPANDTABS | (showAccelChar_ ? 0u : static_cast<UINT>(DT_NOPREFIX));
    SIZE size = MeasureText(EffectiveFont(), Text(), flags, 0);
    TWinControl::SetBounds(Left(), Top(), size.cx, size.cy);
}

HBRUSH TStaticText::OnCtlColor(HDC dc) { return ColorNative(dc, *this, background_); }

bool TStaticText::OnCommand(WORD code)
{
    if (code == STN_CLICKED) {
        Click();
        return true;
    }
    if (code == STN_DBLCLK) {
        DblClick();
        return true;
    }
    return false;
}

// ==================================================================== TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

void TEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"EDIT");
    params.Style |= ES_AUTOHSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
    if (readOnly_)
        params.Style |= ES_READONLY;
    if (charCase_ == ecUpperCase)
        params.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase)
        params.Style |= ES_LOWERCASE;
}

void TEdit::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    // A limit of 0 leaves the edit at its largest default length.
    SendMessageW(WindowHandle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    // lastText_ starts as the text just shown, so a notice that leaves it unchanged fires no
    // Change.
    lastText_ = Text();
}

void TEdit::DestroyWnd()
{
    // The text is kept before the window goes away.
    lastText_ = Text();
    TWinControl::DestroyWnd();
}

void TEdit::SetText(std::string_view text)
{
    std::string wanted(text);
    // A lower- or upper-case edit shows (and holds) the text in its case.
    for (char& c : wanted) {
        if (c >= 'a' && c <= 'z' && charCase_ == ecUpperCase)
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z' && charCase_ == ecLowerCase)
            c = static_cast<char>(c - 'A' + 'a');
    }
    // Compared after the case change, so text differing only in case from what a cased edit
    // already shows changes nothing.
    if (Text() == wanted)
        return;
    {
        // The guard keeps the change notice of this write from reaching OnCommand, so Change below
        // fires just once.
        TNotifyGuard quiet(*this);
        TWinControl::SetText(wanted);
    }
    Change();
}

void TEdit::SetReadOnly(bool value)
{
    if (AssignChanged(readOnly_, value) && HandleAllocated())
        SendMessageW(WindowHandle(), EM_SETREADONLY, value ? TRUE : FALSE, 0);
}

void TEdit::SetMaxLength(int value)
{
    // Negative lengths become 0.
    if (AssignChanged(maxLength_, value < 0 ? 0 : value) && HandleAllocated())
        SendMessageW(WindowHandle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TEdit::SetCharCase(TEditCharCase value)
{
    if (!AssignChanged(charCase_, value))
        return;
    if (HWND hwnd = WindowHandle()) {
        // Both case bits are cleared first, since at most one may be set; ecNormal sets neither.
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_UPPERCASE | ES_LOWERCASE);
        if (value == ecUpperCase)
            style |= ES_UPPERCASE;
        if (value == ecLowerCase)
            style |= ES_LOWERCASE;
        SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    }
    // Writing the current text again converts what is shown to the new case.
    std::string current = Text();
    SetText(current);
}

void TEdit::SelectAll() { SetSelection(0, -1); }

void TEdit::SetSelection(int start, int length)
{
    // Without a window nothing happens; a negative length selects to the end, as SelectAll does
    // with (0, -1).
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(start),
                     length < 0 ? -1 : static_cast<LPARAM>(start + length));
}

void TEdit::Change()
{
    // lastText_ is updated even while loading, so later notices compare against it.
    lastText_ = Text();
    if (!Loading())
        OnChange(this);
}

bool TEdit::OnCommand(WORD code)
{
    if (code == EN_CHANGE) {
        // A notice whose text equals lastText_ fires no Change.
        if (!NotificationsSuppressed() && Text() != lastText_)
            Change();
        return true;
    }
    return false;
}

void TEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TWinControl::MouseUp(button, shift, x, y);
    // Click fires only for a left button released inside the control.
    if (button == mbLeft && x >= 0 && y >= 0 && x < Width() && y < Height())
        Click();
}

// ==================================================================== TMemo

TMemo::TMemo(TComponent* owner) : TEdit(owner) { SetBounds(0, 0, 185, 89); }

void TMemo::CreateParams(TCreateParams& params)
{
    TEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    // Without ES_AUTOHSCROLL the multiline edit wraps its lines at its width.
    if (wordWrap_)
        params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        params.Style |= WS_HSCROLL;
}

rtl::TStringList TMemo::Lines() const
{
    rtl::TStringList lines;
    // The lines are split from the current text on each call; changing the returned list does not
    // change the memo.
    lines.SetText(Text());
    return lines;
}

// Lines are joined with CR LF, the line break a multiline edit shows.
void TMemo::SetLines(const rtl::TStringList& lines) { SetText(lines.Join("\r\n")); }

void TMemo::LoadFromFile(std::string_view fileName, rtl::TCodePage codePage)
{
    rtl::TStringList lines;
    lines.LoadFromFile(fileName, codePage);
    SetLines(lines);
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    // Scroll bars and wrapping are creation styles, so the handle is destroyed for a window with
    // the new ones.
    if (AssignChanged(scrollBars_, value) && HandleAllocated())
        DestroyHandle();
}

void TMemo::SetWordWrap(bool value)
{
    if (AssignChanged(wordWrap_, value) && HandleAllocated())
        DestroyHandle();
}

// ================================================================== TButton

TButton::TButton(TComponent* owner) : TCustomButton(owner) {}

// =========================================================== TButtonControl

TButtonControl::TButtonControl(TComponent* owner, int width) : TWinControl(owner)
{
    TabStop = true;
    SetParentColor(true);
    SetBounds(0, 0, width, 17);
}

void TButtonControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"BUTTON");
}

void TButtonControl::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    // The new window shows the state kept in checked_.
    native::ShowCheck(WindowHandle(), checked_);
}

// checked_ holds the state and the window only shows it; answers whether the state changed.
bool TButtonControl::AssignChecked(bool value)
{
    if (!AssignChanged(checked_, value))
        return false;
    if (HWND hwnd = WindowHandle())
        native::ShowCheck(hwnd, value);
    return true;
}

bool TButtonControl::OnCommand(WORD code)
{
    if (code == BN_CLICKED) {
        // While notifications are suppressed a click is still reported as handled but changes
        // nothing.
        if (!NotificationsSuppressed())
            UserClicked();
        return true;
    }
    return false;
}

HBRUSH TButtonControl::OnCtlColor(HDC dc) { return ColorNative(dc, *this, background_); }

// ================================================================ TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner, 97) {}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    // A plain (not automatic) check box: see TButtonControl.
    params.Style |= BS_CHECKBOX;
    // taLeftJustify puts the text to the left of the box.
    if (alignment_ == taLeftJustify)
        params.Style |= BS_LEFTTEXT;
}

void TCheckBox::SetChecked(bool value)
{
    // Setting the state it already has fires no Click.
    if (!AssignChecked(value))
        return;
    if (!Loading())
        Click();
}

void TCheckBox::SetAlignment(TAlignment value)
{
    if (AssignChanged(alignment_, value) && HandleAllocated())
        DestroyHandle();
}

// A plain check box does not toggle itself, so a user click flips the state here.
void TCheckBox::UserClicked() { SetChecked(!checked_); }

// ============================================================= TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner, 113) {}

void TRadioButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::SetChecked(bool value)
{
    if (!AssignChecked(value))
        return;
    // Unchecking fires no Click and leaves the siblings alone.
    if (value) {
        UncheckSiblings();
        if (!Loading())
            Click();
    }
}

// Siblings are the radio buttons with the same parent; their checked_ is cleared directly, so they
// fire no Click.
void TRadioButton::UncheckSiblings()
{
    TWinControl* parent = Parent();
    if (!parent)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
        if (other && other != this && other->checked_) {
            other->checked_ = false;
            if (HWND hwnd = other->WindowHandle())
                native::ShowCheck(hwnd, false);
        }
    }
}

// Clicking a button that is already checked changes nothing and fires no Click.
void TRadioButton::UserClicked() { SetChecked(true); }

// ================================================================ TComboBox

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

void TComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"COMBOBOX");
    params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | (style_ == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    // The window's height includes the open list; the closed box keeps the
    // height of its edit part.
    params.Height += DropDownCount * 16 + 2;
}

void TComboBox::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    HWND hwnd = WindowHandle();
    std::string text = caption_;
    for (const std::string& item : items_)
        SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(utf16::Widen(item).c_str()));
    // The guard keeps the selection and text set below from firing Change.
    TNotifyGuard quiet(*this);
    // A saved index in range selects its item; otherwise a drop-down box gets its last text back
    // and a drop-down list stays unselected.
    if (itemIndex_ >= 0 && itemIndex_ < items_.Count())
        SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    else if (style_ == csDropDown)
        SetWindowTextW(hwnd, utf16::Widen(lastText_).c_str());
}

void TComboBox::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, width, height);
    UpdateDropHeight();
}

void TComboBox::UpdateDropHeight()
{
    HWND hwnd = WindowHandle();
    if (!hwnd)
        return;
    RECT closed;
    GetWindowRect(hwnd, &closed);
    int itemHeight = static_cast<int>(SendMessageW(hwnd, CB_GETITEMHEIGHT, 0, 0));
    if (itemHeight <= 0)
        itemHeight = 16;
    // The closed box plus DropDownCount rows (at least one) and 2 pixels: a 21-pixel box with 8
    // rows of 16 gives 21 + 128 + 2 = 151.
    int full = (closed.bottom - closed.top) + std::max(1, DropDownCount) * itemHeight + 2;
    SetWindowPos(hwnd, nullptr, 0, 0, closed.right - closed.left, full, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::DestroyWnd()
{
    // What only the window knew is saved so a new window can restore it.
    itemIndex_ = ItemIndex();
    lastText_ = Text();
    TWinControl::DestroyWnd();
}

void TComboBox::SetStyle(TComboBoxStyle value)
{
    if (AssignChanged(style_, value) && HandleAllocated())
        DestroyHandle();
}

int TComboBox::ItemIndex() const
{
    // With a window its selection is read; itemIndex_ answers only without one.
    if (HWND hwnd = WindowHandle())
        return static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

std::string TComboBox::Text() const
{
    if (WindowHandle())
        return TWinControl::Text();
    return lastText_;
}

void TComboBox::SetItemIndex(int index)
{
    // Any index out of range becomes -1, no selection.
    if (index < -1 || index >= items_.Count())
        index = -1;
    if (ItemIndex() == index)
        return;
    itemIndex_ = index;
    if (HWND hwnd = WindowHandle()) {
        TNotifyGuard quiet(*this);
        SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    // Selecting an item makes its text the last text; clearing the selection empties it for a
    // drop-down list or without a window, while a drop-down box with a window keeps what is typed.
    if (index >= 0)
        lastText_ = items_[index];
    else if (style_ == csDropDownList || !HandleAllocated())
        lastText_.clear();
    Change();
}

void TComboBox::SetText(std::string_view text)
{
    if (Text() == text)
        return;
    // IndexOf ignores case, so the match is kept only if exact: "abc" does not select "ABC".
    int match = items_.IndexOf(text);
    if (match >= 0 && items_[match] != text)
        match = -1;
    if (style_ == csDropDownList) {
        // Only a listed item can be shown.
        if (match < 0 && !text.empty())
            return;
        // Empty text clears the selection.
        SetItemIndex(match);
        return;
    }
    // A drop-down box takes any text; an exactly matching item is selected as well, otherwise the
    // selection is cleared.
    itemIndex_ = match;
    if (HWND hwnd = WindowHandle()) {
        TNotifyGuard quiet(*this);
        if (match >= 0)
            SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(match), 0);
        else
            SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(hwnd, utf16::Widen(text).c_str());
    }
    lastText_ = std::string(text);
    Change();
}

void TComboBox::Change()
{
    if (!Loading())
        OnChange(this);
}

bool TComboBox::OnCommand(WORD code)
{
    // Notices caused by the control's own updates are still reported as handled.
    if (NotificationsSuppressed())
        return code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == CBN_EDITUPDATE;
    HWND hwnd = WindowHandle();
    switch (code) {
    case CBN_SELCHANGE: {
        // The edit part shows the new item only after this notification.
        int index = static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
        itemIndex_ = index;
        std::string text = index >= 0 && index < items_.Count() ? items_[index] : std::string();
        if (text != lastText_) {
            lastText_ = text;
            Change();
        }
        return true;
    }
    case CBN_EDITCHANGE: {
        std::string text = TWinControl::Text();
        // Typed text leaves no item selected.
        itemIndex_ = -1;
        if (text != lastText_) {
            lastText_ = text;
            Change();
        }
        return true;
    }
    default:
        return false;
    }
}

void TComboBox::ItemInserted(int index, const std::string& text)
{
    // With a window the window moves its own selection; without one the saved index shifts so it
    // still names the same item.
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, CB_INSERTSTRING, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(utf16::Widen(text).c_str()));
    else if (itemIndex_ >= index)
        ++itemIndex_;
}

void TComboBox::ItemDeleted(int index)
{
    // Without a window, deleting the selected item clears the saved index and deleting one before
    // it moves the index up by one.
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    else if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
}

void TComboBox::ItemChanged(int index, const std::string& text)
{
    HWND hwnd = WindowHandle();
    if (!hwnd)
        return;
    TNotifyGuard quiet(*this);
    // Replacing means delete and insert, which loses the selection, so it is put back if this item
    // was selected.
    bool selected = SendMessageW(hwnd, CB_GETCURSEL, 0, 0) == index;
    SendMessageW(hwnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(hwnd, CB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(utf16::Widen(text).c_str()));
    if (selected)
        SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TComboBox::ItemsCleared()
{
    itemIndex_ = -1;
    if (HWND hwnd = WindowHandle()) {
        // Clearing the list keeps the typed text of a drop-down combo box.
        TNotifyGuard quiet(*this);
        // The typed text is read before the reset so a drop-down box can show it again.
        std::string text = TWinControl::Text();
        SendMessageW(hwnd, CB_RESETCONTENT, 0, 0);
        if (style_ == csDropDown)
            SetWindowTextW(hwnd, utf16::Widen(text).c_str());
    }
}

// ================================================================= TListBox

TListBox::TListBox(TComponent* owner) : TWinControl(owner)
{
    TabStop = true;
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

void TListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"LISTBOX");
    // LBS_NOTIFY makes the list report selection changes and double clicks; LBS_NOINTEGRALHEIGHT
    // keeps the set height instead of whole rows.
    params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWindowHandle()
{
    TWinControl::CreateWindowHandle();
    HWND hwnd = WindowHandle();
    for (const std::string& item : items_)
        SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(utf16::Widen(item).c_str()));
    // An itemIndex_ of -1 leaves the new list with no selection.
    SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_.Count())
        index = -1;
    // Setting the index it already has fires no Click.
    if (!AssignChanged(itemIndex_, index))
        return;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (!Loading())
        Click();
}

bool TListBox::OnCommand(WORD code)
{
    if (code == LBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageW(WindowHandle(), LB_GETCURSEL, 0, 0));
        // A user selection updates itemIndex_ and fires Click only when it differs.
        if (!NotificationsSuppressed() && AssignChanged(itemIndex_, index))
            Click();
        return true;
    }
    if (code == LBN_DBLCLK) {
        DblClick();
        return true;
    }
    return false;
}

void TListBox::ItemInserted(int index, const std::string& text)
{
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(utf16::Widen(text).c_str()));
    // itemIndex_ is kept up to date with or without a window: selection 2 and an insert at 1 give
    // 3.
    if (itemIndex_ >= index)
        ++itemIndex_;
}

void TListBox::ItemDeleted(int index)
{
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // Deleting the selected item clears the selection; deleting one before it moves the index up
    // by one.
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
}

void TListBox::ItemChanged(int index, const std::string& text)
{
    HWND hwnd = WindowHandle();
    if (!hwnd)
        return;
    SendMessageW(hwnd, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(utf16::Widen(text).c_str()));
    // The delete and insert lose the selection, so it is set again.
    if (itemIndex_ == index)
        SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::ItemsCleared()
{
    itemIndex_ = -1;
    if (HWND hwnd = WindowHandle())
        SendMessageW(hwnd, LB_RESETCONTENT, 0, 0);
}

// ================================================================ TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::SetText(std::string_view text)
{
    TCustomControl::SetText(text);
    Invalidate();
}

void TGroupBox::Paint(TCanvas& canvas)
{
    std::string caption = Text();
    // "Wg" has both an ascender and a descender, so this is a full line height.
    int textHeight = canvas.TextHeight("Wg");
    // The etched frame starts halfway down the caption so the caption sits on its top edge.
    RECT frame{0, textHeight / 2, Width(), Height()};
    DrawEdge(canvas.Handle(), &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty())
        return;
    TRect textRect = Rect(8, 0, Width() - 8, textHeight);
    TRect measure = textRect;
    // Measuring keeps the background patch to the caption's width, but never past 8 pixels from
    // the right edge.
    canvas.DrawText(measure, caption, DT_SINGLELINE | DT_CALCRECT);
    textRect.Right = std::min(textRect.Right, measure.Right);
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    // The patch in the control's colour hides the frame line behind the caption.
    canvas.FillRect(textRect);
    canvas.Brush().SetStyle(bsClear);
    if (!Enabled())
        canvas.Font().SetColor(clGrayText);
    canvas.DrawText(textRect, caption, DT_SINGLELINE | DT_LEFT);
}

void TGroupBox::AdjustClientRect(RECT& rect)
{
    // A font height may be negative, so its size is taken as the absolute value; children then
    // start below the caption, inside a 1-pixel border.
    int top = EffectiveFont().Height();
    InflateRect(&rect, -1, -1);
    rect.top += top < 0 ? -top : top;
}

}  // namespace vcl
