// The standard controls.
//   TControlItems   the item list of a list box, combo box or radio group
//   TLabel          windowless text ("&&" shows one "&", "&x" underlines x)
//   TStaticText     text in a native STATIC window
//   TEdit           one-line text entry
//   TMemo           multi-line text
//   TButton         push button
//   TButtonControl  what the check box and the radio button share
//   TCheckBox       check box (Checked, OnClick)
//   TRadioButton    radio button; checking one unchecks its siblings
//   TComboBox       drop-down list with or without an edit part
//   TListBox        list of strings with one selected item
//   TGroupBox       a captioned frame around other controls
//
// Events follow one rule for every control: a user action raises the event
// as usual, and setting a value from code (Checked, Text, ItemIndex, ...)
// raises the same event exactly when the value changes, never otherwise.
// Values given while the control is loading (a form being built) are its
// starting values and raise nothing.
#pragma once

#include <vcl/Controls.h>

#include <rtl/StringList.h>

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A solid brush in a control's background colour for WM_CTLCOLOR*, made again
// only when the colour changes.
class TBackgroundBrush {
public:
    HBRUSH Get(TColor color);

private:
    BrushHandle brush_;
    COLORREF color_ = CLR_INVALID;
};

// ---------------------------------------------------------------------------
// The strings of a list control. The list lives in the control object, so it
// survives the window being made again; the window is kept in step.
class TControlItems {
public:
    // What the owning control does with a change (fills its window).
    class Host {
    public:
        virtual ~Host() = default;
        virtual void ItemInserted(int index, const std::string& text) = 0;
        virtual void ItemDeleted(int index) = 0;
        virtual void ItemsCleared() = 0;
        // The text of item `index` was replaced (the selection stays).
        virtual void ItemChanged(int index, const std::string& text) = 0;
    };

    explicit TControlItems(Host& host) : host_(host) {}
    TControlItems(const TControlItems&) = delete;
    TControlItems& operator=(const TControlItems&) = delete;

    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Index out of range throws rtl::EStringListError.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetStrings(int index, std::string value);

    int Add(std::string value);
    void Insert(int index, std::string value);
    void Delete(int index);
    void Clear();
    // Replaces the whole list.
    void Assign(const std::vector<std::string>& values);
    void AddStrings(const rtl::TStringList& values);
    // Case-insensitive (ASCII) search; -1 when absent.
    int IndexOf(std::string_view value) const;

    std::vector<std::string>::const_iterator begin() const noexcept { return items_.begin(); }
    std::vector<std::string>::const_iterator end() const noexcept { return items_.end(); }

private:
    void CheckIndex(int index, bool allowEnd) const;

    Host& host_;
    std::vector<std::string> items_;
};

// ---------------------------------------------------------------------------
// TLabel: text painted by the parent. Without ShowAccelChar the text shows
// exactly as it stands. AutoSize (on by default) fits the bounds to the text;
// with WordWrap the width stays and the height follows. A Transparent label
// leaves the parent's background visible behind the text.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    void SetText(std::string_view text) override;

    bool AutoSize() const noexcept { return autoSize_; }
    void SetAutoSize(bool value);
    bool WordWrap() const noexcept { return wordWrap_; }
    void SetWordWrap(bool value);
    bool Transparent() const noexcept { return transparent_; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const noexcept { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment value);

    void SetBounds(int left, int top, int width, int height) override;

    // The DrawText flags the label paints with (for measuring by others).
    UINT TextFlags() const noexcept;

protected:
    void Paint(TCanvas& canvas) override;
    void FontChanged() override;
    void Loaded() override;

private:
    void AdjustBounds();

    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TAlignment alignment_ = taLeftJustify;
    bool adjusting_ = false;
};

// ---------------------------------------------------------------------------
// TStaticText: text in its own native window (it can take a hint and sits
// above windowless controls). AutoSize fits it to one line of text.
class TStaticText : public TWinControl {
public:
    explicit TStaticText(TComponent* owner);

    void SetText(std::string_view text) override;
    bool AutoSize() const noexcept { return autoSize_; }
    void SetAutoSize(bool value);
    bool ShowAccelChar() const noexcept { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    void CreateParams(TCreateParams& params) override;
    void FontChanged() override;
    void Loaded() override;
    HBRUSH OnCtlColor(HDC dc) override;
    bool OnCommand(WORD code) override;

private:
    void AdjustBounds();

    bool autoSize_ = true;
    bool showAccelChar_ = true;
    TAlignment alignment_ = taLeftJustify;
    TBackgroundBrush background_;
};

// ---------------------------------------------------------------------------
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// TEdit: one line of text. OnChange follows every change of Text, typed or
// set; OnClick runs when the user clicks into the edit.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    void SetText(std::string_view text) override;

    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool value);
    // 0: no limit.
    int MaxLength() const noexcept { return maxLength_; }
    void SetMaxLength(int value);
    TEditCharCase CharCase() const noexcept { return charCase_; }
    void SetCharCase(TEditCharCase value);

    void SelectAll();
    void SetSelection(int start, int length);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    void DestroyWnd() override;
    bool OnCommand(WORD code) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void Change();

    bool readOnly_ = false;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    std::string lastText_;  // the text the last OnChange reported
};

// ---------------------------------------------------------------------------
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// TMemo: several lines of text. Lines are kept as CRLF-separated text.
class TMemo : public TEdit {
public:
    explicit TMemo(TComponent* owner);

    // The lines (a final line break adds no empty line).
    rtl::TStringList Lines() const;
    void SetLines(const rtl::TStringList& lines);
    // Reads a text file (bytes kept as they are: UTF-8 text shows as such).
    void LoadFromFile(std::string_view fileName, rtl::TCodePage codePage);

    TScrollStyle ScrollBars() const noexcept { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const noexcept { return wordWrap_; }
    void SetWordWrap(bool value);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
};

// ---------------------------------------------------------------------------
// TButton: the plain push button (Default, Cancel, ModalResult: TCustomButton).
class TButton : public TCustomButton {
public:
    explicit TButton(TComponent* owner);
};

// ---------------------------------------------------------------------------
// TButtonControl: a native BUTTON window with a check mark that shows
// Checked, drawn on its parent's background. The window is never automatic:
// a click is handed to UserClicked, so the control decides the state and a
// click and a change from code take the same path.
class TButtonControl : public TWinControl {
public:
    bool Checked() const noexcept { return checked_; }

protected:
    TButtonControl(TComponent* owner, int width);

    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    bool OnCommand(WORD code) override;
    HBRUSH OnCtlColor(HDC dc) override;

    // Stores `value` and shows it; false when it was already the state.
    bool AssignChecked(bool value);
    // The user clicked the window.
    virtual void UserClicked() = 0;

    bool checked_ = false;

private:
    TBackgroundBrush background_;
};

// ---------------------------------------------------------------------------
// TCheckBox: OnClick runs when Checked changes, by the user or by code.
class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* owner);

    void SetChecked(bool value);
    TAlignment Alignment() const noexcept { return alignment_; }
    // taLeftJustify puts the text left of the box.
    void SetAlignment(TAlignment value);

protected:
    void CreateParams(TCreateParams& params) override;
    void UserClicked() override;

private:
    TAlignment alignment_ = taRightJustify;
};

// ---------------------------------------------------------------------------
// TRadioButton: checking one unchecks the radio buttons beside it (same
// parent). OnClick runs for the button that becomes checked.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* owner);

    void SetChecked(bool value);

protected:
    void CreateParams(TCreateParams& params) override;
    void UserClicked() override;

private:
    void UncheckSiblings();
};

// ---------------------------------------------------------------------------
enum TComboBoxStyle { csDropDown, csDropDownList };

// TComboBox: OnChange runs when the text changes: typed, picked from the
// list, or set by code (Text or ItemIndex).
class TComboBox : public TWinControl, private TControlItems::Host {
public:
    explicit TComboBox(TComponent* owner);

    TControlItems& Items() noexcept { return items_; }
    const TControlItems& Items() const noexcept { return items_; }

    TComboBoxStyle Style() const noexcept { return style_; }
    void SetStyle(TComboBoxStyle value);
    // -1: no item selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    std::string Text() const override;
    void SetText(std::string_view text) override;
    // Rows shown by the open list.
    int DropDownCount = 8;

    // The height is the closed box's; the open list hangs below it.
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    void DestroyWnd() override;
    bool OnCommand(WORD code) override;
    virtual void Change();

private:
    void ItemInserted(int index, const std::string& text) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;
    void ItemChanged(int index, const std::string& text) override;
    // Gives the window room for the open list (the system combo box takes
    // the list's height from its window's height).
    void UpdateDropHeight();

    TControlItems items_{*this};
    TComboBoxStyle style_ = csDropDown;
    int itemIndex_ = -1;    // kept while there is no window
    std::string lastText_;  // the text the last OnChange reported
};

// ---------------------------------------------------------------------------
// TListBox: OnClick runs when the selected item changes, by the user or by
// code; OnDblClick when the user double-clicks an item.
class TListBox : public TWinControl, private TControlItems::Host {
public:
    explicit TListBox(TComponent* owner);

    TControlItems& Items() noexcept { return items_; }
    const TControlItems& Items() const noexcept { return items_; }

    // -1: no item selected.
    int ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int index);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle() override;
    bool OnCommand(WORD code) override;

    void ItemInserted(int index, const std::string& text) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;
    void ItemChanged(int index, const std::string& text) override;

private:
    TControlItems items_{*this};
    int itemIndex_ = -1;
};

// ---------------------------------------------------------------------------
// TGroupBox: an etched frame with the caption in its top edge; hosts children.
class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);

    void SetText(std::string_view text) override;

protected:
    void Paint(TCanvas& canvas) override;
    void AdjustClientRect(RECT& rect) override;
};

}  // namespace vcl
