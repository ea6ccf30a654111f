// Telling the system about installed files, on the machine: the help index
// and the shared-library counts in the registry, and real COM servers (the
// fixtures of tests/fixtures) registering themselves from the folder they
// were installed to. Every test ends with the current directory it started
// with and no COM left set up on its thread.
#include "kit/FileRegistration.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "RegistryScratch.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "rtl/FileUtils.h"
#include "rtl/ScopeExit.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "testsupport/Process.h"
#include "vcl/Registry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHelpKey = "\\SOFTWARE\\Microsoft\\Windows\\Help";
constexpr const char* kSharedDllsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr const char* kComponent = "Viewer";

std::string CurrentDirectory()
{
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return rtl::WideToUtf8(folder);
}

// True when nothing set up COM on this thread: a multi-threaded set-up is
// then possible and new.
bool ThreadHasNoCom()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr))
        CoUninitialize();
    return hr == S_OK;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(rtl::Utf8Path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A value of the machine's registry as the tests write and compare it:
// "" none, "4" the integer 4, "'4'" the text 4.
std::string MachineValue(const char* key, const std::string& name)
{
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(key, false) || !registry.ValueExists(name))
        return "";
    if (registry.GetDataType(name) == vcl::rdInteger)
        return std::to_string(registry.ReadInteger(name));
    std::string text(1, '\'');
    text += registry.ReadString(name);
    text += '\'';
    return text;
}

void SetMachineValue(const char* key, const std::string& name, const std::string& value)
{
    if (value.empty())
        return;
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(key, true));
    if (value.front() == '\'')
        registry.WriteString(name, value.substr(1, value.size() - 2));
    else
        registry.WriteInteger(name, std::stoi(value));
}

class FileRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = rtl::PathToUtf8(fs::temp_directory_path()) + "Lumora Registration " + info->name();
        fs::remove_all(rtl::Utf8Path(root_));
        fs::create_directories(rtl::Utf8Path(root_));
        startDirectory_ = CurrentDirectory();
        ASSERT_TRUE(ThreadHasNoCom());
    }
    void TearDown() override
    {
        EXPECT_EQ(CurrentDirectory(), startDirectory_);
        EXPECT_TRUE(ThreadHasNoCom());
        std::error_code ignored;
        fs::remove_all(rtl::Utf8Path(root_), ignored);
    }

    // A folder below the test's own, with a trailing backslash as install
    // folders have it.
    std::string Folder(const std::string& name)
    {
        fs::create_directories(rtl::Utf8Path(root_ + "\\" + name));
        return root_ + "\\" + name + "\\";
    }
    // Puts the built fixture `fixture` into `folder` as `name`; a fixture
    // name without an extension is a text file of that content instead.
    void Place(const std::string& fixture, const std::string& folder, const std::string& name)
    {
        if (fixture.find('.') == std::string::npos) {
            std::ofstream(rtl::Utf8Path(folder + name)) << fixture;
            return;
        }
        fs::copy_file(rtl::Utf8Path(testsupport::BuiltFolder() + "\\" + fixture), rtl::Utf8Path(folder + name));
    }

    kittest::TRegistryScratch registry_;  // HKCU and HKLM are the test's own
    std::string root_;
    std::string startDirectory_;
};

// --- help index ----------------------------------------------------------------

TEST_F(FileRegistration, HelpFileNamesItsFolderInUpperCase)
{
    const struct {
        const char* destName;
        const char* destFolder;
        const char* valueName;
        const char* value;
    } cases[] = {
        {"Manual.hlp", "C:\\App\\", "MANUAL.HLP", "'C:\\App'"},
        {"guide.Hlp", "C:\\Program Files\\My App", "GUIDE.HLP", "'C:\\Program Files\\My App'"},
    };
    for (const auto& c : cases) {
        kit::RegisterHelpFile(c.destName, c.destFolder);
        EXPECT_EQ(MachineValue(kHelpKey, c.valueName), c.value) << c.destName;
    }
}

// --- shared-library counts ---------------------------------------------------------

TEST_F(FileRegistration, SharedLibraryCountGoesOnUnderTheNameItHas)
{
    // What is there before under the short (8.3) and the long name, and what
    // is there after: "" none, "4" a count, "'x'" a text.
    const struct {
        const char* what;
        const char* shortBefore;
        const char* longBefore;
        const char* shortAfter;
        const char* longAfter;
    } cases[] = {
        {"a new file is counted under its long name", "", "", "", "1"},
        {"a count under the short name goes on there", "4", "", "5", ""},
        {"a count under the long name goes on there", "", "2", "", "3"},
        {"the short name wins over the long one", "4", "9", "5", "9"},
        {"a text under the short name is no count", "'x'", "", "'x'", "1"},
        {"a text under the long name counts as 0", "", "'7'", "", "1"},
        {"a count at its largest stays there", "", "2147483647", "", "2147483647"},
    };
    const std::string full = Folder("Long Folder Name") + "Shared Library.dll";
    Place("library", Folder("Long Folder Name"), "Shared Library.dll");
    const std::string shortName = kit::GetShortPath(full);
    ASSERT_NE(shortName, full);

    for (const auto& c : cases) {
        {
            vcl::TRegistry machine;
            machine.SetRootKey(HKEY_LOCAL_MACHINE);
            machine.DeleteKey(kSharedDllsKey);
        }
        SetMachineValue(kSharedDllsKey, shortName, c.shortBefore);
        SetMachineValue(kSharedDllsKey, full, c.longBefore);
        EXPECT_TRUE(kit::UpdateSharedDLLCount(full, kComponent)) << c.what;
        EXPECT_EQ(MachineValue(kSharedDllsKey, shortName), c.shortAfter) << c.what;
        EXPECT_EQ(MachineValue(kSharedDllsKey, full), c.longAfter) << c.what;
    }
}

TEST_F(FileRegistration, SharedLibraryCountsOfTwoRunsAddUp)
{
    const std::string full = Folder("App") + "Shared.dll";
    Place("library", Folder("App"), "Shared.dll");
    EXPECT_TRUE(kit::UpdateSharedDLLCount(full, kComponent));
    EXPECT_TRUE(kit::UpdateSharedDLLCount(full, kComponent));
    EXPECT_EQ(MachineValue(kSharedDllsKey, full), "2");
    EXPECT_EQ(MachineValue(kSharedDllsKey, kit::GetShortPath(full)), "");
}

// Makes HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows a key that lives only
// in memory: the system refuses to create a lasting key below it, as the help
// index and the shared-library counts are.
void MakeWindowsKeyVolatile()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(FileRegistration, RegistryThatCannotBeWrittenIsReported)
{
    const std::string full = Folder("App") + "Shared.dll";
    Place("library", Folder("App"), "Shared.dll");
    MakeWindowsKeyVolatile();
    try {
        kit::UpdateSharedDLLCount(full, kComponent);
        ADD_FAILURE() << "the count was taken as written";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "Could not open the key SharedDLLs key in the registry. File component Viewer. "
                               "GetLastError return: 1021");
    }
    try {
        kit::RegisterHelpFile("Manual.hlp", "C:\\App\\");
        ADD_FAILURE() << "the help index was taken as written";
    } catch (const kit::EIRCannotWriteValue& e) {
        EXPECT_NE(e.Message().find("MANUAL.HLP"), std::string::npos) << e.Message();
    }
}

// --- COM servers ---------------------------------------------------------------------

// A file put in place and registered as a library or a program server.
struct ServerCase {
    const char* fixture;  // a built fixture, or a text for a file that is none
    const char* name;     // its name once installed ("" for none at all)
    const char* failure;  // what the message says, after the path; "" for success
};

TEST_F(FileRegistration, LibraryServersRegisterThemselvesFromTheirFolder)
{
    const ServerCase cases[] = {
        {"fixture_com_server.dll", "Viewer.ocx", ""},
        {"fixture_com_server.dll", "viewer.dll", ""},
        {"fixture_com_server_failing.dll", "Failing.dll",
         ", because the DllRegisterServer function returned a value of -2147220991. The file component is Viewer"},
        {"fixture_plain_library.dll", "Plain.dll",
         ", because the DllRegisterServer function could not be found. The file component is Viewer. The following "
         "value is the value of the GetLastError function: 127"},
        {"not a library", "Broken.ocx", ", because the LoadLibrary("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder("Server Folder");
        const std::string path = folder + c.name;
        Place(c.fixture, folder, c.name);
        try {
            kit::RegisterDLLServer(folder, c.name, kComponent);
            EXPECT_STREQ(c.failure, "");
            vcl::TRegistry user;
            ASSERT_TRUE(user.OpenKey("\\Software\\LumoraTest\\ComServer", false));
            EXPECT_TRUE(_stricmp(user.ReadString("Server").c_str(), path.c_str()) == 0) << user.ReadString("Server");
            EXPECT_EQ(user.ReadString("CurrentDirectory"), root_ + "\\Server Folder");
            user.CloseKey();
            user.DeleteKey("\\Software\\LumoraTest");
        } catch (const kit::IECustomInstallFile& e) {
            EXPECT_EQ(e.Message().rfind("Could not register the ActiveX component, " + path + c.failure, 0), 0u)
                << e.Message();
            EXPECT_STRNE(c.failure, "");
        }
        EXPECT_EQ(CurrentDirectory(), startDirectory_);
        EXPECT_TRUE(ThreadHasNoCom());
        fs::remove_all(rtl::Utf8Path(folder));
    }
}

TEST_F(FileRegistration, ProgramServersAreStartedHiddenAndWaitedFor)
{
    const ServerCase cases[] = {
        {"fixture_exe_server.exe", "Viewer Server.exe", ""},
        {"fixture_exe_server.exe", "viewer.Exe", ""},
        {"fixture_exe_server_failing.exe", "Failing Server.EXE",
         ", because the program ended its registration with the exit code 3. The file component is Viewer"},
        {"not a program", "Broken.exe", ", because the WinExec("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder("Server Folder");
        const std::string path = folder + c.name;
        Place(c.fixture, folder, c.name);
        try {
            kit::RegisterEXEServer(folder, c.name, kComponent);
            EXPECT_STREQ(c.failure, "");
        } catch (const kit::IECustomInstallFile& e) {
            EXPECT_EQ(e.Message().rfind("Could not register the ActiveX component, " + path + c.failure, 0), 0u)
                << e.Message();
            EXPECT_STRNE(c.failure, "");
        }
        if (std::string(c.fixture).find(".exe") != std::string::npos) {
            EXPECT_EQ(ReadFile(folder + "regserver.txt"), "\"" + path + "\" /REGSERVER");
        }
        EXPECT_EQ(CurrentDirectory(), startDirectory_);
        fs::remove_all(rtl::Utf8Path(folder));
    }
}

int gTimerTicks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++gTimerTicks; }

// While the server registers itself the program's windows go on painting:
// the messages of its thread (here a timer's) are handled during the wait.
TEST_F(FileRegistration, ProgramServerStillRunningAfterItsTimeFails)
{
    const std::string folder = Folder("Slow");
    Place("fixture_exe_server_slow.exe", folder, "Slow.exe");
    gTimerTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &CountTick);
    ASSERT_NE(timer, 0u);
    rtl::ScopeExit stopTimer([timer]() noexcept { KillTimer(nullptr, timer); });
    try {
        kit::RegisterEXEServer(folder, "Slow.exe", kComponent, 2s);
        ADD_FAILURE() << "a server still running was taken as registered";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "Could not register the ActiveX component, " + folder +
                                   "Slow.exe, because the program was still registering itself 2 seconds after it "
                                   "was started. The file component is Viewer");
    }
    EXPECT_GE(gTimerTicks, 3) << "no message was handled while the server was waited for";
    // The server was started in its folder; it ends on its own.
    EXPECT_EQ(ReadFile(folder + "regserver.txt"), "\"" + folder + "Slow.exe\" /REGSERVER");
    EXPECT_EQ(CurrentDirectory(), startDirectory_);
}

TEST_F(FileRegistration, ServerThatIsNotThereIsRefusedBeforeAnythingRuns)
{
    const std::string blank =
        "Cannot compress,copy, or install the following file because it's destination directory is blank. File is "
        ":Viewer";
    const std::string folder = Folder("Empty");
    const struct {
        const char* what;
        std::string destFolder;
        const char* destName;
        const char* fileName;
    } cases[] = {
        {"missing library", folder, "Missing.dll", "Missing.dll"},
        {"missing program", folder, "Missing.exe", "Missing.exe"},
        {"blank place", "  ", "", "Missing.dll"},
        {"a folder, not a file", root_ + "\\", "Empty", "Empty.exe"},
    };
    for (const auto& c : cases) {
        try {
            if (rtl::ExtractFileExt(c.fileName) == ".exe")
                kit::RegisterEXEServer(c.destFolder, c.destName, kComponent);
            else
                kit::RegisterDLLServer(c.destFolder, c.destName, kComponent);
            ADD_FAILURE() << c.what;
        } catch (const kit::IECustomInstallFile& e) {
            EXPECT_EQ(e.Message(), blank) << c.what;
        }
        EXPECT_EQ(CurrentDirectory(), startDirectory_) << c.what;
    }
}

// --- the self-registration mark ------------------------------------------------------

TEST(FileRegistrationMark, VersionBlockOfTheFirstTranslationDecides)
{
    const std::string bin = testsupport::BuiltFolder() + "\\";
    const struct {
        std::string path;
        bool selfRegistering;
    } cases[] = {
        {bin + "fixture_com_server.dll", true},      // 040904E4 holds "OLESelfRegister" (empty)
        {bin + "ver_us.dll", false},                 // 040904E4 without it
        {bin + "fixture_plain_library.dll", false},  // no version block
        {bin + "no such file.dll", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::IsOLESelfRegister(c.path), c.selfRegistering) << c.path;
}

}  // namespace
