// What a screensaver setup run through to its end leaves on the machine, as a
// user (and Windows) would find it: the "Setup complete" page finished, the
// three files in the system folder, the INI files and registry values naming
// the saver, the program list of the system, a clean temporary folder; and
// all of it gone again after the uninstaller. Shared by every test that runs
// a whole setup.
#pragma once

#include <rtl/CodePage.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "PendingRemoval.h"
#include "ProgramOutput.h"

namespace enginetest {

inline constexpr const char* UninstallRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

inline std::string InSystem(const std::string& Name) { return SystemDir() + "\\" + Name; }

// A visible top-level window of any process with this caption.
inline HWND FindCaption(const std::wstring& Caption)
{
    struct TSearch {
        const std::wstring* caption;
        HWND found = nullptr;
    } search{&Caption};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(data);
            if (IsWindowVisible(window) && testsupport::WindowText(window) == *s->caption) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A visible child of Parent, at any depth, showing Text.
inline HWND FindChildText(HWND Parent, const std::wstring& Text)
{
    struct TSearch {
        const std::wstring* text;
        HWND found = nullptr;
    } search{&Text};
    EnumChildWindows(
        Parent,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(data);
            if (IsWindowVisible(window) && testsupport::WindowText(window) == *s->text) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::string MachineValue(const std::string& Key, const std::string& Name)
{
    wchar_t buffer[2048];
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(Key).c_str(), rtl::Utf8ToWide(Name).c_str(), RRF_RT_REG_SZ,
                     nullptr, buffer, &size) != ERROR_SUCCESS)
        return "<none>";
    return rtl::WideToUtf8(buffer);
}

inline bool MachineKeyExists(const std::string& Key)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(Key).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The text values of an open key, as "name=text", in the key's order.
inline std::vector<std::string> ValueLines(HKEY Key)
{
    std::vector<std::string> lines;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512], data[2048];
        DWORD nameSize = 512, dataSize = sizeof(data) - sizeof(wchar_t), type = 0;
        if (RegEnumValueW(Key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        data[dataSize / sizeof(wchar_t)] = L'\0';
        lines.push_back(rtl::WideToUtf8(name) + "=" + rtl::WideToUtf8(data));
    }
    return lines;
}

// The values of a RunOnce key that name Text.
inline std::vector<std::string> RunOnceValuesNaming(HKEY Root, const std::string& Text)
{
    std::vector<std::string> found;
    HKEY key = nullptr;
    if (RegOpenKeyExW(Root, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return found;
    for (std::string& line : ValueLines(key))
        if (line.find(Text) != std::string::npos)
            found.push_back(std::move(line));
    RegCloseKey(key);
    return found;
}

// What Wine's own program list shows, as UTF-8: the list program writes to
// a pipe in the console's (OEM) code page.
inline std::string WinesProgramList()
{
    const std::string bytes =
        uninstallertest::RunWithOutput(rtl::Utf8ToWide(InSystem("uninstaller.exe")), L"--list").Output;
    return rtl::CodePageToUtf8(GetOEMCP(), bytes);
}

// A title as that list shows it: a letter the console's code page lacks
// comes out as the code page's nearest letter or its "?".
inline std::string AsListed(const std::string& Title)
{
    const std::wstring wide = rtl::Utf8ToWide(Title);
    const int count = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    std::string oem(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide.data(), count, oem.data(), length, nullptr, nullptr);
    return rtl::CodePageToUtf8(GetOEMCP(), oem);
}

// No saver of these titles (nor a copy of one), no uninstaller and no files.inf in the system
// folder, nothing pending for the next start; the screensaver switched off as
// a user might have it (a fresh prefix has it on).
inline void ForgetSavers(std::initializer_list<const char*> Titles)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const std::string title : Titles) {
        // With the copies an update sets aside or leaves waiting.
        for (const char* ending : {".scr", ".smf", ".scr.old", ".smf.old", ".scr.1", ".smf.1"})
            fs::remove(rtl::Utf8Path(InSystem(title + ending)), ignored);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(UninstallRoot + title).c_str());
    }
    fs::remove(rtl::Utf8Path(InSystem("uninstall.exe")), ignored);
    fs::remove(rtl::Utf8Path(InSystem("files.inf")), ignored);
    HKEY session = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_SET_VALUE,
                      &session) == ERROR_SUCCESS) {
        RegDeleteValueW(session, L"PendingFileRenameOperations");
        RegCloseKey(session);
    }
    ClearBootScreenSaver();
    SetDesktopValue(L"SCRNSAVE.EXE", nullptr);
    SetDesktopValue(L"ScreenSaveActive", L"0");
}

// Windows' own temporary folder, with its trailing backslash: where a loader
// with administrator rights (as Wine runs every program) unpacks the engine.
inline std::string AdminTempFolder()
{
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    return rtl::WideToUtf8(windows) + "\\Temp\\";
}

// The program file of the process that shows Window.
inline std::string ProgramOfWindow(HWND Window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(Window, &id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    wchar_t path[MAX_PATH * 4] = {};
    DWORD size = MAX_PATH * 4;
    const bool known = process && QueryFullProcessImageNameW(process, 0, path, &size);
    if (process)
        CloseHandle(process);
    return known ? rtl::WideToUtf8(std::wstring(path, size)) : std::string();
}

// Waits for the engine's closing page of this caption ("Setup complete" or
// "Setup incomplete"), checks that it is drawn, keeps in FilesInfSeen (when
// given) what files.inf holds while the page shows and in Engine (when
// given) the engine's program file, runs BeforeFinish (when given), presses
// Finish, answers the error message that follows when ErrorShown (a failed,
// not cancelled, setup), and waits for the engine to end. The engine takes
// files.inf away as it ends.
inline void FinishEndingPage(const std::wstring& Caption, std::string* FilesInfSeen = nullptr,
                             bool ErrorShown = false, std::string* Engine = nullptr,
                             const std::function<void()>& BeforeFinish = {})
{
    using namespace std::chrono_literals;
    const std::string caption = rtl::WideToUtf8(Caption);
    HWND page = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (page = FindCaption(Caption)) != nullptr; }, 120s))
        << "no \"" << caption << "\" page";
    DWORD engineId = 0;
    GetWindowThreadProcessId(page, &engineId);
    HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, engineId);
    ASSERT_NE(engine, nullptr);
    const testsupport::Picture drawn = testsupport::WaitForXArea(
        testsupport::WindowArea(page), [](const testsupport::Picture& p) { return !p.IsUniform(); }, 10s);
    EXPECT_FALSE(drawn.IsUniform()) << "the \"" << caption << "\" page is not drawn";
    if (FilesInfSeen)
        *FilesInfSeen = ReadWhole(InSystem("files.inf"));
    if (Engine)
        *Engine = ProgramOfWindow(page);
    if (BeforeFinish)
        BeforeFinish();
    HWND finish = FindChildText(page, L"Finish");
    EXPECT_NE(finish, nullptr) << "no Finish button";
    if (finish)
        PostMessageW(finish, BM_CLICK, 0, 0);
    if (ErrorShown) {
        const HWND box = testsupport::FindWindowWait(engineId, L"#32770", 30s);
        EXPECT_NE(box, nullptr) << "the failure was not told";
        if (box)
            testsupport::PressDialogButton(box, IDOK);
    }
    const DWORD ended = WaitForSingleObject(engine, 60000);
    CloseHandle(engine);
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the engine did not end after Finish";
    EXPECT_FALSE(Exists(InSystem("files.inf"))) << "the engine left the setup's list of files behind";
}

inline void FinishSetupComplete(std::string& FilesInfSeen, std::string* Engine = nullptr,
                                const std::function<void()>& BeforeFinish = {})
{
    FinishEndingPage(L"Setup complete", &FilesInfSeen, false, Engine, BeforeFinish);
}

// The bytes a setup was built to install, and the files.inf its loader writes.
struct TInstalledSaver {
    std::string Title;  // "<title> Screen Saver"
    std::string Saver, Media, Uninstaller;
    std::string FilesInf;
};

// The saver installed and made the active one, and registered for removal;
// FilesInfSeen is what files.inf held during the installation.
inline void ExpectSaverInstalled(const TInstalledSaver& Expected, const std::string& FilesInfSeen)
{
    const std::string& title = Expected.Title;
    EXPECT_EQ(ReadWhole(InSystem(title + ".scr")), Expected.Saver) << "the screensaver file";
    EXPECT_EQ(ReadWhole(InSystem(title + ".smf")), Expected.Media) << "the media file";
    EXPECT_EQ(ReadWhole(InSystem("uninstall.exe")), Expected.Uninstaller) << "the uninstaller";
    EXPECT_EQ(FilesInfSeen, Expected.FilesInf);

    const std::string shortPath = ShortPathOf(InSystem(title + ".scr"));
    EXPECT_EQ(BootScreenSaver(), title + ".scr");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), SystemDir() + "\\" + shortPath.substr(shortPath.rfind('\\') + 1));
    EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), shortPath);
    EXPECT_EQ(DesktopValue(L"ScreenSaveActive"), "1");

    const std::string key = UninstallRoot + title;
    EXPECT_EQ(MachineValue(key, "DisplayName"), title);
    const std::string uninstall = InSystem("uninstall.exe");
    EXPECT_EQ(MachineValue(key, "UninstallString"), "\"" + uninstall + "\" \"" + title + "\"");
    const std::string list = WinesProgramList();
    EXPECT_NE(list.find(AsListed(title)), std::string::npos) << list;
}

// Where the engine ran from: a fresh folder ("tvl" and sixteen hex digits)
// that the loader, with administrator rights, made in Windows' own temporary
// folder, where no other user can swap it or what is in it.
inline void ExpectEngineRanFromAProtectedFolder(const std::string& Engine)
{
    const std::filesystem::path folder = rtl::Utf8Path(Engine).parent_path();
    const std::string name = rtl::PathToUtf8(folder.filename());
    EXPECT_TRUE(rtl::SameText(rtl::PathToUtf8(folder.parent_path()) + "\\", AdminTempFolder())) << Engine;
    EXPECT_TRUE(name.size() == 19 && name.starts_with("tvl") &&
                name.find_first_not_of("0123456789abcdef", 3) == std::string::npos)
        << Engine;
}

// The cleanup batch removes the folder the engine ran from once the engine
// has ended, the user's temporary folder (TempFolder) holds nothing of the
// setup, and nothing of the engine waits for the next start.
inline void ExpectSetupCleanedUp(const std::string& TempFolder, const std::string& Engine)
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    ExpectEngineRanFromAProtectedFolder(Engine);
    const fs::path folder = rtl::Utf8Path(Engine).parent_path();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !fs::exists(folder); }, 30s))
        << "the engine's folder stays: " << folder.string();
    EXPECT_TRUE(fs::is_empty(rtl::Utf8Path(TempFolder)))
        << "left in the temporary folder: " << fs::directory_iterator(rtl::Utf8Path(TempFolder))->path().string();
    EXPECT_EQ(RunOnceValuesNaming(HKEY_LOCAL_MACHINE, "Instavo"), std::vector<std::string>{});
    EXPECT_EQ(RunOnceValuesNaming(HKEY_CURRENT_USER, "Instavo"), std::vector<std::string>{});
}

// The installed uninstaller, run quietly with the product name as the
// saver's UninstallString passes it (in its quotes; the bare title when the
// key has none).
inline uninstallertest::RunResult UninstallSaver(const std::string& Title)
{
    const std::string command = MachineValue(UninstallRoot + Title, "UninstallString");
    const std::size_t program = command.find("\" ");
    const std::string name = program == std::string::npos ? Title : command.substr(program + 2);
    return uninstallertest::RunWithOutput(rtl::Utf8ToWide(InSystem("uninstall.exe")),
                                          rtl::Utf8ToWide("/quiet " + name));
}

// The saver gone with its key and its entry in the program list; the shared
// uninstaller removes itself once it has exited when no other saver needs it.
inline void ExpectSaverRemoved(const std::string& Title)
{
    using namespace std::chrono_literals;
    EXPECT_FALSE(Exists(InSystem(Title + ".scr")));
    EXPECT_FALSE(Exists(InSystem(Title + ".smf")));
    EXPECT_FALSE(MachineKeyExists(UninstallRoot + Title));
    const std::string list = WinesProgramList();
    EXPECT_EQ(list.find(AsListed(Title)), std::string::npos) << list;
    EXPECT_TRUE(testsupport::WaitUntil([] { return !Exists(InSystem("uninstall.exe")); }, 30s))
        << "no other saver needs the uninstaller";
    EXPECT_FALSE(uninstallertest::RemovalPending("system32\\uninstall.exe")) << "nothing left for the next start";
}

}  // namespace enginetest
