// An installation that needs a restart, as its user goes through it: the
// library it replaces is in use, so the new copy waits for Windows' next
// start; the driver asks on the reboot page, shown by its dmReboot manager,
// and the user's choice there decides whether the driver asks Windows to
// restart. HKEY_LOCAL_MACHINE is a scratch key of the test's own, and nothing
// ever restarts or moves: the restart request and the delayed move are
// recorded.
#include <vcl/Application.h>
#include <vcl/MessageDialog.h>
#include <vcl/Registry.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "HeldFile.h"
#include "PageScript.h"
#include "RegistryScratch.h"
#include "ScratchFolder.h"
#include "WizardTestProgram.h"
#include "kit/InUseReplacement.h"
#include "kit/KitState.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "wizard/PageUnits.h"
#include "wizard/dlgcmp_TReboot.h"
#include "wizard/ordlg_Reboot.h"

namespace wizardtest {
namespace {

int rebootRequests = 0;
bool RecordReboot()
{
    ++rebootRequests;
    return true;
}

std::vector<std::string> restartMoves;
bool RecordRestartMove(const std::string& Existing, const std::string& New)
{
    restartMoves.push_back(Existing + " > " + New);
    return true;
}

std::string ReadWhole(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RestartCommandRegistered()
{
    vcl::TRegistry runOnce;
    runOnce.SetRootKey(HKEY_LOCAL_MACHINE);
    return runOnce.OpenKeyReadOnly("\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce") &&
           runOnce.ValueExists(kit::RunOnceValueName);
}

using kittest::THeldFile;

// A setup program's script: the driver with a dmReboot manager and its
// reboot page, and one library packed into the driver's archive, to be
// installed over a copy of it that is in use.
class RebootRun : public ::testing::Test {
protected:
    RebootRun()
    {
        vcl::Application->Initialize();
        kit::RequestReboot = &RecordReboot;
        kit::RestartMove = &RecordRestartMove;
        rebootRequests = 0;
        restartMoves.clear();

        driver->SetName("Install");
        driver->Information().ProductName = "Lumora Reboot Test";
        driver->SetUseLoadingProgram(false);
        driver->OnBeforeShutdown = [](rtl::TObject*, bool& QuitOut) { QuitOut = false; };
        driver->OnBeforeNotifyGoodInstall = [this](rtl::TObject*) { goodEnding_ = true; };
        driver->SetArchiveFileType(nullptr);
        driver->SetArchiveFile(scratch_.File("build\\files.1"));
        driver->SetDestDirType(nullptr);
        driver->SetDestDir(scratch_.File("dest"));

        auto* manager = new wizard::TDialogManager(&module_);  // owned by module_
        manager->SetName("RebootManager");
        manager->ManagerType = wizard::dmReboot;
        manager->SetContainer(driver);
        dialog = new wizard::TRebootDlg(&module_);  // owned by module_
        dialog->SetName("RebootDlg");
        dialog->SetContainer(driver);

        std::filesystem::create_directories(rtl::Utf8Path(scratch_.File("build")));
        auto* library = kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(
            &module_, scratch_.Write("src\\viewer.dll", "new copy"), driver);
        library->SetOverwriteMode(kit::owAlways);
        driver->Compress(kit::coIncludeExcluded | kit::coForceNetFilesLocal | kit::coBuild | kit::coRelocateArchives);
        std::filesystem::remove_all(rtl::Utf8Path(scratch_.File("src")));
        scratch_.Write("dest\\viewer.dll", "old copy");
    }

    ~RebootRun() override
    {
        kit::RequestReboot = &kit::ExitWindowsForReboot;
        kit::RestartMove = &kit::SystemRestartMove;
        kit::InstanceKeyPath.clear();
    }

    void SetUp() override
    {
        // The run ends the program (Application->Terminate), after which no
        // modal window of this process opens: one run per test process, as
        // ctest runs each test.
        if (vcl::Application->Terminated())
            GTEST_SKIP() << "an earlier run in this process has ended the program";
    }

    void TearDown() override
    {
        EXPECT_FALSE(watchdog_.Fired()) << "a modal window waited too long";
        EXPECT_EQ(wizard::CurrentDialogManager, nullptr);
        EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
        EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{});
    }

    wizard::TRebootForm* Page() const { return dynamic_cast<wizard::TRebootForm*>(dialog->Form()); }

    // The install run, started as the main window's first activation starts
    // it, with the library in use. Choose clicks chosen_ on the reboot page
    // once the user can use it; then the test presses "Finish".
    void RunWithTheLibraryInUse(const std::function<void(wizard::TRebootForm&)>& Choose)
    {
        THeldFile inUse(scratch_.File("dest\\viewer.dll"));
        auto usable = [this] { return Page() && Usable(Page()->WindowHandle()) && IsWindowVisible(Page()->Handle()); };
        TPageScript script({
            {usable,
             [&] {
                 shownItem_ = Page()->RG->ItemIndex();
                 rebootWhileShown_ = driver->Reboot();
                 requestsWhileShown_ = rebootRequests;
                 waitingCopy_ = ReadWhole(scratch_.File("dest\\viewer.dll.1"));
                 Choose(*Page());
             }},
            {[&] { return Page()->RG->ItemIndex() == chosen_; },
             [&] { PostMessageW(Page()->FinishBtn->Handle(), BM_CLICK, 0, 0); }},
        });
        try {
            driver->Process();
        } catch (...) {
            vcl::Application->HandleException(driver, std::current_exception());
        }
        pageDone_ = script.Done();
        // The run's Terminate left a quit message for a loop that never runs here.
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }

    // What the user saw on the page and what the run had done by then.
    void ExpectThePageAskedAfterTheLibraryWaited()
    {
        EXPECT_TRUE(pageDone_) << "the reboot page was not shown";
        EXPECT_EQ(shownItem_, 0) << "the page did not show the install's need of a restart";
        EXPECT_TRUE(rebootWhileShown_);
        EXPECT_EQ(requestsWhileShown_, 0) << "the restart was asked for before the user chose";
        EXPECT_EQ(waitingCopy_, "new copy");
        EXPECT_EQ(restartMoves, std::vector<std::string>{scratch_.File("dest\\viewer.dll.1") + " > " +
                                                         scratch_.File("dest\\viewer.dll")});
        EXPECT_EQ(ReadWhole(scratch_.File("dest\\viewer.dll")), "old copy");
        // The run waits for the restart: no good ending, the program ends,
        // and the setup starts again with Windows.
        EXPECT_FALSE(goodEnding_);
        EXPECT_FALSE(driver->Running());
        EXPECT_TRUE(vcl::Application->Terminated());
        EXPECT_TRUE(RestartCommandRegistered());
    }

    kittest::TRegistryScratch registry_;
    kittest::TScratchFolder scratch_{"reboot-run-"};
    wizard::TDialogUnits units_{{wizard::FrameworkUnits(), wizard::PageUnits()}};
    vcl::TMessageDialogScript dialogs_;  // no message box may block the screen
    TWatchdog watchdog_;
    rtl::TDataModule module_;  // the script form
    kit::TInstall* driver = new kit::TInstall(&module_);
    wizard::TRebootDlg* dialog = nullptr;

    int chosen_ = -1;  // the item the user clicks
    int shownItem_ = -2;
    bool rebootWhileShown_ = false;
    int requestsWhileShown_ = -1;
    std::string waitingCopy_;
    bool pageDone_ = false;
    bool goodEnding_ = false;
};

TEST_F(RebootRun, TheUserKeepsYesAndTheDriverThenAsksWindowsToRestart)
{
    chosen_ = 0;
    RunWithTheLibraryInUse(
        [](wizard::TRebootForm& Page) { PostMessageW(Page.RG->Button(0)->Handle(), BM_CLICK, 0, 0); });
    ExpectThePageAskedAfterTheLibraryWaited();
    EXPECT_TRUE(driver->Reboot());
    EXPECT_EQ(rebootRequests, 1);
}

TEST_F(RebootRun, TheUserSaysNoAndTheProgramEndsWithoutARestart)
{
    chosen_ = 1;
    RunWithTheLibraryInUse(
        [](wizard::TRebootForm& Page) { PostMessageW(Page.RG->Button(1)->Handle(), BM_CLICK, 0, 0); });
    ExpectThePageAskedAfterTheLibraryWaited();
    EXPECT_FALSE(driver->Reboot());
    EXPECT_EQ(rebootRequests, 0);
}

}  // namespace
}  // namespace wizardtest
