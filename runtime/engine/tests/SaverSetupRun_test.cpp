// Whole screensaver setups run as a user runs them: the self-extracting file
// is started without parameters, the maker's loader unpacks the real engine
// and writes files.inf, the engine installs into the system folder and shows
// "Setup complete", which the test finishes. Then everything the install
// leaves is checked, and the installed uninstaller takes it away again. Also
// the engine itself on a files.inf it must refuse.
#include <media/MediaFile.h>
#include <rtl/Unicode.h>
#include <testsupport/Process.h>
#include <testsupport/TestData.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "PendingRemoval.h"
#include "ProgramOutput.h"
#include "SaverSetup.h"

namespace {

namespace fs = std::filesystem;
using namespace enginetest;
using namespace std::chrono_literals;

constexpr const char* UninstallRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Text(const Bytes& Data) { return {Data.begin(), Data.end()}; }

// A visible top-level window of any process with this caption.
HWND FindCaption(const std::wstring& Caption)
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
HWND FindChildText(HWND Parent, const std::wstring& Text)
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

std::string MachineValue(const std::string& Key, const std::string& Name)
{
    wchar_t buffer[2048];
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(Key).c_str(), rtl::Utf8ToWide(Name).c_str(), RRF_RT_REG_SZ,
                     nullptr, buffer, &size) != ERROR_SUCCESS)
        return "<none>";
    return rtl::WideToUtf8(buffer);
}

bool MachineKeyExists(const std::string& Key)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(Key).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The values of a RunOnce key that name Text.
std::vector<std::string> RunOnceValuesNaming(HKEY Root, const std::string& Text)
{
    std::vector<std::string> found;
    HKEY key = nullptr;
    if (RegOpenKeyExW(Root, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return found;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512], data[2048];
        DWORD nameSize = 512, dataSize = sizeof(data), type = 0;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        const std::string line = rtl::WideToUtf8(name) + "=" + rtl::WideToUtf8(data);
        if (line.find(Text) != std::string::npos)
            found.push_back(line);
    }
    RegCloseKey(key);
    return found;
}

class SaverSetupRun : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        savedTemp_ = temp;
        root_ = rtl::WideToUtf8(temp) + "engine-run-" + std::to_string(GetCurrentProcessId());
        fs::remove_all(rtl::Utf8Path(root_));
        fs::create_directories(rtl::Utf8Path(Tmp()));
        fs::create_directories(rtl::Utf8Path(root_ + "\\dist"));
        // The loader, the engine and its cleanup take their temporary folder
        // from here; the test sees what is left in it.
        SetEnvironmentVariableW(L"TMP", rtl::Utf8ToWide(Tmp()).c_str());
        SetEnvironmentVariableW(L"TEMP", rtl::Utf8ToWide(Tmp()).c_str());

        files_.Saver = loadertest::ReadWholeFile(testsupport::BuiltProgram(L"LumoraPlayer.scr"));
        files_.Uninstaller = loadertest::ReadWholeFile(testsupport::BuiltProgram(L"UnInstall.exe"));
        media::MediaSettings settings;
        settings.saverName = "Ocean Screen Saver";
        const std::string mediaPath = root_ + "\\show.smf";
        media::WriteMediaFile(mediaPath, settings, {testsupport::DataPath("pv_quad.bmp")}, "");
        files_.Media = loadertest::ReadWholeFile(rtl::Utf8ToWide(mediaPath));

        ForgetEverything();
    }

    void TearDown() override
    {
        SetEnvironmentVariableW(L"TMP", savedTemp_.c_str());
        SetEnvironmentVariableW(L"TEMP", savedTemp_.c_str());
        ForgetEverything();
        std::error_code ignored;
        fs::remove_all(rtl::Utf8Path(root_), ignored);
    }

    // No saver of these tests, no uninstaller and no files.inf in the system
    // folder; the screensaver switched off as a user might have it.
    void ForgetEverything()
    {
        for (const std::string title : Titles) {
            fs::remove(rtl::Utf8Path(InSystem(title + ".scr")));
            fs::remove(rtl::Utf8Path(InSystem(title + ".smf")));
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(UninstallRoot + title).c_str());
        }
        fs::remove(rtl::Utf8Path(InSystem("uninstall.exe")));
        fs::remove(rtl::Utf8Path(InSystem("files.inf")));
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

    std::string Tmp() const { return root_ + "\\tmp"; }
    static std::string InSystem(const std::string& Name) { return SystemDir() + "\\" + Name; }

    // Runs the setup of Title to its "Setup complete" page, checks that the
    // page is drawn, finishes it and waits for the engine to end.
    void InstallThroughSetup(const std::string& Title)
    {
        const std::string setup = root_ + "\\dist\\" + Title + " Setup.exe";
        loadertest::WriteWholeFile(
            rtl::Utf8ToWide(setup),
            BuildSaverSetup(loadertest::ReadWholeFile(testsupport::BuiltProgram(L"TarvelLoadProgramMaker.exe")),
                            loadertest::ReadWholeFile(testsupport::BuiltProgram(L"Instavo.exe")), Title, files_));
        testsupport::ChildProcess loader(rtl::Utf8ToWide(setup), L"");
        ASSERT_EQ(loader.Wait(60s), std::optional<DWORD>(0)) << "the loader did not start the engine";

        HWND page = nullptr;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return (page = FindCaption(L"Setup complete")) != nullptr; }, 120s))
            << "no \"Setup complete\" page";
        DWORD engineId = 0;
        GetWindowThreadProcessId(page, &engineId);
        HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, engineId);
        ASSERT_NE(engine, nullptr);
        const testsupport::Picture drawn = testsupport::WaitForXArea(
            testsupport::WindowArea(page), [](const testsupport::Picture& p) { return !p.IsUniform(); }, 10s);
        EXPECT_FALSE(drawn.IsUniform()) << "the \"Setup complete\" page is not drawn";

        HWND finish = FindChildText(page, L"Finish");
        EXPECT_NE(finish, nullptr) << "no Finish button";
        if (finish)
            PostMessageW(finish, BM_CLICK, 0, 0);
        const DWORD ended = WaitForSingleObject(engine, 60000);
        CloseHandle(engine);
        ASSERT_EQ(ended, WAIT_OBJECT_0) << "the engine did not end after Finish";
    }

    uninstallertest::RunResult Uninstall(const std::string& Title)
    {
        return uninstallertest::RunWithOutput(rtl::Utf8ToWide(InSystem("uninstall.exe")),
                                              rtl::Utf8ToWide("/quiet " + Title));
    }

    // What Wine's own program list shows.
    static std::string WinesProgramList()
    {
        return uninstallertest::RunWithOutput(rtl::Utf8ToWide(InSystem("uninstaller.exe")), L"--list").Output;
    }

    static constexpr std::array<const char*, 2> Titles = {"Ocean Screen Saver", "Forest Screen Saver"};

    std::wstring savedTemp_;
    std::string root_;
    TSaverFiles files_;
};

TEST_F(SaverSetupRun, InstallsActivatesAndIsUninstalled)
{
    const std::string title = "Ocean Screen Saver";
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup(title));

    EXPECT_EQ(ReadWhole(InSystem(title + ".scr")), Text(files_.Saver));
    EXPECT_EQ(ReadWhole(InSystem(title + ".smf")), Text(files_.Media));
    EXPECT_EQ(ReadWhole(InSystem("uninstall.exe")), Text(files_.Uninstaller));
    EXPECT_EQ(ReadWhole(InSystem("files.inf")), "C:\\Lumora\\Work\\Ocean Screen Saver.scr\r\n"
                                                "C:\\Lumora\\Work\\Ocean Screen Saver.smf\r\n"
                                                "C:\\Lumora\\Work\\\\uninstall.exe\r\n");

    const std::string shortPath = ShortPathOf(InSystem(title + ".scr"));
    EXPECT_EQ(BootScreenSaver(), title + ".scr");
    EXPECT_EQ(BootScreenSaver(L"SYSTEM.INI"), SystemDir() + "\\" + shortPath.substr(shortPath.rfind('\\') + 1));
    EXPECT_EQ(DesktopValue(L"SCRNSAVE.EXE"), shortPath);
    EXPECT_EQ(DesktopValue(L"ScreenSaveActive"), "1");

    const std::string key = UninstallRoot + title;
    EXPECT_EQ(MachineValue(key, "DisplayName"), title);
    EXPECT_EQ(MachineValue(key, "UninstallString"), "\"" + InSystem("uninstall.exe") + "\" " + title);
    EXPECT_NE(WinesProgramList().find(title), std::string::npos) << WinesProgramList();

    // The cleanup batch removes the loader's folder once the engine has ended.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return fs::is_empty(rtl::Utf8Path(Tmp())); }, 30s))
        << "left in the temporary folder: " << fs::directory_iterator(rtl::Utf8Path(Tmp()))->path().string();
    EXPECT_EQ(RunOnceValuesNaming(HKEY_LOCAL_MACHINE, "Instavo"), std::vector<std::string>{});
    EXPECT_EQ(RunOnceValuesNaming(HKEY_CURRENT_USER, "Instavo"), std::vector<std::string>{});

    const uninstallertest::RunResult removal = Uninstall(title);
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Output;
    EXPECT_FALSE(Exists(InSystem(title + ".scr")));
    EXPECT_FALSE(Exists(InSystem(title + ".smf")));
    EXPECT_FALSE(MachineKeyExists(key));
    EXPECT_EQ(WinesProgramList().find(title), std::string::npos);
    EXPECT_TRUE(uninstallertest::RemovalPending("system32\\uninstall.exe")) << "no other saver needs the uninstaller";
}

TEST_F(SaverSetupRun, SecondSaverKeepsTheSharedUninstaller)
{
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup("Ocean Screen Saver"));
    ASSERT_NO_FATAL_FAILURE(InstallThroughSetup("Forest Screen Saver"));
    EXPECT_EQ(BootScreenSaver(), "Forest Screen Saver.scr") << "the last saver installed is the active one";

    EXPECT_EQ(Uninstall("Ocean Screen Saver").ExitCode, 0u);

    EXPECT_FALSE(Exists(InSystem("Ocean Screen Saver.scr")));
    EXPECT_TRUE(Exists(InSystem("Forest Screen Saver.scr")));
    EXPECT_TRUE(Exists(InSystem("uninstall.exe")));
    EXPECT_FALSE(uninstallertest::RemovalPending("system32\\uninstall.exe"))
        << "the uninstaller goes although the second saver still needs it";
    EXPECT_TRUE(MachineKeyExists(std::string(UninstallRoot) + "Forest Screen Saver"));
}

// The engine started on a files.inf it cannot use shows the error once and
// ends; nothing is installed.
struct TRefusedCase {
    const char* what;
    std::optional<std::string> filesInf;  // nothing: no files.inf
    std::wstring message;                 // as the error box shows it
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out) { *Out << Case.what; }

class RefusedFilesInf : public testing::TestWithParam<TRefusedCase> {
protected:
    void TearDown() override { fs::remove(rtl::Utf8Path(SystemDir() + "\\files.inf")); }
};

TEST_P(RefusedFilesInf, IsShownOnceAndTheEngineEnds)
{
    const std::string filesInf = SystemDir() + "\\files.inf";
    fs::remove(rtl::Utf8Path(filesInf));
    if (GetParam().filesInf)
        WriteWhole(filesInf, *GetParam().filesInf);

    testsupport::ChildProcess engine(testsupport::BuiltProgram(L"Instavo.exe"), L"");
    const HWND box = testsupport::FindWindowWait(engine.Id(), L"#32770", 30s);
    ASSERT_NE(box, nullptr) << "no error shown";
    EXPECT_EQ(testsupport::MessageBoxText(box), GetParam().message);
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_TRUE(engine.Wait(30s).has_value()) << "the engine went on after its files.inf error";
    EXPECT_FALSE(Exists(SystemDir() + "\\Refused Screen Saver.scr"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFilesInf,
    testing::Values(TRefusedCase{"Missing", std::nullopt, L"files.inf file not found."},
                    TRefusedCase{"TwoLines",
                                 "C:\\Lumora\\Work\\Refused Screen Saver.scr\r\nC:\\Lumora\\Work\\Refused.smf\r\n",
                                 L"There is no files to install."},
                    TRefusedCase{"HostileName",
                                 "C:\\Lumora\\Work\\..\\/Refused Screen Saver.scr\r\nC:\\Lumora\\Work\\Refused.smf\r\n"
                                 "C:\\Lumora\\Work\\\\uninstall.exe\r\n",
                                 L"files.inf names a file that cannot be installed: \"/Refused Screen Saver.scr\""}),
    [](const testing::TestParamInfo<TRefusedCase>& info) { return std::string(info.param.what); });

}  // namespace
