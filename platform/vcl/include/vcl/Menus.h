// Menus.
//   TShortCut, ShortCut, ShortCutToText   key combinations (scShift|scCtrl|scAlt + key)
//   TMenuItem    one item: caption ("-" is a separator), shortcut, enabled,
//                checked, visible, OnClick, sub-items
//   TMainMenu    a form's menu bar (SetMenu on the form)
#pragma once

#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A key with its modifiers: the virtual-key code in the low byte and the
// modifiers in the high bits (Ctrl+F is 0x4046, 16454).
using TShortCut = std::uint16_t;
enum : TShortCut { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };

constexpr TShortCut ShortCut(WORD key, TShiftState shift)
{
    TShortCut result = static_cast<TShortCut>(key & 0xFF);
    if (shift & ssShift)
        result |= scShift;
    if (shift & ssCtrl)
        result |= scCtrl;
    if (shift & ssAlt)
        result |= scAlt;
    return result;
}

// "Ctrl+F", "Shift+Del", "F5"; "" for scNone.
std::string ShortCutToText(TShortCut shortCut);

class TMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // --- attributes
    void SetCaption(std::string_view caption);
    const std::string& Caption() const noexcept { return caption_; }
    TShortCut ShortCut() const noexcept { return shortCut_; }
    void SetShortCut(TShortCut value);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool value);
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool value);
    bool IsLine() const noexcept { return caption_ == "-"; }

    // --- sub-items (not owned: items belong to their component owner)
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem* Parent() const noexcept { return parent_; }

    // The command id the item carries in WM_COMMAND.
    WORD Command() const noexcept { return command_; }

    TNotifyEvent OnClick;
    // Raises OnClick (a disabled item does nothing).
    virtual void Click();

private:
    friend class TMenu;
    void Changed();
    TMenu* Menu() const noexcept;

    std::string caption_;
    TShortCut shortCut_ = scNone;
    bool enabled_ = true;
    bool checked_ = false;
    bool visible_ = true;
    WORD command_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item
    std::vector<TMenuItem*> items_;
};

// Base of the menus: the root item and the Win32 menu made from it.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    // The top-level items are the root's sub-items.
    TMenuItem& Items() noexcept { return *root_; }
    // The enabled, visible item with this shortcut, or nullptr.
    TMenuItem* FindShortCut(TShortCut shortCut) const;
    // The item with this command id, or nullptr.
    TMenuItem* FindCommand(WORD id) const;

protected:
    friend class TMenuItem;
    // Builds the Win32 menu again after a change (when it exists).
    virtual void Rebuild() = 0;
    void Fill(HMENU menu, const TMenuItem& item) const;

    TMenuItem* root_;
};

// The menu bar of a form: form->SetMenu(mainMenu).
class TMainMenu : public TMenu, public TFormMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    HMENU MenuHandle() override;
    bool DispatchMenuCommand(WORD id) override;
    bool IsShortCut(WORD key, TShiftState shift) override;

    // The window whose menu bar this is (set when the form takes the menu).
    HWND WindowHandle() const noexcept { return window_; }

protected:
    void Rebuild() override;

private:
    HMENU menu_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace vcl
