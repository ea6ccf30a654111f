// Driving the real maker's windows from a test.
#include "MakerWindowDriving.h"

#include "testsupport/Wait.h"
#include "testsupport/Window.h"
#include "testsupport/XDisplay.h"

#include <gtest/gtest.h>

// <windows.h> (through the header) first: sddl.h needs its types.
#include <sddl.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace std::chrono_literals;

namespace makertest {

using testsupport::FindWindowWait;
using testsupport::MessageBoxText;
using testsupport::PressDialogButton;
using testsupport::WaitUntil;
using testsupport::WindowClass;
using testsupport::WindowText;

std::wstring UserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return L"";
    // A fixed 256-byte buffer holds the TOKEN_USER; if it is too small the read fails and the
    // result is "".
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    const BOOL read = GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
    // The SID lies inside `user`, not in the token, so the token can be closed before it is
    // converted.
    CloseHandle(token);
    wchar_t* text = nullptr;
    if (!read || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text))
        return L"";
    std::wstring sid = text;
    // The text was allocated by ConvertSidToStringSidW, so it is copied first and then freed with
    // LocalFree.
    LocalFree(text);
    return sid;
}

std::vector<std::filesystem::path> LeaveOthersFilesInTheBuildFolder(const std::wstring& saverName)
{
    const std::filesystem::path work = L"C:\\Lumora\\Work";
    std::filesystem::create_directories(work);
    std::vector<std::filesystem::path> files;
    for (const std::wstring& name : {saverName + L".scr", saverName + L".smf", std::wstring(L"Setup.exe"),
                                     std::wstring(L"Instavo.exe"), std::wstring(L"UnInstall.exe"),
                                     std::wstring(L"setup.1"), std::wstring(L"files.1"), UserSid()}) {
        files.push_back(work / name);
        // The file is written before it is made read-only, since a read-only file cannot be opened
        // for writing.
        WriteBytes(files.back(), "another user's");
        SetFileAttributesW(files.back().c_str(), FILE_ATTRIBUTE_READONLY);
    }
    return files;
}

void RemoveOthersFiles(const std::vector<std::filesystem::path>& files)
{
    for (const std::filesystem::path& file : files) {
        // The read-only attribute is cleared first, as DeleteFileW refuses read-only files;
        // failures are ignored.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(file.c_str());
    }
}

void SetTextOf(HWND hwnd, const std::wstring& text)
{
    DWORD_PTR ignored = 0;
    // A timeout that gives up on a hung window keeps a stuck maker from stopping the test; the
    // result is not used.
    SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, &ignored);
}

bool WaitHidden(HWND hwnd)
{
    // A destroyed window counts as hidden too; the result is false when WaitUntil gives up.
    return WaitUntil([&] { return !IsWindow(hwnd) || !IsWindowVisible(hwnd); });
}

void ClickAt(HWND window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    // The messages are posted, not sent, so a click that opens a modal dialog does not block the
    // test; the pause lets them be handled.
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    std::this_thread::sleep_for(200ms);
}

void PressButton(HWND button)
{
    ASSERT_NE(button, nullptr) << "no such button";
    // Posted for the same reason as in ClickAt: the press may open a dialog that would otherwise
    // keep the call from returning.
    PostMessageW(button, BM_CLICK, 0, 0);
    std::this_thread::sleep_for(300ms);
}

void ChooseMenuItem(HWND window, wchar_t menuLetter, std::initializer_list<UINT> itemKeys)
{
    // SC_KEYMENU with the letter in lParam opens the menu as Alt and that letter do.
    PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, menuLetter);
    std::this_thread::sleep_for(500ms);
    for (UINT key : itemKeys) {
        if (key == VK_RETURN || key == VK_DOWN) {
            PostMessageW(window, WM_KEYDOWN, key, 1);
            // Enter and Down come as a key press and a release; 0xC0000001 marks a release with a
            // repeat count of one.
            PostMessageW(window, WM_KEYUP, key, 0xC0000001);
        } else {
            PostMessageW(window, WM_CHAR, key, 1);
        }
        std::this_thread::sleep_for(200ms);
    }
}

void ChooseInFileDialog(DWORD pid, const std::wstring& path)
{
    HWND dialog = FindWindowWait(pid, L"#32770");
    ASSERT_NE(dialog, nullptr) << "no file dialog";
    // The pause lets the dialog build its controls before its name box is looked for.
    std::this_thread::sleep_for(500ms);
    HWND name = testsupport::FileNameBox(dialog);
    ASSERT_NE(name, nullptr);
    SetTextOf(name, path);
    PressDialogButton(dialog, IDOK);
    ASSERT_TRUE(WaitHidden(dialog)) << "the file dialog did not close";
    std::this_thread::sleep_for(300ms);
}

void ExpectTextOnDisplay(HWND textWindow)
{
    ASSERT_NE(textWindow, nullptr);
    // The screen is sampled until the area is no longer one flat colour; `shot` is the last sample
    // taken.
    const testsupport::Picture shot = testsupport::WaitForXArea(
        testsupport::WindowArea(textWindow), [](const testsupport::Picture& p) { return !p.IsUniform(); });
    EXPECT_FALSE(shot.IsUniform()) << "a text of " << WindowText(textWindow).size()
                                   << " characters is not on the display";
}

void ExpectMessageBox(HWND box, const std::wstring& caption, const std::wstring& text)
{
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), caption);
    EXPECT_EQ(MessageBoxText(box), text);
    // 0xFFFF is the id of the message box's text control.
    ExpectTextOnDisplay(GetDlgItem(box, 0xFFFF));
}

HWND WaitForTopLevel(const std::function<bool(HWND)>& wanted)
{
    // EnumWindows takes a plain function, so the search state travels through LPARAM to a lambda
    // without captures.
    struct Search {
        const std::function<bool(HWND)>& wanted;
        HWND found = nullptr;
    } search{wanted};
    WaitUntil([&] {
        // Reset on each try, so a window found and then hidden earlier is not returned.
        search.found = nullptr;
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto& look = *reinterpret_cast<Search*>(param);
                if (IsWindowVisible(hwnd) && look.wanted(hwnd)) {
                    look.found = hwnd;
                    // FALSE stops the enumeration at the first match.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

HWND WaitForFolderWindow(const std::wstring& folderName)
{
    return WaitForTopLevel([&](HWND hwnd) {
        const std::wstring cls = WindowClass(hwnd);
        // Both class names of a file browser window are accepted.
        return (cls == L"ExplorerWClass" || cls == L"CabinetWClass") &&
               WindowText(hwnd).find(folderName) != std::wstring::npos;
    });
}

HWND WaitForBoxBeside(HWND other)
{
    // The prompt is matched by the thread that runs `other`, not by owner or caption.
    const DWORD thread = GetWindowThreadProcessId(other, nullptr);
    return WaitForTopLevel([&](HWND hwnd) {
        return hwnd != other && GetWindowThreadProcessId(hwnd, nullptr) == thread && WindowClass(hwnd) == L"#32770";
    });
}

std::string Bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    // An existing file is truncated; a read-only file or a missing folder leaves it unwritten,
    // with no error raised.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

}  // namespace makertest
