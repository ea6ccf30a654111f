/*
 * Attaches Win32 tooltip tools to controls so that each control's Hint text appears when the mouse
 * rests on it. One tooltip window is created per top-level window, and its handle is stored as a
 * window property on that top-level window so it can be found again. A windowed control becomes a
 * tool identified by its own handle. Any other control becomes a tool inside its parent's window,
 * identified by the control's address. RegisterHint adds, updates or removes one control's tool
 * according to ShowHint and Hint, and UpdateHints applies it to a whole control tree.
 */
#include "vcl/Hints.h"

#include "Utf16Text.h"

#include <commctrl.h>

namespace vcl {

namespace {

// Property name under which the tooltip handle is kept on the top-level window.
constexpr wchar_t kHintProperty[] = L"LumoraHintWindow";

// The top-level window whose tooltip serves `hwnd`.
HWND HintRoot(HWND hwnd) { return hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr; }

// The window a control's tool belongs to, and the tool's id.
bool ToolOf(TControl& control, HWND& window, UINT_PTR& id, bool& isWindow)
{
    // A windowed control's tool id is its own handle, which the tooltip reads as a window because
    // of TTF_IDISHWND.
    if (auto* win = dynamic_cast<TWinControl*>(&control)) {
        window = win->WindowHandle();
        id = reinterpret_cast<UINT_PTR>(window);
        isWindow = true;
    } else {
        // A control without a window of its own is keyed by its address, so two such controls in
        // the same parent stay distinct tools.
        TWinControl* parent = control.Parent();
        window = parent ? parent->WindowHandle() : nullptr;
        id = reinterpret_cast<UINT_PTR>(&control);
        isWindow = false;
    }
    // False when there is no window to attach to, for instance a non-windowed control with no
    // parent; callers then do nothing.
    return window != nullptr;
}

}  // namespace

HWND HintWindowOf(TControl& control)
{
    HWND window = nullptr;
    UINT_PTR id = 0;
    bool isWindow = false;
    if (!ToolOf(control, window, id, isWindow))
        return nullptr;
    return static_cast<HWND>(GetPropW(HintRoot(window), kHintProperty));
}

void RegisterHint(TControl& control)
{
    HWND window = nullptr;
    UINT_PTR id = 0;
    bool isWindow = false;
    if (!ToolOf(control, window, id, isWindow))
        return;
    HWND root = HintRoot(window);
    auto tip = static_cast<HWND>(GetPropW(root, kHintProperty));
    bool wanted = control.ShowHint && !control.Hint().empty();
    // No tooltip exists yet and none is needed, so nothing is created just to remove a tool.
    if (!tip) {
        if (!wanted)
            return;
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        // Owned by the top-level window, which destroys it with itself.
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        if (!tip)
            return;
        SetPropW(root, kHintProperty, tip);
    }
    std::wstring text = utf16::Widen(control.Hint());
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // For a windowed tool, the parent window is the one that owns the tool.
    info.hwnd = isWindow ? GetParent(window) : window;
    info.uId = id;
    // TTF_SUBCLASS lets the tooltip watch the mouse messages itself, so no message relaying is
    // needed.
    info.uFlags = TTF_SUBCLASS | (isWindow ? TTF_IDISHWND : 0u);
    if (!isWindow)
        info.rect = control.BoundsRect();
    // The query copies the tool's text: give it room of its own.
    TTTOOLINFOW query = info;
    wchar_t existing[1024] = {};
    query.lpszText = existing;
    // TTM_GETTOOLINFOW finds a tool by its hwnd and uId pair and returns nonzero only if that tool
    // is registered.
    bool exists = SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&query)) != 0;
    info.lpszText = text.data();
    if (!wanted) {
        if (exists)
            SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    if (!exists) {
        SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    // An existing tool gets the new text. A non-windowed tool also gets its rectangle again,
    // because the control may have moved inside its parent.
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    if (!isWindow)
        SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

void UpdateHints(TWinControl& root)
{
    // The root is registered first, and then windowed children are walked recursively.
    RegisterHint(root);
    for (int i = 0; i < root.ControlCount(); ++i) {
        TControl* child = root.Controls(i);
        if (auto* win = dynamic_cast<TWinControl*>(child))
            UpdateHints(*win);
        else
            RegisterHint(*child);
    }
}

}  // namespace vcl
