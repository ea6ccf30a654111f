// Shortcuts made by the kit's shortcut classes, then removed by the built
// uninstaller as a user starts it: a setup installs a program with a
// shortcut on the desktop and the product's folder under the Programs menu
// (two shortcuts and an Internet shortcut); UnInstall.exe, started by the
// command the product's "UninstallString" holds, asks, removes every
// shortcut with the files and the folder they leave empty, and reports.
#include <kit/InstallDriver.h>
#include <kit/cmp_TFileContainer.h>
#include <kit/cmp_TInstallFile.h>
#include <kit/cmp_TInstallShellLink.h>
#include <kit/cmp_TPathSpecifier.h>
#include <kit/routines_ExpandPaths.h>
#include <kit/routines_Registry.h>
#include <rtl/DataModule.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <testsupport/Process.h>
#include <testsupport/Wait.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "InstallTestObjects.h"
#include "SetupScript.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE in the kit's root index

bool Exists(const std::string& path) { return fs::exists(rtl::Utf8Path(path)); }

// The target of a .lnk file as the shell reads it; empty when it cannot.
std::string LinkTarget(const std::string& path)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    std::string target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t buffer[MAX_PATH]{};
        if (SUCCEEDED(file->Load(rtl::Utf8ToWide(path).c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH)))
            target = rtl::WideToUtf8(buffer);
        file->Release();
    }
    link->Release();
    return target;
}

// A command line started as the system starts an UninstallString: the
// whole text, the program's path in quotes first.
class TCommand {
public:
    explicit TCommand(const std::string& commandLine)
    {
        std::wstring text = rtl::Utf8ToWide(commandLine);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_) != FALSE;
    }
    ~TCommand()
    {
        if (!started_)
            return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 255);
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    bool Started() const noexcept { return started_; }
    DWORD Id() const noexcept { return process_.dwProcessId; }
    std::optional<DWORD> Wait(std::chrono::milliseconds limit) const
    {
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// The uninstaller's message box whose text holds `part`, once it shows.
HWND MessageBoxWith(DWORD processId, const std::wstring& part)
{
    HWND box = nullptr;
    testsupport::WaitUntil([&] {
        box = testsupport::FindTopLevel(processId, L"#32770");
        return box && IsWindowVisible(box) && testsupport::MessageBoxText(box).find(part) != std::wstring::npos;
    });
    return box && testsupport::MessageBoxText(box).find(part) != std::wstring::npos ? box : nullptr;
}

class ShortcutsThenUninstall : public testing::Test {
protected:
    void SetUp() override
    {
        key_ = kit::UninstallKeyOf(product_);
        dest_ = scratch_.File("dest");
        scratch_.Write("src\\lumora.exe", "MZ the program");
        fs::create_directories(rtl::Utf8Path(scratch_.File("build")));
        fs::copy_file(testsupport::BuiltProgram(L"UnInstall.exe"), rtl::Utf8Path(scratch_.File("src\\uninstall.exe")));
        // The shell makes its desktop folder on first use; the kit reads where it is.
        wchar_t desktop[MAX_PATH]{};
        ASSERT_EQ(
            SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, desktop),
            S_OK);
        desktop_ = kit::GetDesktopDir();
        ASSERT_TRUE(rtl::SameText(desktop_, rtl::WideToUtf8(desktop))) << desktop_;
        menuFolder_ = kit::GetProgramsDir() + "\\" + product_;
        Clean();
    }

    void TearDown() override { Clean(); }

    void Clean()
    {
        kit::RegDeleteKeyTree(kMachine, key_);
        std::error_code ignored;
        fs::remove(rtl::Utf8Path(desktop_ + "\\lumora.lnk"), ignored);
        fs::remove_all(rtl::Utf8Path(menuFolder_), ignored);
    }

    std::string Dest(const std::string& name) const { return dest_ + "\\" + name; }

    // The setup's run: the program and the uninstaller from the group's
    // archive into one folder, then the desktop shortcut and the product's
    // folder under the Programs menu, every one recorded for the uninstaller.
    void Install()
    {
        rtl::TDataModule module;  // the script form
        const auto [driver, group] = uninstallertest::MakeSetupScript(module, product_, scratch_.File("build"), dest_);
        auto* program = kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(
            &module, scratch_.File("src\\lumora.exe"), group);
        auto* uninstaller = kit::TCustomInstallFile::CreateInContainer<kit::TUninstallEXE>(
            &module, scratch_.File("src\\uninstall.exe"), group);
        group->Compress(kit::coForceNetFilesLocal | kit::coBuild);
        ASSERT_TRUE(Exists(driver->archivePath));

        auto* onDesktop = new kit::TInstallShellLink(&module);
        onDesktop->SetName("DesktopLink");
        onDesktop->SetContainer(driver);
        onDesktop->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsDesktopMenu>(), &module));
        onDesktop->SetDestDir("");
        onDesktop->SetObjectLink(program);

        auto* folder = new kit::TMainLinkGroup(&module);
        folder->SetName("MainFolder");
        // A container given at run time empties the destination, as the
        // object inspector would: the folder is named again after it.
        folder->SetContainer(driver);
        folder->SetDestDir("\\" + product_);
        for (kit::TInstallContainer* target : std::vector<kit::TInstallContainer*>{program, uninstaller}) {
            auto* link = new kit::TInstallMainLink(&module);
            link->SetObjectLink(target);
        }
        auto* web = new kit::TInstallMainLink(&module);
        web->SetLinkName("Lumora on the web.URL");
        web->SetObjectLocation("http://www.example.com/lumora");

        driver->Process();
    }

    kittest::TScratchFolder scratch_{"links-uninst-"};
    const std::string product_ = "Lumora Shortcut Test";
    std::string key_, dest_, desktop_, menuFolder_;
};

TEST_F(ShortcutsThenUninstall, TheUninstallStringRemovesEveryShortcutAndTheEmptyProgramsFolder)
{
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::vector<std::string> shortcuts = {desktop_ + "\\lumora.lnk", menuFolder_ + "\\lumora.lnk",
                                                menuFolder_ + "\\uninstall.lnk",
                                                menuFolder_ + "\\Lumora on the web.URL"};
    EXPECT_TRUE(rtl::SameText(LinkTarget(shortcuts[0]), Dest("lumora.exe"))) << LinkTarget(shortcuts[0]);
    EXPECT_TRUE(rtl::SameText(LinkTarget(shortcuts[1]), Dest("lumora.exe"))) << LinkTarget(shortcuts[1]);
    EXPECT_TRUE(rtl::SameText(LinkTarget(shortcuts[2]), Dest("uninstall.exe"))) << LinkTarget(shortcuts[2]);
    ASSERT_TRUE(Exists(shortcuts[3]));
    // Every shortcut is in the uninstall data, after the installed files.
    std::vector<std::string> recorded;
    const int entries = std::stoi(kit::RegReadString(kMachine, key_ + "\\Files", "Entries", "0"));
    for (int n = 1; n <= entries; ++n)
        recorded.push_back(kit::RegReadString(kMachine, key_ + "\\Files", "File" + std::to_string(n), ""));
    for (const std::string& shortcut : shortcuts)
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), shortcut), 1) << shortcut;
    const std::string uninstallString = kit::RegReadString(kMachine, key_, "UninstallString", "");
    ASSERT_EQ(uninstallString, "\"" + Dest("uninstall.exe") + "\" \"" + product_ + "\"");

    // The user starts the removal as the system's list of programs does.
    TCommand removal(uninstallString);
    ASSERT_TRUE(removal.Started()) << uninstallString;
    HWND question = MessageBoxWith(removal.Id(), L"Are you sure you want to remove \"" + rtl::Utf8ToWide(product_));
    ASSERT_NE(question, nullptr) << "the uninstaller did not ask";
    testsupport::PressDialogButton(question, IDYES);
    HWND report = MessageBoxWith(removal.Id(), L"was removed from this computer.");
    ASSERT_NE(report, nullptr) << "no report, or a report of items left: "
                               << rtl::WideToUtf8(
                                      testsupport::MessageBoxText(testsupport::FindTopLevel(removal.Id(), L"#32770")));
    testsupport::PressDialogButton(report, IDOK);
    EXPECT_EQ(removal.Wait(30s).value_or(0xFFFFFFFF), 0u);

    for (const std::string& shortcut : shortcuts)
        EXPECT_FALSE(Exists(shortcut)) << shortcut;
    EXPECT_FALSE(Exists(Dest("lumora.exe")));
    // No folder is recorded: the uninstaller removes a folder that held a
    // removed shortcut once it is empty, and never one of the shell's own.
    EXPECT_FALSE(Exists(menuFolder_)) << "the product's Programs folder stays";
    EXPECT_TRUE(Exists(desktop_));
    EXPECT_TRUE(Exists(kit::GetProgramsDir()));
    EXPECT_EQ(kit::RegReadString(kMachine, key_, "UninstallString", "<none>"), "<none>");
}

}  // namespace
