#include "vcl/Menus.h"

#include "Utf16Text.h"

#include <algorithm>

namespace vcl {

namespace {

// Menu command ids: unique in the program, so any menu can look up its items.
WORD NextCommand()
{
    static WORD next = 0x100;
    if (next == 0xEFFF)
        next = 0x100;
    return next++;
}

std::string KeyName(WORD key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24) {
        std::string name(1, 'F');
        name += std::to_string(key - VK_F1 + 1);
        return name;
    }
    switch (key) {
    case VK_BACK:
        return "BkSp";
    case VK_TAB:
        return "Tab";
    case VK_RETURN:
        return "Enter";
    case VK_ESCAPE:
        return "Esc";
    case VK_SPACE:
        return "Space";
    case VK_PRIOR:
        return "PgUp";
    case VK_NEXT:
        return "PgDn";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_UP:
        return "Up";
    case VK_RIGHT:
        return "Right";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Ins";
    case VK_DELETE:
        return "Del";
    default:
        break;
    }
    return {};
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut)
{
    std::string key = KeyName(static_cast<WORD>(shortCut & 0xFF));
    if (key.empty())
        return {};
    std::string text;
    if (shortCut & scShift)
        text += "Shift+";
    if (shortCut & scCtrl)
        text += "Ctrl+";
    if (shortCut & scAlt)
        text += "Alt+";
    return text + key;
}

// ================================================================ TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {}

TMenuItem::~TMenuItem()
{
    for (TMenuItem* item : items_)
        item->parent_ = nullptr;
    if (parent_)
        parent_->Remove(this);
}

TMenu* TMenuItem::Menu() const noexcept
{
    const TMenuItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item->menu_;
}

void TMenuItem::Changed()
{
    if (TMenu* menu = Menu())
        menu->Rebuild();
}

void TMenuItem::SetCaption(std::string_view caption)
{
    caption_ = std::string(caption);
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value)
{
    if (AssignChanged(shortCut_, value))
        Changed();
}

void TMenuItem::SetEnabled(bool value)
{
    if (AssignChanged(enabled_, value))
        Changed();
}

void TMenuItem::SetChecked(bool value)
{
    if (AssignChanged(checked_, value))
        Changed();
}

void TMenuItem::SetVisible(bool value)
{
    if (AssignChanged(visible_, value))
        Changed();
}

void TMenuItem::Add(TMenuItem* item)
{
    if (item->parent_)
        item->parent_->Remove(item);
    item->parent_ = this;
    items_.push_back(item);
    Changed();
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
    Changed();
}

void TMenuItem::Click()
{
    if (enabled_)
        OnClick(this);
}

// ==================================================================== TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(new TMenuItem(this)) { root_->menu_ = this; }

TMenu::~TMenu()
{
    // The root goes with the components this menu owns; the menu must not be
    // rebuilt while it does.
    root_->menu_ = nullptr;
    DestroyComponents();
}

TMenuItem* TMenu::FindShortCut(TShortCut shortCut) const
{
    if (shortCut == scNone)
        return nullptr;
    auto search = [&](auto& self, const TMenuItem& item) -> TMenuItem* {
        for (int i = 0; i < item.Count(); ++i) {
            TMenuItem* child = item.Items(i);
            if (!child->Visible() || !child->Enabled())
                continue;
            if (child->ShortCut() == shortCut)
                return child;
            if (TMenuItem* found = self(self, *child))
                return found;
        }
        return nullptr;
    };
    return search(search, *root_);
}

TMenuItem* TMenu::FindCommand(WORD id) const
{
    auto search = [&](auto& self, const TMenuItem& item) -> TMenuItem* {
        for (int i = 0; i < item.Count(); ++i) {
            TMenuItem* child = item.Items(i);
            if (child->Command() == id)
                return child;
            if (TMenuItem* found = self(self, *child))
                return found;
        }
        return nullptr;
    };
    return search(search, *root_);
}

void TMenu::Fill(HMENU menu, const TMenuItem& item) const
{
    for (int i = 0; i < item.Count(); ++i) {
        const TMenuItem& child = *item.Items(i);
        if (!child.Visible())
            continue;
        if (child.IsLine()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string caption = child.Caption();
        // The menu bar shows no key names; its drop-down items do.
        std::string keys = &item == root_ ? std::string() : ShortCutToText(child.ShortCut());
        if (!keys.empty())
            caption += "\t" + keys;
        std::wstring text = utf16::Widen(caption);
        UINT flags = MF_STRING | (child.Enabled() ? MF_ENABLED : MF_GRAYED) | (child.Checked() ? MF_CHECKED : 0u);
        if (child.Count() > 0) {
            HMENU sub = CreatePopupMenu();
            Fill(sub, child);
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else {
            AppendMenuW(menu, flags, child.Command(), text.c_str());
        }
    }
}

// ================================================================ TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu()
{
    // A menu bar still attached to a window is destroyed with the window.
    if (menu_ && !(window_ && IsWindow(window_) && GetMenu(window_) == menu_))
        DestroyMenu(menu_);
}

HMENU TMainMenu::MenuHandle()
{
    if (!menu_) {
        menu_ = CreateMenu();
        Fill(menu_, *root_);
    }
    if (auto* form = dynamic_cast<TWinControl*>(Owner()))
        window_ = form->WindowHandle();
    return menu_;
}

void TMainMenu::Rebuild()
{
    if (!menu_)
        return;
    // Refill the same menu bar, so the window keeps it.
    while (GetMenuItemCount(menu_) > 0)
        DeleteMenu(menu_, 0, MF_BYPOSITION);
    Fill(menu_, *root_);
    HWND window = window_;
    if (!window)
        if (auto* form = dynamic_cast<TWinControl*>(Owner()))
            window = form->WindowHandle();
    if (window && GetMenu(window) == menu_)
        DrawMenuBar(window);
}

bool TMainMenu::DispatchMenuCommand(WORD id)
{
    TMenuItem* item = FindCommand(id);
    if (!item)
        return false;
    item->Click();
    return true;
}

bool TMainMenu::IsShortCut(WORD key, TShiftState shift)
{
    TMenuItem* item = FindShortCut(ShortCut(key, shift));
    if (!item)
        return false;
    item->Click();
    return true;
}

}  // namespace vcl
