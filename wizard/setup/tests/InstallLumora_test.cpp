// The product's distributable as a user meets it: setup.exe, downloaded on
// its own, makes the programs' folder and the maker's folders with their
// rights, installs the maker with its decoder library and uninstaller below
// Program Files, the sample pictures into the maker's folder and the
// shortcuts for all users, and opens the maker's folder, also when another
// program of the user's rewrites the download meanwhile; run again it keeps
// one uninstall list; over an older installation (everything in the maker's
// folder) it leaves no program there; a failed run removes the folders it
// made; the installed maker loads its library from its own folder; the
// uninstaller named in the system's list removes it all again, and the
// shared folders once nobody's files are in them.
#include <kit/routines_ExpandPaths.h>
#include <kit/routines_Registry.h>
#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <testsupport/Process.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>
#include <vcl/Registry.h>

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
// The kit's instance keys, one for each setup program file that ran.
constexpr const char* kInstanceRoot = "\\SOFTWARE\\Tarvel\\Install";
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

// The programs' own folder below Program Files, and the maker's folder.
fs::path ProgramFolder() { return rtl::Utf8Path(kit::GetProgramFilesDir() + "\\Lumora"); }
const fs::path kMakerFolder = L"C:\\Lumora";
fs::path Program(const std::string& name) { return ProgramFolder() / rtl::Utf8Path(name); }
fs::path InMakerFolder(const std::string& name) { return kMakerFolder / rtl::Utf8Path(name); }
std::string Text(const fs::path& path) { return rtl::PathToUtf8(path); }

// The shortcuts, where all users see them and where only the running user would.
std::string CommonMenu() { return kit::GetCommonProgramsDir() + "\\Lumora"; }
std::string UserMenu() { return kit::GetProgramsDir() + "\\Lumora"; }
std::string CommonDesktopLink() { return kit::GetCommonDesktopDir() + "\\Lumora 20.LNK"; }
std::string UserDesktopLink() { return kit::GetDesktopDir() + "\\Lumora 20.LNK"; }

fs::path BuildFolder() { return fs::path(testsupport::BuiltProgram(L"setup")).parent_path().parent_path(); }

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

// The "<Prefix><n>" entries of a subkey of the product's uninstall key, sorted.
std::vector<std::string> Listed(const std::string& subkey, const std::string& prefix)
{
    const std::string key = std::string(kUninstallKey) + "\\" + subkey;
    std::vector<std::string> entries;
    const int count = std::stoi(kit::RegReadString(kMachine, key, "Entries", "0"));
    for (int n = 1; n <= count; ++n)
        entries.push_back(kit::RegReadString(kMachine, key, prefix + std::to_string(n), "<missing>"));
    std::ranges::sort(entries);
    return entries;
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::ranges::sort(texts);
    return texts;
}

// A failed run keeps the instance key of its setup program, which a later
// run of the same file would find; none of these runs comes again.
void ForgetFailedRuns()
{
    vcl::TRegistry instances(KEY_READ);
    instances.SetRootKey(HKEY_LOCAL_MACHINE);
    if (instances.OpenKeyReadOnly(kInstanceRoot)) {
        const std::vector<std::string> names = instances.GetKeyNames();
        instances.CloseKey();
        for (const std::string& name : names) {
            const std::string key = std::string(kInstanceRoot) + "\\" + name;
            if (rtl::SameText(rtl::ExtractFileName(kit::RegReadString(kMachine, key, "Path", "")), "SetupLumora.exe"))
                kit::RegDeleteKeyTree(kMachine, key);
        }
    }
}

// Everything an installation of the product may have left, gone: a fresh machine.
void ForgetLumora()
{
    std::error_code ec;
    for (const fs::path& folder : {ProgramFolder(), kMakerFolder, rtl::Utf8Path(CommonMenu()), rtl::Utf8Path(UserMenu())})
        fs::remove_all(folder, ec);
    for (const std::string& link : {CommonDesktopLink(), UserDesktopLink()})
        fs::remove(rtl::Utf8Path(link), ec);
    fs::remove(SystemDecoder(), ec);
    fs::remove(UserDecoderCopy(), ec);
    kit::RegDeleteKeyTree(kMachine, kUninstallKey);
    ForgetFailedRuns();
}

class InstallLumora : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ForgetLumora();
    }
    void TearDown() override
    {
        // Whatever a failed step left open goes, so that the screen is free.
        for (const auto& w : TopWindows())
            if (w.Caption == L"Welcome" || w.Caption == L"Setup complete" || w.Caption == L"Setup incomplete" ||
                w.Class == L"TMainForm")
                PostMessageW(w.Handle, WM_CLOSE, 0, 0);
        ForgetFailedRuns();
        CoUninitialize();
    }

    static fs::path SetupProgram() { return BuildFolder() / L"distributable" / L"setup.exe"; }
    static fs::path DownloadFolder() { return fs::temp_directory_path() / L"lumora download"; }

    // setup.exe as a user runs it: downloaded on its own into a folder of
    // the user's, then Next on the drawn welcome page, Finish on "Setup
    // complete"; then the Explorer window on the maker's folder, shown once,
    // is closed. With SpoilTheDownload, another program of the user's
    // rewrites the download while the welcome page waits and the loader has
    // ended: the setup installs from the loader's copy all the same.
    static void InstallThroughSetup(bool SpoilTheDownload = false)
    {
        ASSERT_TRUE(fs::exists(SetupProgram())) << SetupProgram().string();
        std::error_code ec;
        fs::remove_all(DownloadFolder(), ec);
        fs::create_directories(DownloadFolder());
        const fs::path setup = DownloadFolder() / L"setup.exe";
        fs::copy_file(SetupProgram(), setup);
        testsupport::ChildProcess loader(setup.wstring(), L"");
        HWND welcome = WaitForCaption(L"Welcome", 60s);
        ASSERT_NE(welcome, nullptr) << "no welcome page; windows: " << Describe(TopWindows());
        const testsupport::Picture shown = testsupport::WaitForXArea(
            testsupport::WindowArea(welcome), [](const testsupport::Picture& p) { return !p.IsUniform(); });
        EXPECT_FALSE(shown.IsUniform()) << "the welcome page is not drawn";
        if (SpoilTheDownload) {
            ASSERT_TRUE(loader.Wait(testsupport::kWaitLimit).has_value()) << "the loader did not end";
            ASSERT_TRUE(SpoilFilesInside(setup)) << "the download could not be rewritten";
        }
        ASSERT_TRUE(Click(welcome, L"Next >"));

        HWND complete = WaitForCaption(L"Setup complete", kInstallLimit);
        ASSERT_NE(complete, nullptr) << "no \"Setup complete\" page; windows: " << Describe(TopWindows());
        ASSERT_TRUE(Click(complete, L"Finish"));

        HWND folder = WaitForTopWindow(IsFolderWindow, testsupport::kWaitLimit);
        EXPECT_NE(folder, nullptr) << "no Explorer window on C:\\Lumora; windows: " << Describe(TopWindows());
        ASSERT_TRUE(loader.Wait(testsupport::kWaitLimit).has_value()) << "the setup did not end";
        EXPECT_EQ(std::ranges::count_if(TopWindows(), IsFolderWindow), 1);
        if (folder) {
            PostMessageW(folder, WM_CLOSE, 0, 0);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(folder); })) << "Explorer did not close";
        }
    }

    // What an installation leaves: the programs in their folder, byte for
    // byte what the build packed, and none in the maker's folder; the
    // pictures in the maker's folder; the shortcuts where all users see
    // them; the entry in the system's list with the files and folders
    // listed once each, every listed item on disk; the folders there, those
    // in MadeByTheRun made with their rights.
    static void ExpectInstalled(const std::vector<fs::path>& MadeByTheRun)
    {
        const fs::path bin = BuildFolder() / L"bin";
        EXPECT_EQ(Contents(Program("Lumora20.exe")), Contents(bin / L"Lumora20.exe"));
        EXPECT_EQ(Contents(Program("Corvane.exe")), Contents(bin / L"UnInstall.exe"));
        EXPECT_EQ(Contents(Program("mpegdll.dll")), Contents(bin / L"mpegdll.dll"));
        for (const char* program : {"Lumora20.exe", "Corvane.exe", "mpegdll.dll"})
            EXPECT_FALSE(fs::exists(InMakerFolder(program))) << program << " lies in the maker's folder";
        const fs::path samples = rtl::Utf8Path(SETUPLUMORA_SAMPLES);
        for (const char* picture : kPictures) {
            SCOPED_TRACE(picture);
            const std::string bytes = Contents(InMakerFolder(picture));
            ASSERT_GT(bytes.size(), 2u);
            EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << "a JPEG file";
            EXPECT_EQ(bytes, Contents(samples / picture));
            EXPECT_FALSE(fs::exists(Program(picture)));
        }

        // The Programs-menu folder with its two shortcuts, and the desktop's:
        // those of all users, none of the user who ran the setup.
        const std::string menuLink = CommonMenu() + "\\Lumora 20.LNK", removeLink = CommonMenu() + "\\Lumora 20 Remove.LNK";
        EXPECT_TRUE(rtl::SameText(ShortcutTarget(rtl::Utf8Path(menuLink)), Text(Program("Lumora20.exe"))));
        EXPECT_TRUE(rtl::SameText(ShortcutTarget(rtl::Utf8Path(removeLink)), Text(Program("Corvane.exe"))));
        EXPECT_TRUE(rtl::SameText(ShortcutTarget(rtl::Utf8Path(CommonDesktopLink())), Text(Program("Lumora20.exe"))));
        EXPECT_FALSE(fs::exists(rtl::Utf8Path(UserMenu())));
        EXPECT_FALSE(fs::exists(rtl::Utf8Path(UserDesktopLink())));

        // The system's list of installed programs, and what the uninstaller
        // will remove: each item once, each on disk.
        EXPECT_EQ(kit::RegReadString(kMachine, kUninstallKey, "UninstallString", ""),
                  "\"" + Text(Program("Corvane.exe")) + "\" \"Lumora\"");
        EXPECT_FALSE(kit::RegReadString(kMachine, kUninstallKey, "DisplayName", "").empty());
        EXPECT_NE(ListedProducts().find("Lumora"), std::string::npos);
        std::vector<std::string> files = {Text(Program("Lumora20.exe")), Text(Program("mpegdll.dll")), menuLink,
                                          removeLink, CommonDesktopLink()};
        for (const char* picture : kPictures)
            files.push_back(Text(InMakerFolder(picture)));
        const std::vector<std::string> listed = Listed("Files", "File");
        EXPECT_EQ(listed, Sorted(files));
        for (const std::string& path : listed)
            EXPECT_TRUE(fs::exists(rtl::Utf8Path(path))) << path;
        EXPECT_EQ(kit::RegReadString(kMachine, std::string(kUninstallKey) + "\\Files1", "Entries", "<none>"), "<none>");
        EXPECT_EQ(Listed("Folders", "Folder"), Sorted({Text(ProgramFolder()), "C:\\Lumora", "C:\\Lumora\\Work",
                                                       "C:\\Lumora\\Result"}));

        for (const fs::path& folder : AllFolders())
            EXPECT_TRUE(fs::is_directory(folder)) << folder.string();
        // A folder the setup made got its rights when it was made: of those
        // rights Wine keeps that Everyone has none (a folder made plainly
        // shows an entry for Everyone under Wine; of the rights given to an
        // existing folder it keeps nothing).
        for (const fs::path& folder : MadeByTheRun)
            EXPECT_FALSE(EveryoneHasRights(folder.wstring().c_str())) << folder.string();
    }

    static std::vector<fs::path> AllFolders()
    {
        return {ProgramFolder(), kMakerFolder, kMakerFolder / L"Work", kMakerFolder / L"Result"};
    }

    // The uninstaller started as the list of installed programs starts it,
    // its question answered Yes and its closing message OK; its own file
    // goes soon after it has ended, and with it its folder.
    static void UninstallThroughTheList()
    {
        std::wstring command = rtl::Utf8ToWide(kit::RegReadString(kMachine, kUninstallKey, "UninstallString", ""));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(
            CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\", &startup, &info));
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
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !fs::exists(ProgramFolder()); }))
            << "the programs' folder is still there after the uninstaller ended";
        EXPECT_FALSE(uninstallertest::RemovalPending("\\lumora\\corvane.exe"))
            << "no removal left over for the next restart";
    }

    // Nothing of the product is left but what users made in its folders.
    static void ExpectRemoved()
    {
        for (const char* name : {"Lumora20.exe", "mpegdll.dll", "Corvane.exe"})
            EXPECT_FALSE(fs::exists(Program(name))) << name;
        for (const char* picture : kPictures)
            EXPECT_FALSE(fs::exists(InMakerFolder(picture))) << picture;
        EXPECT_FALSE(fs::exists(rtl::Utf8Path(CommonMenu()))) << "the Programs-menu folder stays";
        EXPECT_FALSE(fs::exists(rtl::Utf8Path(CommonDesktopLink())));
        EXPECT_EQ(kit::RegReadString(kMachine, kUninstallKey, "UninstallString", "<gone>"), "<gone>");
        EXPECT_EQ(ListedProducts().find("Lumora"), std::string::npos);
    }
};

TEST_F(InstallLumora, SetupInstallsTheMakerForAllUsersAndItsUninstallerRemovesIt)
{
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(true));
    ExpectInstalled(AllFolders());

    // The setup run again over the installed maker: one list, as before.
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup());
    ExpectInstalled({});

    // The installed maker starts, loads its decoder library from its own
    // folder, and writes none into the system folder nor into the user's.
    {
        testsupport::ChildProcess maker(Program("Lumora20.exe").wstring(), L"");
        HWND main = testsupport::FindWindowWait(maker.Id(), L"TMainForm");
        ASSERT_NE(main, nullptr) << "the installed maker showed no window";
        const std::vector<std::wstring> modules = testsupport::LoadedModules(maker.Id());
        const std::wstring library = Program("mpegdll.dll").wstring();
        EXPECT_TRUE(std::ranges::any_of(
            modules, [&](const std::wstring& m) { return _wcsicmp(m.c_str(), library.c_str()) == 0; }))
            << "the decoder library is not loaded from the programs' folder";
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(maker.Wait(testsupport::kWaitLimit).has_value()) << "the maker did not end";
    }
    EXPECT_FALSE(fs::exists(SystemDecoder()));
    EXPECT_FALSE(fs::exists(UserDecoderCopy()));

    // A user's setup in the result folder keeps that folder, and the
    // maker's folder around it; the build folder goes with the empty
    // folders a Create left in it for its user (Wine's user's SID, and a
    // fresh one beside it).
    std::ofstream(InMakerFolder("Result\\Sunset.exe"), std::ios::binary) << "a user's setup";
    for (const char* build : {"Work\\S-1-5-21-0-0-0-1000", "Work\\S-1-5-21-0-0-0-1000.00112233445566ff"})
        fs::create_directory(InMakerFolder(build));
    ASSERT_NO_FATAL_FAILURE(UninstallThroughTheList());
    ExpectRemoved();
    EXPECT_FALSE(fs::exists(InMakerFolder("Work")));
    EXPECT_EQ(Contents(InMakerFolder("Result\\Sunset.exe")), "a user's setup");
}

// An update over an installation that kept everything in the maker's folder
// (the programs beside the pictures, its shortcuts the installing user's):
// no program of it stays there, its shortcuts go, and the list holds what
// is installed now. Removed afterwards with nothing of the users' in its
// folders, the product leaves nothing.
TEST_F(InstallLumora, AnUpdateOverAnOlderInstallationLeavesNoProgramInTheMakersFolder)
{
    for (const char* folder : {"Work", "Result"})
        fs::create_directories(InMakerFolder(folder));
    std::vector<std::string> older;
    for (const char* name : {"Lumora20.exe", "mpegdll.dll"}) {
        std::ofstream(InMakerFolder(name), std::ios::binary) << "MZ an older " << name;
        older.push_back(Text(InMakerFolder(name)));
    }
    std::ofstream(InMakerFolder("Corvane.exe"), std::ios::binary) << "MZ the older uninstaller";
    for (const char* picture : kPictures) {
        std::ofstream(InMakerFolder(picture), std::ios::binary) << "an older picture";
        older.push_back(Text(InMakerFolder(picture)));
    }
    fs::create_directories(rtl::Utf8Path(UserMenu()));
    for (const std::string& link : {UserMenu() + "\\Lumora 20.LNK", UserMenu() + "\\Lumora 20 Remove.LNK", UserDesktopLink()}) {
        std::ofstream(rtl::Utf8Path(link), std::ios::binary) << "an older shortcut";
        older.push_back(link);
    }
    kit::RegWriteString(kMachine, kUninstallKey, "DisplayName", "Lumora");
    kit::RegWriteString(kMachine, kUninstallKey, "UninstallString", "\"C:\\Lumora\\Corvane.exe\" \"Lumora\"");
    const std::string files = std::string(kUninstallKey) + "\\Files";
    for (std::size_t i = 0; i < older.size(); ++i)
        kit::RegWriteString(kMachine, files, "File" + std::to_string(i + 1), older[i]);
    kit::RegWriteString(kMachine, files, "Entries", std::to_string(older.size()));

    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup());
    ExpectInstalled({ProgramFolder()});
    for (const char* program : {"Lumora20.exe", "Corvane.exe", "mpegdll.dll"})
        EXPECT_FALSE(fs::exists(InMakerFolder(program))) << program;
    EXPECT_FALSE(fs::exists(rtl::Utf8Path(UserMenu()))) << "the older shortcuts' folder stays";
    EXPECT_FALSE(fs::exists(rtl::Utf8Path(UserDesktopLink())));

    ASSERT_NO_FATAL_FAILURE(UninstallThroughTheList());
    ExpectRemoved();
    EXPECT_FALSE(fs::exists(kMakerFolder)) << "the maker's empty folders stay";
}

// A run that fails after it made folders (here: a file where the result
// folder goes) removes the folders it made and keeps the one that was
// there; it installs nothing and lists nothing.
TEST_F(InstallLumora, AFailedInstallationRemovesTheFoldersItMade)
{
    fs::create_directories(kMakerFolder);
    std::ofstream(InMakerFolder("Result"), std::ios::binary) << "a file where a folder goes";

    testsupport::ChildProcess loader(SetupProgram().wstring(), L"");
    HWND welcome = WaitForCaption(L"Welcome", 60s);
    ASSERT_NE(welcome, nullptr) << "no welcome page; windows: " << Describe(TopWindows());
    ASSERT_TRUE(Click(welcome, L"Next >"));
    HWND incomplete = WaitForCaption(L"Setup incomplete", kInstallLimit);
    ASSERT_NE(incomplete, nullptr) << "no \"Setup incomplete\" page; windows: " << Describe(TopWindows());
    ASSERT_TRUE(Click(incomplete, L"Finish"));
    HWND error = WaitForMessage(L"C:\\Lumora\\Result is a file, where the setup makes a folder.");
    EXPECT_NE(error, nullptr) << "the failure was not told; windows: " << Describe(TopWindows());
    if (error)
        testsupport::PressDialogButton(error, IDOK);
    ASSERT_TRUE(loader.Wait(testsupport::kWaitLimit).has_value()) << "the setup did not end";

    EXPECT_FALSE(fs::exists(ProgramFolder())) << "the programs' folder the run made stays";
    EXPECT_FALSE(fs::exists(InMakerFolder("Work"))) << "the build folder the run made stays";
    EXPECT_TRUE(fs::is_directory(kMakerFolder)) << "the maker's folder was there before";
    EXPECT_EQ(Contents(InMakerFolder("Result")), "a file where a folder goes");
    EXPECT_FALSE(fs::exists(rtl::Utf8Path(CommonMenu())));
    EXPECT_EQ(kit::RegReadString(kMachine, kUninstallKey, "UninstallString", "<gone>"), "<gone>");
}

}  // namespace
