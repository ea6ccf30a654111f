// The uninstaller run under Wine on uninstall keys written in the layout the
// installation writes: files, shortcuts, shared files, server entries, the
// screensaver settings and a second product sharing the uninstaller.
#include <kit/routines_API.h>
#include <kit/routines_Registry.h>
#include <rtl/ScopeExit.h>
#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <vcl/IniFiles.h>
#include <vcl/ProtectedFolder.h>
#include <vcl/Registry.h>
#include <testsupport/Process.h>
#include <testsupport/UnixLink.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PendingRemoval.h"
#include "ProgramOutput.h"

namespace {

namespace fs = std::filesystem;
using uninstallertest::RemovalPending;
using namespace std::chrono_literals;

constexpr const char* kUninstallRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kSharedDlls = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE in the kit's root index
// The record of a setup run under way, or of one that was killed.
constexpr const char* kRunRecord = "\\SOFTWARE\\Tarvel\\Run";

bool Exists(const std::string& path) { return fs::exists(rtl::Utf8Path(path)); }

void Touch(const std::string& path)
{
    fs::create_directories(rtl::Utf8Path(path).parent_path());
    std::ofstream(rtl::Utf8Path(path)) << "content";
}

bool KeyExists(const std::string& key)
{
    vcl::TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    return reg.KeyExists(key);
}

// A product installed into a folder of its own, with the uninstaller copied
// in as "uninstall.exe" and its key written as the installation writes it.
class UninstallerRun : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        product_ = "Lumora Test " + name;
        other_ = "Lumora Other " + name;
        root_ = rtl::PathToUtf8(fs::temp_directory_path() / rtl::Utf8Path("uninst-" + name));
        fs::remove_all(rtl::Utf8Path(root_));
        fs::create_directories(rtl::Utf8Path(root_));
        uninstaller_ = root_ + "\\uninstall.exe";
        fs::copy_file(testsupport::BuiltProgram(L"UnInstall.exe"), rtl::Utf8Path(uninstaller_));
        CleanRegistry();
        kit::RegWriteString(kMachine, Key(product_), "DisplayName", product_);
        kit::RegWriteString(kMachine, Key(product_), "UninstallString", "\"" + uninstaller_ + "\" " + product_);
    }

    void TearDown() override
    {
        CleanRegistry();
        std::error_code ignored;
        fs::remove_all(rtl::Utf8Path(root_), ignored);
    }

    void CleanRegistry()
    {
        kit::RegDeleteKeyTree(kMachine, Key(product_));
        kit::RegDeleteKeyTree(kMachine, Key(other_));
        vcl::TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(kSharedDlls, false))
            for (const auto& name : reg.GetValueNames())
                if (name.find(root_) == 0 || name.find(kit::GetShortPath(root_)) == 0)
                    reg.DeleteValue(name);
    }

    static std::string Key(const std::string& product) { return kUninstallRoot + product; }

    // Lists `text` as the next "File" value of `subkey` ("Files", "Files1", "ActiveX").
    void Record(const std::string& subkey, const std::string& text)
    {
        const std::string key = Key(product_) + "\\" + subkey;
        const int entries = std::stoi(kit::RegReadString(kMachine, key, "Entries", "0")) + 1;
        kit::RegWriteString(kMachine, key, "File" + std::to_string(entries), text);
        kit::RegWriteString(kMachine, key, "Entries", std::to_string(entries));
    }

    std::string InstallFile(const std::string& relative, const std::string& subkey = "Files")
    {
        const std::string path = root_ + "\\" + relative;
        Touch(path);
        Record(subkey, path);
        return path;
    }

    // The exit code of a quiet run; a run that does not end within its
    // limit fails the test, saying so.
    DWORD RunQuiet(const std::string& product)
    {
        testsupport::ChildProcess run(rtl::Utf8ToWide(uninstaller_), rtl::Utf8ToWide("/quiet " + product));
        const std::optional<DWORD> code = run.Wait(60s);
        if (!code)
            ADD_FAILURE() << uninstaller_ << " /quiet " << product << " did not end within 60 s";
        return code.value_or(0xFFFFFFFF);
    }

    std::string product_, other_, root_, uninstaller_;
};

TEST_F(UninstallerRun, RemovesRecordedFilesKeepsSharedAndTheSharedUninstaller)
{
    const std::string saver = InstallFile("Test Saver.scr");
    const std::string media = InstallFile("Test Saver.smf");
    const std::string link = InstallFile("Menu\\Test Group\\Test Saver.lnk");
    const std::string gone = root_ + "\\Already Gone.txt";
    Record("Files", gone);
    const std::string shared = InstallFile("shared.dll", "Files1");
    const std::string lastUser = InstallFile("last user.dll", "Files1");
    const std::string unlisted = root_ + "\\unlisted.txt";
    Touch(unlisted);
    kit::RegWriteInteger(kMachine, kSharedDlls, shared, 2);
    kit::RegWriteInteger(kMachine, kSharedDlls, lastUser, 1);
    // A second product installed the same uninstaller.
    kit::RegWriteString(kMachine, Key(other_), "UninstallString", "\"" + uninstaller_ + "\" " + other_);

    EXPECT_EQ(RunQuiet(product_), 0u);

    EXPECT_FALSE(Exists(saver));
    EXPECT_FALSE(Exists(media));
    EXPECT_FALSE(Exists(link));
    EXPECT_FALSE(Exists(root_ + "\\Menu\\Test Group")) << "an emptied shortcut folder is removed";
    EXPECT_TRUE(Exists(root_ + "\\Menu")) << "only the folder that held the shortcut";
    EXPECT_TRUE(Exists(shared));
    EXPECT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, shared, -1), 1);
    EXPECT_FALSE(Exists(lastUser));
    EXPECT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, lastUser, -1), -1);
    EXPECT_TRUE(Exists(unlisted));
    EXPECT_TRUE(Exists(uninstaller_));
    EXPECT_FALSE(RemovalPending(fs::path(root_).filename().string() + "\\uninstall.exe"));
    EXPECT_FALSE(KeyExists(Key(product_)));
    EXPECT_TRUE(KeyExists(Key(other_)));
}

TEST_F(UninstallerRun, ClearsScreensaverSettingsOnlyWhenTheyNameTheRemovedSaver)
{
    const std::string saver = InstallFile("Test Saver.scr");
    const std::string shortSaver = kit::GetShortPath(saver);
    vcl::WriteIniEntry("", "boot", "SCRNSAVE.EXE", "TEST SAVER.SCR");
    vcl::WriteIniEntry("system.ini", "boot", "SCRNSAVE.EXE", shortSaver);
    {
        vcl::TRegistry user;
        ASSERT_TRUE(user.OpenKey("\\Control Panel\\Desktop", true));
        user.WriteString("SCRNSAVE.EXE", saver);
    }
    EXPECT_EQ(RunQuiet(product_), 0u);
    EXPECT_EQ(vcl::ReadIniEntry("", "boot", "SCRNSAVE.EXE", "<none>"), "<none>");
    EXPECT_EQ(vcl::ReadIniEntry("system.ini", "boot", "SCRNSAVE.EXE", "<none>"), "<none>");
    vcl::TRegistry user(KEY_READ);
    ASSERT_TRUE(user.OpenKeyReadOnly("\\Control Panel\\Desktop"));
    EXPECT_FALSE(user.ValueExists("SCRNSAVE.EXE"));
}

TEST_F(UninstallerRun, KeepsScreensaverSettingsNamingAnotherSaver)
{
    InstallFile("Test Saver.scr");
    const std::string otherSaver = root_ + "\\Another Saver.scr";
    vcl::WriteIniEntry("", "boot", "SCRNSAVE.EXE", "Another Saver.scr");
    vcl::WriteIniEntry("system.ini", "boot", "SCRNSAVE.EXE", otherSaver);
    {
        vcl::TRegistry user;
        ASSERT_TRUE(user.OpenKey("\\Control Panel\\Desktop", true));
        user.WriteString("SCRNSAVE.EXE", otherSaver);
    }
    EXPECT_EQ(RunQuiet(product_), 0u);
    EXPECT_EQ(vcl::ReadIniEntry("", "boot", "SCRNSAVE.EXE", ""), "Another Saver.scr");
    EXPECT_EQ(vcl::ReadIniEntry("system.ini", "boot", "SCRNSAVE.EXE", ""), otherSaver);
    vcl::TRegistry user(KEY_READ);
    ASSERT_TRUE(user.OpenKeyReadOnly("\\Control Panel\\Desktop"));
    EXPECT_EQ(user.ReadString("SCRNSAVE.EXE"), otherSaver);
}

TEST_F(UninstallerRun, ServerEntryOfAFileAlreadyGoneIsSkipped)
{
    Record("ActiveX", root_ + "\\Missing Viewer.ocx;0");
    const std::string media = InstallFile("Test Saver.smf");
    EXPECT_EQ(RunQuiet(product_), 0u);
    EXPECT_FALSE(Exists(media));
    EXPECT_FALSE(KeyExists(Key(product_)));
}

TEST_F(UninstallerRun, LibraryServerIsUnregisteredInItsFolderThenDeleted)
{
    const std::string server = root_ + "\\Server\\Viewer.ocx";
    fs::create_directories(rtl::Utf8Path(root_ + "\\Server"));
    fs::copy_file(rtl::Utf8Path(testsupport::BuiltFolder() + "\\fixture_com_server.dll"), rtl::Utf8Path(server));
    Record("ActiveX", server + ";0");
    EXPECT_EQ(RunQuiet(product_), 0u);
    EXPECT_TRUE(Exists(root_ + "\\Server\\unregistered.txt"));
    EXPECT_FALSE(Exists(server));
}

TEST_F(UninstallerRun, UnknownProductIsRefusedAndNothingIsTouched)
{
    const std::string saver = InstallFile("Test Saver.scr");
    EXPECT_EQ(RunQuiet(product_ + " Not Installed"), 2u);
    EXPECT_TRUE(Exists(saver));
    EXPECT_TRUE(KeyExists(Key(product_)));

    testsupport::ChildProcess run(rtl::Utf8ToWide(uninstaller_), rtl::Utf8ToWide("No Such Product"));
    HWND box = testsupport::FindWindowWait(run.Id(), L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(testsupport::MessageBoxText(box).find(L"\"No Such Product\" is not installed"), std::wstring::npos);
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_EQ(run.Wait(30s).value_or(0xFFFFFFFF), 2u);
}

// A killed setup's record names its loader's folder in Windows' temporary
// folder, where any user makes folders: once that folder is gone (a disk
// cleanup), another account may make one of the name and fill it. The
// uninstaller sweeps the killed run whatever it is asked to remove, and
// leaves a folder whose rights keep nobody out as it is, with what it holds
// (Wine shows every folder so: the sweep's own tests show a folder closed to
// others going). The record goes.
TEST_F(UninstallerRun, KilledRunsFolderThatKeepsNobodyOutStaysWithItsContent)
{
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(vcl::AdminTempFolder(temp, MAX_PATH + 1), 0u);
    char digits[17];
    std::snprintf(digits, sizeof digits, "5eed%012lx", GetCurrentProcessId());
    const std::string folder = rtl::WideToUtf8(temp) + "tvl" + digits;
    ASSERT_EQ(rtl::ExtractFileName(folder).size(), 19u);
    Touch(folder + "\\planted.txt");
    Touch(folder + "\\inner\\planted.txt");
    const rtl::ScopeExit removed([&] {
        std::error_code ignored;
        fs::remove_all(rtl::Utf8Path(folder), ignored);
    });
    kit::RegWriteString(kMachine, kRunRecord, "Program", folder + "\\setup.exe");

    EXPECT_EQ(RunQuiet("\"No Such Product\""), 2u);

    EXPECT_TRUE(Exists(folder + "\\planted.txt"));
    EXPECT_TRUE(Exists(folder + "\\inner\\planted.txt"));
    EXPECT_FALSE(KeyExists(kRunRecord));
}

TEST_F(UninstallerRun, KeyOfAnotherUninstallerIsRefused)
{
    const std::string saver = InstallFile("Test Saver.scr");
    kit::RegWriteString(kMachine, Key(product_), "UninstallString", "MsiExec.exe /X{00000000-0000-0000-0000-1}");
    EXPECT_EQ(RunQuiet(product_), 2u);
    EXPECT_TRUE(Exists(saver));
    EXPECT_TRUE(KeyExists(Key(product_)));
}

TEST_F(UninstallerRun, AsksFirstAndAnswerNoRemovesNothing)
{
    const std::string saver = InstallFile("Test Saver.scr");
    testsupport::ChildProcess run(rtl::Utf8ToWide(uninstaller_), rtl::Utf8ToWide(product_));
    HWND box = testsupport::FindWindowWait(run.Id(), L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(testsupport::MessageBoxText(box).find(L"Are you sure you want to remove"), std::wstring::npos);
    testsupport::PressDialogButton(box, IDNO);
    EXPECT_EQ(run.Wait(30s).value_or(0xFFFFFFFF), 3u);
    EXPECT_TRUE(Exists(saver));
    EXPECT_TRUE(KeyExists(Key(product_)));
}

TEST_F(UninstallerRun, ListShowsTheProductBeforeAndNotAfter)
{
    InstallFile("Test Saver.scr");
    const std::wstring program = rtl::Utf8ToWide(uninstaller_);
    uninstallertest::RunResult before = uninstallertest::RunWithOutput(program, L"--list");
    EXPECT_EQ(before.ExitCode, 0u);
    EXPECT_NE(before.Output.find(product_ + "\r\n"), std::string::npos) << before.Output;
    EXPECT_EQ(RunQuiet(product_), 0u);
    uninstallertest::RunResult after =
        uninstallertest::RunWithOutput(testsupport::BuiltProgram(L"UnInstall.exe"), L"--list");
    EXPECT_EQ(after.ExitCode, 0u);
    EXPECT_EQ(after.Output.find(product_ + "\r\n"), std::string::npos) << after.Output;
}

// The batch that deletes the uninstaller's own file once it has ended is
// handed none of the uninstaller's standard handles: whoever reads the
// uninstaller's output (a script, a test) sees its end when the uninstaller
// ends, not when the batch does. The test keeps the uninstaller's file open,
// so that the batch waits for it meanwhile.
TEST_F(UninstallerRun, ItsOutputEndsWithItNotWithTheBatchThatDeletesItsFile)
{
    InstallFile("Test Saver.scr");
    HANDLE held = CreateFileW(rtl::Utf8ToWide(uninstaller_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    rtl::ScopeExit release([&] {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    });
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    rtl::ScopeExit closeRead([&] { CloseHandle(readEnd); });
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + rtl::Utf8ToWide(uninstaller_) + L"\" /quiet " + rtl::Utf8ToWide(product_);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(rtl::Utf8ToWide(uninstaller_).c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    ASSERT_TRUE(started);
    CloseHandle(process.hThread);
    const DWORD ended = WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    ASSERT_EQ(ended, WAIT_OBJECT_0) << "the uninstaller did not end";
    EXPECT_EQ(code, 0u);

    // Once every writer has let go, the pipe reports its end.
    const auto outputEnded = [&] {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE;
        char buffer[256];
        DWORD read = 0;
        if (available > 0)
            ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr);
        return false;
    };
    EXPECT_TRUE(testsupport::WaitUntil(outputEnded)) << "a program the uninstaller started holds its output";
    EXPECT_TRUE(Exists(uninstaller_)) << "the batch no longer waits: the test shows nothing";

    CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(uninstaller_); }, 60s))
        << "the batch did not delete the uninstaller's file once it was free";
}

// The uninstaller no other product names deletes its own file soon after it
// has ended, not at the next restart. The folder it lay in goes with it only
// when the removal already takes that folder (one that held a removed
// shortcut); its emptied product folder stays.
TEST_F(UninstallerRun, OwnFileGoesOnceEndedWithAFolderOnlyWhenThatFolderIsRemoved)
{
    struct Case {
        const char* Where;    // the uninstaller's folder under the product's
        bool ShortcutBeside;  // a removed shortcut lies in that folder too
    };
    for (const Case& c : {Case{"", false}, Case{"\\Menu\\Test Group", true}}) {
        SCOPED_TRACE(c.Where);
        const std::string folder = root_ + c.Where;
        uninstaller_ = folder + "\\uninstall.exe";
        fs::create_directories(rtl::Utf8Path(folder));
        fs::copy_file(testsupport::BuiltProgram(L"UnInstall.exe"), rtl::Utf8Path(uninstaller_),
                      fs::copy_options::overwrite_existing);
        kit::RegWriteString(kMachine, Key(product_), "UninstallString", "\"" + uninstaller_ + "\" " + product_);
        const std::string saver = InstallFile("Test Saver.scr");
        if (c.ShortcutBeside)
            InstallFile(std::string(c.Where).substr(1) + "\\Test Saver.lnk");

        ASSERT_EQ(RunQuiet(product_), 0u);

        EXPECT_FALSE(Exists(saver));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(uninstaller_); }))
            << "the uninstaller's file is still there after it ended";
        EXPECT_FALSE(RemovalPending(fs::path(root_).filename().string() + c.Where + "\\uninstall.exe"))
            << "no removal left over for the next restart";
        if (c.ShortcutBeside) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !Exists(folder); }))
                << "the emptied shortcut folder goes once the uninstaller's file has";
        }
        EXPECT_TRUE(Exists(root_)) << "the emptied product folder was never to be removed";
    }
}

// The folders that the product's programs made for each user in a folder it
// lists (the maker's build folder, "<SID>" and "<SID>.<16 hex>"): the empty
// ones go, and the listed folder after them; what a user left in one keeps
// it, and the listed folder with it. A link named like a user's folder is
// never passed on: the empty folder it leads to stays (Wine deletes the
// target of a link handed to it).
TEST_F(UninstallerRun, EmptyUserFoldersGoBeforeTheListedFolderThatHoldsThem)
{
    constexpr const char* kUser = "S-1-5-21-0-0-0-1000";
    constexpr const char* kOther = "S-1-5-21-0-0-0-1001";
    const std::string fresh = std::string(kUser) + ".0123456789abcdef";
    struct Case {
        const char* what;
        std::vector<std::string> empty;  // empty folders in the listed one
        const char* file;                // a file a user left there, or none
        const char* link;                // a link there to an empty folder elsewhere, or none
        std::vector<std::string> gone;   // what the removal takes
        bool listedGoes;
    };
    const Case cases[] = {
        {"empty user folders", {kUser, fresh}, nullptr, nullptr, {kUser, fresh}, true},
        {"a user's build left", {kUser}, "S-1-5-21-0-0-0-1001\\Show.smf", nullptr, {kUser}, false},
        {"a folder of another name", {kUser, "Project"}, nullptr, nullptr, {kUser}, false},
        {"a link named like a user's folder", {kUser}, nullptr, kOther, {kUser}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string listed = root_ + "\\Work", elsewhere = root_ + "\\Elsewhere";
        fs::remove_all(rtl::Utf8Path(listed));
        fs::create_directories(rtl::Utf8Path(elsewhere));
        for (const std::string& name : c.empty)
            fs::create_directories(rtl::Utf8Path(listed + "\\" + name));
        if (c.file)
            Touch(listed + "\\" + c.file);
        // Removed whatever the outcome: a Windows call would take the
        // folder it leads to, and leave the link in the way of the next run.
        rtl::ScopeExit unlink([&] {
            if (c.link)
                testsupport::RemoveUnixLink(rtl::Utf8Path(listed + "\\" + c.link));
        });
        if (c.link)
            ASSERT_TRUE(testsupport::MakeUnixLink(rtl::Utf8Path(listed + "\\" + c.link), rtl::Utf8Path(elsewhere)));
        if (!Exists(uninstaller_))
            fs::copy_file(testsupport::BuiltProgram(L"UnInstall.exe"), rtl::Utf8Path(uninstaller_));
        kit::RegWriteString(kMachine, Key(product_), "UninstallString", "\"" + uninstaller_ + "\" " + product_);
        kit::RegWriteString(kMachine, Key(product_) + "\\Folders", "Folder1", listed);
        kit::RegWriteString(kMachine, Key(product_) + "\\Folders", "Entries", "1");

        ASSERT_EQ(RunQuiet(product_), 0u);

        for (const std::string& name : c.empty) {
            const bool goes = std::ranges::find(c.gone, name) != c.gone.end();
            EXPECT_EQ(Exists(listed + "\\" + name), !goes) << name;
        }
        if (c.file)
            EXPECT_TRUE(Exists(listed + "\\" + c.file)) << "what a user left";
        EXPECT_EQ(Exists(listed), !c.listedGoes);
        EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(elsewhere))) << "the folder a link leads to";
        // The uninstaller's file goes after it ends; the next run needs it.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !Exists(uninstaller_); }));
    }
}

TEST_F(UninstallerRun, AnsweredYesReportsAFileItCouldNotRemove)
{
    const std::string media = InstallFile("Test Saver.smf");
    const std::string held = InstallFile("Held Open.dat");
    HANDLE open = CreateFileW(rtl::Utf8ToWide(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    rtl::ScopeExit close([&] { CloseHandle(open); });

    testsupport::ChildProcess run(rtl::Utf8ToWide(uninstaller_), rtl::Utf8ToWide(product_));
    HWND question = testsupport::FindWindowWait(run.Id(), L"#32770");
    ASSERT_NE(question, nullptr);
    testsupport::PressDialogButton(question, IDYES);
    HWND report = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        report = testsupport::FindTopLevel(run.Id(), L"#32770");
        return report && report != question && IsWindow(report) &&
               testsupport::MessageBoxText(report).find(L"could not be") != std::wstring::npos;
    }));
    const std::wstring text = testsupport::MessageBoxText(report);
    EXPECT_NE(text.find(rtl::Utf8ToWide("The file " + held + " could not be removed")), std::wstring::npos)
        << rtl::WideToUtf8(text);
    EXPECT_EQ(text.find(L"Test Saver.smf"), std::wstring::npos) << rtl::WideToUtf8(text);
    testsupport::PressDialogButton(report, IDOK);
    EXPECT_EQ(run.Wait(30s).value_or(0xFFFFFFFF), 1u);
    EXPECT_FALSE(Exists(media));
    EXPECT_TRUE(Exists(held));
}

}  // namespace
