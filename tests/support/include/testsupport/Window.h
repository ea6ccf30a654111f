// Finding windows, reading them and answering dialogs, in this process or
// another.
//   FindTopLevel, FindWindowWait   a visible top-level window of a process
//   FindChild, WaitForChild        a visible child window by class and text
//   WindowText, WindowClass        what a window shows and what it is
//   WindowTextUtf8                 the same text in UTF-8
//   WindowFont                     the font a control's window was given
//   MessageBoxText                 the message of a system message box
//   FileNameBox                    the name box of a system file dialog
//   PressDialogButton              a click of a dialog's button, posted
//   SelectedTreeText               the selected item of a tree view
//   BrowsingFolder                 where tests make folders for the folder browser
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "testsupport/Wait.h"

namespace testsupport {

// The first visible top-level window of process `pid` with class `className`
// and caption `caption` (either: any when empty); nullptr when there is none.
HWND FindTopLevel(DWORD pid, std::wstring_view className, std::wstring_view caption = {});

// The same, waited for: nullptr when none appears within `limit`.
HWND FindWindowWait(DWORD pid, std::wstring_view className, std::chrono::milliseconds limit = kWaitLimit);
HWND FindWindowWait(DWORD pid, std::wstring_view className, std::wstring_view caption,
                    std::chrono::milliseconds limit = kWaitLimit);

// The first visible window below `parent`, at any depth, with this class (in
// any case) and this text; nullptr when there is none.
HWND FindChild(HWND parent, std::wstring_view className, std::wstring_view text);

// The same, waited for: nullptr when none appears within `limit`.
HWND WaitForChild(HWND parent, std::wstring_view className, std::wstring_view text,
                  std::chrono::milliseconds limit = kWaitLimit);

// The text of a window or control, read with WM_GETTEXT (which also reaches
// the controls of another process); "" when the window does not answer
// within kWaitLimit.
std::wstring WindowText(HWND hwnd);

// WindowText in UTF-8, for comparing with the layer's texts.
std::string WindowTextUtf8(HWND hwnd);

// The font a window was given (WM_GETFONT), as Windows holds it: face name
// in UTF-8, character set and size in points on the screen.
struct TWindowFont {
    std::string face;
    int charset = 0;
    int points = 0;
};
TWindowFont WindowFont(HWND hwnd);

// The name of a window's class ("#32770" for dialogs and message boxes).
std::wstring WindowClass(HWND hwnd);

// The message of a system message box: the text of its static control
// 0xFFFF.
std::wstring MessageBoxText(HWND box);

// The box a user types the file name into, in the system's file dialog
// (explorer style or old style); nullptr when there is none.
HWND FileNameBox(HWND fileDialog);

// Posts the click of button `id` of `dialog` (IDOK, IDCANCEL, IDYES, ...), as
// the dialog's own button sends it; the dialog acts on it in its own time.
void PressDialogButton(HWND dialog, int id);

// The text of the item selected in a tree view (a SysTreeView32) of this
// process; "" when none is selected.
std::wstring SelectedTreeText(HWND tree);

// The folder below which a test makes the folders it opens in the shell's
// folder browser (made when missing): below the user's profile, where no
// other test makes or removes anything while the browser reads it. The
// temporary folder changes all the time while tests run side by side, and
// the shell's tree, read while an entry goes, may then lack the test's own.
std::filesystem::path BrowsingFolder();

}  // namespace testsupport
