// UTF-8 -> UTF-16 at the Win32 boundary, for the controls, dialogs, canvas
// and media player, and the text of a window as UTF-8. The other direction
// is rtl::WideToUtf8.
#pragma once

#include <rtl/Unicode.h>

#include <windows.h>

#include <string>
#include <string_view>

namespace vcl::utf16 {

// Unlike rtl::Utf8ToWide, which refuses text that is not UTF-8, invalid
// sequences become U+FFFD here: a caption or a paint never fails on them.
inline std::wstring Widen(std::string_view text)
{
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The text of a window (WM_GETTEXT), as UTF-8.
inline std::string WindowText(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(n > 0 ? n : 0));
    return rtl::WideToUtf8(buf);
}

}  // namespace vcl::utf16
