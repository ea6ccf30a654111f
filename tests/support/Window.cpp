/*
 * Finds, reads and drives Win32 windows for UI tests. Each search packs its criteria and a result
 * slot into a struct passed through the enumeration's LPARAM, and its callback records the first
 * match and stops the enumeration. The Wait variants repeat a search through WaitUntil until it
 * finds a window or the limit runs out. Text reads go through WindowText, whose timed messages
 * give empty text rather than a hang when a window does not answer.
 */
#include "testsupport/Window.h"

#include <commctrl.h>

#include <vector>

namespace testsupport {

namespace {

struct TopLevelSearch {
    DWORD pid;
    std::wstring_view className;
    std::wstring_view caption;
    HWND found;
};

// Returning TRUE lets EnumWindows go on; FALSE stops it at the first visible window of the process
// that passes both filters, where an empty filter matches any window.
BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || !IsWindowVisible(hwnd))
        return TRUE;
    if (!search->className.empty() && WindowClass(hwnd) != search->className)
        return TRUE;
    if (!search->caption.empty() && WindowText(hwnd) != search->caption)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

struct ChildSearch {
    std::wstring_view className;
    std::wstring_view text;
    HWND found;
};

// The class name is compared ignoring case and the text exactly; unlike the top-level search, both
// must be given, since an empty text matches only a window with no text.
BOOL CALLBACK MatchChild(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (!IsWindowVisible(hwnd) || _wcsicmp(WindowClass(hwnd).c_str(), std::wstring(search->className).c_str()) != 0)
        return TRUE;
    if (WindowText(hwnd) != search->text)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

HWND FindTopLevel(DWORD pid, std::wstring_view className, std::wstring_view caption)
{
    TopLevelSearch search{pid, className, caption, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindWindowWait(DWORD pid, std::wstring_view className, std::chrono::milliseconds limit)
{
    return FindWindowWait(pid, className, {}, limit);
}

HWND FindWindowWait(DWORD pid, std::wstring_view className, std::wstring_view caption, std::chrono::milliseconds limit)
{
    HWND found = nullptr;
    // The assignment inside the predicate keeps the last search's result, so `found` is the
    // window, or null if none appeared before the limit.
    WaitUntil([&] { return (found = FindTopLevel(pid, className, caption)) != nullptr; }, limit);
    return found;
}

HWND FindChild(HWND parent, std::wstring_view className, std::wstring_view text)
{
    ChildSearch search{className, text, nullptr};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForChild(HWND parent, std::wstring_view className, std::wstring_view text, std::chrono::milliseconds limit)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindChild(parent, className, text)) != nullptr; }, limit);
    return found;
}

std::wstring WindowText(HWND hwnd)
{
    // A program busy starting up may take seconds to answer; one that never
    // answers must not hang the test, so the wait has the tests' one limit.
    const auto answerLimit = static_cast<UINT>(kWaitLimit.count());
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, answerLimit, &length))
        return {};
    // One extra element holds the terminator that WM_GETTEXT writes and counts in its buffer size;
    // returning `buffer.data()` ends the string at the first null.
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL,
                             answerLimit, &ignored))
        return {};
    return buffer.data();
}

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call, with no output buffer, only measures. An explicit input length means the
    // output carries no terminator, so `size` is exactly the string's length.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

std::string WindowTextUtf8(HWND hwnd) { return Utf8(WindowText(hwnd)); }

TWindowFont WindowFont(HWND hwnd)
{
    LOGFONTW font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof font, &font);
    HDC screen = GetDC(nullptr);
    const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // lfHeight may be negative or positive, so its magnitude is taken and converted from pixels to
    // points: 16 pixels at 96 pixels per inch gives MulDiv(16, 72, 96) = 12.
    return {Utf8(font.lfFaceName), font.lfCharSet, MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, ppi)};
}

std::wstring WindowClass(HWND hwnd)
{
    wchar_t name[256] = {};
    const int length = GetClassNameW(hwnd, name, 256);
    // GetClassNameW returns 0 on failure, which gives an empty name.
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

HWND FileNameBox(HWND fileDialog)
{
    // The explorer-style dialog has a combo box (cmb13), the old style a plain
    // edit (edt1).
    if (HWND box = GetDlgItem(fileDialog, 0x47c))
        return box;
    return GetDlgItem(fileDialog, 0x480);
}

void PressDialogButton(HWND dialog, int id)
{
    // The message is posted rather than sent, so the call returns before the dialog handles the
    // click and cannot be held up by whatever the click opens.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring SelectedTreeText(HWND tree)
{
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item)
        return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    // Item text longer than MAX_PATH is cut to fit; a failed query gives empty text.
    return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) ? text : L"";
}

std::filesystem::path BrowsingFolder()
{
    wchar_t profile[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    const std::filesystem::path folder =
        std::filesystem::path(length > 0 && length < MAX_PATH ? profile : L"C:\\") / L"Lumora browsing tests";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace testsupport
