// Small operations on a native control's live window, shared by the control
// families: style bits switched on or off, a button's check mark.
#pragma once

#include <windows.h>

namespace vcl::native {

// Sets (`on`) or clears the style `bits` of a live window.
inline void SetStyleBits(HWND hwnd, LONG_PTR bits, bool on)
{
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, on ? (style | bits) : (style & ~bits));
}

// Shows or clears the check mark of a check box or radio button window.
inline void ShowCheck(HWND hwnd, bool checked)
{
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace vcl::native
