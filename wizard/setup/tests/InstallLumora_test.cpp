// The product's distributable as a user meets it: setup.exe, downloaded on
// its own, makes the product folder with its rights and installs the maker
// with its decoder library, uninstaller, pictures and shortcuts, and opens
// the product folder, also when another program of the user's rewrites the
// download meanwhile; the installed maker loads the library from there; the
// uninstaller named in the system's list removes it again.
#include <kit/routines_Registry.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <testsupport/Process.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>

#include "PendingRemoval.h"

#include <gtest/gtest.h>

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE in the kit's root index
constexpr const char* kUninstallKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumora";
constexpr std::array<const char*, 7> kPictures = {"Aurora.jpg", "Dunes.jpg",  "Lagoon.jpg", "Ember.jpg",
                                                  "Meadow.jpg", "Nebula.jpg", "Glacier.jpg"};
// Installing copies some megabytes and makes the shortcuts: more than a window's wait.
constexpr auto kInstallLimit = 90s;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path Installed(const std::string& name) { return fs::path(L"C:\\Lumora") / rtl::Utf8Path(name); }

fs::path BuildFolder() { return fs::path(testsupport::BuiltProgram(L"setup")).parent_path().parent_path(); }

std::string ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return rtl::WideToUtf8(path);
}

// The file a shortcut points to; "" when it cannot be read.
std::string ShortcutTarget(const fs::path& link)
{
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return {};
    std::string target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.wstring().c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
            target = rtl::WideToUtf8(path);
        file->Release();
    }
    shellLink->Release();
    return target;
}

// The visible top-level windows of every process, with their captions.
struct TopWindow {
    HWND Handle;
    std::wstring Class;
    std::wstring Caption;
};
std::vector<TopWindow> TopWindows()
{
    std::vector<TopWindow> found;
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            if (IsWindowVisible(window)) {
                wchar_t caption[256] = {};
                GetWindowTextW(window, caption, 256);
                reinterpret_cast<std::vector<TopWindow>*>(list)->push_back(
                    {window, testsupport::WindowClass(window), caption});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Describe(const std::vector<TopWindow>& windows)
{
    std::string text;
    for (const auto& w : windows)
        text += rtl::WideToUtf8(w.Class) + " \"" + rtl::WideToUtf8(w.Caption) + "\"; ";
    return text;
}

HWND WaitForTopWindow(const std::function<bool(const TopWindow&)>& match, std::chrono::milliseconds limit)
{
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            for (const auto& w : TopWindows())
                if (match(w))
                    return (found = w.Handle) != nullptr;
            return false;
        },
        limit);
    return found;
}

HWND WaitForCaption(const std::wstring& caption, std::chrono::milliseconds limit)
{
    return WaitForTopWindow([&](const TopWindow& w) { return w.Caption == caption; }, limit);
}

// Explorer's window on the product folder (its class under Wine, and under Windows).
bool IsFolderWindow(const TopWindow& w)
{
    return (w.Class == L"ExplorerWClass" || w.Class == L"CabinetWClass") &&
           (w.Caption == L"Lumora" || w.Caption == L"C:\\Lumora");
}

bool Click(HWND window, const wchar_t* button)
{
    HWND b = testsupport::WaitForChild(window, L"Button", button);
    if (!b)
        return false;
    PostMessageW(b, BM_CLICK, 0, 0);
    return true;
}

// A message box of the uninstaller (class #32770) whose text contains `part`.
HWND WaitForMessage(const std::wstring& part)
{
    return WaitForTopWindow(
        [&](const TopWindow& w) {
            return w.Class == L"#32770" && testsupport::MessageBoxText(w.Handle).find(part) != std::wstring::npos;
        },
        testsupport::kWaitLimit);
}

std::string ListedProducts()
{
    // Wine's own list of installed programs, as its control panel shows it.
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const fs::path out = fs::temp_directory_path() / L"lumora-uninstaller-list.txt";
    std::wstring command =
        L"cmd.exe /c \"\"" + std::wstring(system) + L"\\uninstaller.exe\" --list > \"" + out.wstring() + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info))
        return "<cannot start>";
    WaitForSingleObject(info.hProcess, 20000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return Contents(out);
}

std::wstring SystemDecoder()
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\Mpegdll.dll";
}

std::wstring UserDecoderCopy()
{
    wchar_t local[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
    return std::wstring(local) + L"\\Lumora\\mpegdll.dll";
}

// Spoils the files.1 inside the self-extracting setup at Path in place, as
// another program of the user's could once the loader has ended: a block in
// its middle is turned over. False when the file cannot be rewritten.
bool SpoilFilesInside(const fs::path& Path)
{
    std::string bytes = Contents(Path);
    if (bytes.size() < 136)
        return false;
    const auto field = [&](std::size_t At) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value =
                (value << 8) | static_cast<unsigned char>(bytes[bytes.size() - 136 + At + static_cast<std::size_t>(i)]);
        return static_cast<std::size_t>(value);
    };
    const std::size_t first = field(24), last = field(28);
    if (first == 0 || last <= first + 8192 || last >= bytes.size())
        return false;
    const std::size_t middle = first + (last - first) / 2;
    for (std::size_t i = middle; i < middle + 4096; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    std::ofstream out(Path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Whether the folder's rights, as Windows reports them, give Everyone any.
bool EveryoneHasRights(const wchar_t* folder)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return true;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    bool found = false;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(dacl, i, &ace) && EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, everyone))
            found = true;
    }
    FreeSid(everyone);
    LocalFree(descriptor);
    return found;
}

class InstallLumora : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override
    {
        // Whatever a failed step left open goes, so that the screen is free.
        for (const auto& w : TopWindows())
            if (w.Caption == L"Welcome" || w.Caption == L"Setup complete" || w.Class == L"TMainForm")
                PostMessageW(w.Handle, WM_CLOSE, 0, 0);
        CoUninitialize();
    }
};

TEST_F(InstallLumora, SetupInstallsTheMakerAndItsUninstallerRemovesIt)
{
    const fs::path built = BuildFolder() / L"distributable" / L"setup.exe";
    ASSERT_TRUE(fs::exists(built)) << built.string();
    // Downloaded on its own into a folder of the user's.
    const fs::path download = fs::temp_directory_path() / L"lumora download";
    std::error_code ec;
    fs::remove_all(download, ec);
    fs::create_directories(download);
    const fs::path setup = download / L"setup.exe";
    fs::copy_file(built, setup);
    ASSERT_FALSE(fs::exists(L"C:\\Lumora\\Lumora20.exe")) << "the prefix is not fresh";
    // A first installation: what the maker's tests left in the prefix goes.
    fs::remove_all(L"C:\\Lumora", ec);
    fs::remove(SystemDecoder(), ec);
    fs::remove(UserDecoderCopy(), ec);

    testsupport::ChildProcess loader(setup.wstring(), L"");

    // The welcome page, drawn on the screen; Next starts the installation.
    HWND welcome = WaitForCaption(L"Welcome", 60s);
    ASSERT_NE(welcome, nullptr) << "no welcome page; windows: " << Describe(TopWindows());
    const testsupport::Picture shown = testsupport::WaitForXArea(
        testsupport::WindowArea(welcome), [](const testsupport::Picture& p) { return !p.IsUniform(); });
    EXPECT_FALSE(shown.IsUniform()) << "the welcome page is not drawn";
    // While the page waits, with the loader ended, another program of the
    // user's rewrites the download: the setup installs from the loader's
    // copy all the same.
    ASSERT_TRUE(loader.Wait(testsupport::kWaitLimit).has_value()) << "the loader did not end";
    ASSERT_TRUE(SpoilFilesInside(setup)) << "the download could not be rewritten";
    ASSERT_TRUE(Click(welcome, L"Next >"));

    HWND complete = WaitForCaption(L"Setup complete", kInstallLimit);
    ASSERT_NE(complete, nullptr) << "no \"Setup complete\" page; windows: " << Describe(TopWindows());
    ASSERT_TRUE(Click(complete, L"Finish"));

    // Explorer shows the folder the product went to, once.
    HWND folder = WaitForTopWindow(IsFolderWindow, testsupport::kWaitLimit);
    EXPECT_NE(folder, nullptr) << "no Explorer window on C:\\Lumora; windows: " << Describe(TopWindows());
    ASSERT_TRUE(loader.Wait(testsupport::kWaitLimit).has_value()) << "the setup did not end";
    EXPECT_EQ(std::ranges::count_if(TopWindows(), IsFolderWindow), 1);
    if (folder) {
        PostMessageW(folder, WM_CLOSE, 0, 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(folder); })) << "Explorer did not close";
    }

    // The files, byte for byte what the build packed.
    const fs::path bin = BuildFolder() / L"bin";
    EXPECT_EQ(Contents(Installed("Lumora20.exe")), Contents(bin / L"Lumora20.exe"));
    EXPECT_EQ(Contents(Installed("Corvane.exe")), Contents(bin / L"UnInstall.exe"));
    EXPECT_EQ(Contents(Installed("mpegdll.dll")), Contents(bin / L"mpegdll.dll"));
    const fs::path samples = rtl::Utf8Path(SETUPLUMORA_SAMPLES);
    for (const char* picture : kPictures) {
        SCOPED_TRACE(picture);
        const std::string bytes = Contents(Installed(picture));
        ASSERT_GT(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << "a JPEG file";
        EXPECT_EQ(bytes, Contents(samples / picture));
    }

    // The Programs-menu folder with its two shortcuts, and the desktop's.
    std::string programs;
    for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS})
        if (const std::string p = ShellFolder(csidl); !p.empty() && fs::exists(rtl::Utf8Path(p + "\\Lumora")))
            programs = p + "\\Lumora";
    ASSERT_FALSE(programs.empty()) << "no Lumora folder in the Programs menu";
    EXPECT_TRUE(rtl::SameText(ShortcutTarget(rtl::Utf8Path(programs + "\\Lumora 20.LNK")), "C:\\Lumora\\Lumora20.exe"));
    EXPECT_TRUE(
        rtl::SameText(ShortcutTarget(rtl::Utf8Path(programs + "\\Lumora 20 Remove.LNK")), "C:\\Lumora\\Corvane.exe"));
    std::string desktopLink;
    for (int csidl : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY})
        if (const std::string p = ShellFolder(csidl); !p.empty() && fs::exists(rtl::Utf8Path(p + "\\Lumora 20.LNK")))
            desktopLink = p + "\\Lumora 20.LNK";
    ASSERT_FALSE(desktopLink.empty()) << "no shortcut on the desktop";
    EXPECT_TRUE(rtl::SameText(ShortcutTarget(rtl::Utf8Path(desktopLink)), "C:\\Lumora\\Lumora20.exe"));

    // The system's list of installed programs.
    const std::string uninstall = kit::RegReadString(kMachine, kUninstallKey, "UninstallString", "");
    EXPECT_EQ(uninstall, "\"C:\\Lumora\\Corvane.exe\" \"Lumora\"");
    EXPECT_FALSE(kit::RegReadString(kMachine, kUninstallKey, "DisplayName", "").empty());
    EXPECT_NE(ListedProducts().find("Lumora"), std::string::npos);

    // The product folder and the maker's shared folders, made by the setup
    // with their rights before the files came: of those rights Wine keeps
    // that Everyone has none (a folder made plainly shows an entry for
    // Everyone under Wine).
    for (const wchar_t* folder : {L"C:\\Lumora", L"C:\\Lumora\\Work", L"C:\\Lumora\\Result"}) {
        SCOPED_TRACE(rtl::WideToUtf8(folder));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_FALSE(EveryoneHasRights(folder));
    }

    // The installed maker starts, loads its decoder library from its own
    // folder, and writes none into the system folder nor into the user's.
    {
        testsupport::ChildProcess maker(Installed("Lumora20.exe").wstring(), L"");
        HWND main = testsupport::FindWindowWait(maker.Id(), L"TMainForm");
        ASSERT_NE(main, nullptr) << "the installed maker showed no window";
        const std::vector<std::wstring> modules = testsupport::LoadedModules(maker.Id());
        EXPECT_TRUE(std::ranges::any_of(modules, [](const std::wstring& m) {
            return _wcsicmp(m.c_str(), L"C:\\Lumora\\mpegdll.dll") == 0;
        })) << "the decoder library is not loaded from the product folder";
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(maker.Wait(testsupport::kWaitLimit).has_value()) << "the maker did not end";
    }
    EXPECT_FALSE(fs::exists(SystemDecoder()));
    EXPECT_FALSE(fs::exists(UserDecoderCopy()));

    // The uninstaller, started as the list of installed programs starts it.
    std::wstring command = rtl::Utf8ToWide(uninstall);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\", &startup, &info));
    CloseHandle(info.hThread);
    HWND question = WaitForMessage(L"Are you sure you want to remove \"Lumora\"");
    EXPECT_NE(question, nullptr) << "no question; windows: " << Describe(TopWindows());
    if (question)
        testsupport::PressDialogButton(question, IDYES);
    HWND done = WaitForMessage(L"\"Lumora\" was removed");
    EXPECT_NE(done, nullptr) << "no closing message; windows: " << Describe(TopWindows());
    if (done)
        testsupport::PressDialogButton(done, IDOK);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0) << "the uninstaller did not end";
    DWORD exitCode = 99;
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    EXPECT_EQ(exitCode, 0u);

    for (const char* name : {"Lumora20.exe", "mpegdll.dll", "Aurora.jpg", "Dunes.jpg", "Lagoon.jpg", "Ember.jpg",
                             "Meadow.jpg", "Nebula.jpg", "Glacier.jpg"})
        EXPECT_FALSE(fs::exists(Installed(name))) << name;
    // The uninstaller's own file goes soon after it has ended, not only when
    // Windows next starts.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !fs::exists(Installed("Corvane.exe")); }))
        << "the uninstaller's file is still there after it ended";
    EXPECT_FALSE(uninstallertest::RemovalPending("\\lumora\\corvane.exe"))
        << "no removal left over for the next restart";
    EXPECT_FALSE(fs::exists(rtl::Utf8Path(programs + "\\Lumora 20.LNK")));
    EXPECT_FALSE(fs::exists(rtl::Utf8Path(programs + "\\Lumora 20 Remove.LNK")));
    EXPECT_FALSE(fs::exists(rtl::Utf8Path(desktopLink)));
    EXPECT_EQ(kit::RegReadString(kMachine, kUninstallKey, "UninstallString", "<gone>"), "<gone>");
    EXPECT_EQ(ListedProducts().find("Lumora"), std::string::npos);
    // The folders the users share keep what they made there.
    EXPECT_TRUE(fs::is_directory(L"C:\\Lumora\\Work"));
    EXPECT_TRUE(fs::is_directory(L"C:\\Lumora\\Result"));
    fs::remove_all(download, ec);
}

}  // namespace
