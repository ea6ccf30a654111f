// Driving the real maker's windows from a test, as a person would: texts
// typed, points clicked, the system's file dialog answered, message boxes
// read through Win32 and checked on the X display.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace makertest {

// How long a Create of a small show may take on a loaded machine.
inline constexpr std::chrono::seconds kBuildLimit{120};

// The whole content of a file ("" when missing), and a file written with `bytes`.
std::string Bytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The security identifier of this test's user as text ("S-1-5-21-..."):
// the name of the user's own folder below the shared build folder.
std::wstring UserSid();
// What other users of the computer may leave in the shared build folder
// C:\Lumora\Work for a Create of the screensaver `saverName`: a file under
// each name that Create writes, which this user can neither remove nor
// replace (read-only here), and a file where this user's own build folder
// goes. Each holds "another user's". The files made, for RemoveOthersFiles.
std::vector<std::filesystem::path> LeaveOthersFilesInTheBuildFolder(const std::wstring& saverName);
void RemoveOthersFiles(const std::vector<std::filesystem::path>& files);

void SetTextOf(HWND hwnd, const std::wstring& text);
// Waits until the window is gone or hidden.
bool WaitHidden(HWND hwnd);
// A click of the left button at a point of `window`'s client area (windowless
// buttons are clicked through their parent).
void ClickAt(HWND window, int x, int y);
void PressButton(HWND button);
// Opens a top-level menu by its mnemonic, as Alt and the letter do, then
// sends the keys that choose the item (a character for a mnemonic, or Enter
// for the first item).
void ChooseMenuItem(HWND window, wchar_t menuLetter, std::initializer_list<UINT> itemKeys);
// Types a full path into the system's file dialog and confirms it.
void ChooseInFileDialog(DWORD pid, const std::wstring& path);
// The first visible top-level window that `wanted` accepts; nullptr when
// none shows within the limit.
HWND WaitForTopLevel(const std::function<bool(HWND)>& wanted);
// A visible top-level file browser window whose caption holds `folderName`.
HWND WaitForFolderWindow(const std::wstring& folderName);
// A visible dialog box of the thread that shows `other`, other than `other`
// itself (the question a file dialog asks).
HWND WaitForBoxBeside(HWND other);
// The text of a window reached the X display: its area there is not one flat
// colour, as it would be in a black, unpainted box or a box without its text.
void ExpectTextOnDisplay(HWND textWindow);
// A message box as a person sees it: caption and text read through Win32, and
// the text on the display.
void ExpectMessageBox(HWND box, const std::wstring& caption, const std::wstring& text);

}  // namespace makertest
