// The next-disk form, registered by the program and shown by the framework
// for an install file's next disk: its texts, its read-only path that only
// Browse changes, and its Proceed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <windows.h>

#include <commctrl.h>

#include "PageScript.h"
#include "WizardFixture.h"
#include "kit/exceptions_Tarvel.h"
#include "testsupport/Wait.h"
#include "testsupport/Window.h"
#include "testsupport/XDisplay.h"
#include "wizard/PageUnits.h"
#include "wizard/ordlg_ChangeDisk.h"

namespace wizardtest {
namespace {

using wizard::TChangeDiskForm;

// A folder of its own for each test, removed afterwards.
class TFolder {
public:
    TFolder()
    {
        path_ = testsupport::BrowsingFolder() /
                ("lumora-disk-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()));
        std::filesystem::create_directories(path_ / "Disk2");
    }
    ~TFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path(const char* Name) const { return (path_ / Name).string(); }

private:
    std::filesystem::path path_;
};

class ChangeDiskForm : public WizardFixture {
protected:
    ChangeDiskForm() : WizardFixture(wizard::PageUnits())
    {
        NewManager(wizard::dmChangeDisk, "DiskManager");
        installFile = new kittest::TTestFile(&scriptForm_, "File1");
        disk.NewDisk = 2;
        items.Items = {installFile, &disk};
    }

    TChangeDiskForm* LiveForm() const
    {
        auto* form = dynamic_cast<TChangeDiskForm*>(vcl::TWinControl::FromHandle(GetActiveWindow()));
        return form && Usable(form->Handle()) ? form : nullptr;
    }

    // The browse window's user, on a thread of its own: presses Button
    // (IDOK or IDCANCEL) once the window is there and, when Selected is
    // given, once its tree has selected the folder of that name (the window
    // opens on the desktop and moves to its folder a little later).
    void BrowseAndPress(int Button, std::wstring Selected = {})
    {
        user_ = std::thread([Button, Selected, this] {
            HWND browse = nullptr;
            HWND tree = nullptr;
            testsupport::WaitUntil([&] {
                browse = testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770");
                tree = browse ? testsupport::FindChild(browse, L"SysTreeView32", L"") : nullptr;
                return tree != nullptr;
            });
            browserSeen_ = browse != nullptr;
            if (!browse)
                return;
            if (Selected.empty())
                Sleep(300);  // the tree selects its first folder
            else
                testsupport::WaitUntil([&] { return SelectedFolder(tree) == Selected; });
            PostMessageW(browse, WM_COMMAND, MAKEWPARAM(Button, BN_CLICKED), 0);
        });
    }

    // The text of the tree's selected item.
    static std::wstring SelectedFolder(HWND Tree)
    {
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!item)
            return {};
        wchar_t text[MAX_PATH]{};
        TVITEMW read{};
        read.mask = TVIF_TEXT;
        read.hItem = item;
        read.pszText = text;
        read.cchTextMax = MAX_PATH;
        SendMessageW(Tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
        return text;
    }

    void TearDown() override
    {
        if (user_.joinable())
            user_.join();
        WizardFixture::TearDown();
    }

    // Nobody else shows the form: the program registers it itself.
    wizard::TBCDFRegistration diskForm =
        wizard::RegisterChangeDiskForm(wizard::FormClassOf<wizard::TBaseChangeDiskForm, TChangeDiskForm>());
    kittest::TTestFile* installFile = nullptr;
    kit::TDiskParameter disk;
    kit::TParameterList items;
    TFolder folder;
    std::thread user_;
    std::atomic<bool> browserSeen_{false};
};

TEST_F(ChangeDiskForm, ItAsksForTheDiskAndProceedsWithTheFolderTheUserBrowsedTo)
{
    // The path names a folder below the disk's one that does not exist: the
    // browser selects the nearest folder that does, and OK returns it.
    disk.Path = folder.Path("Disk2") + "\\Missing";
    std::string prompt, shownPath, afterBrowse;
    bool readOnly = false, drawn = false;
    TPageScript script({
        {[&] { return LiveForm() != nullptr; },
         [&] {
             TChangeDiskForm& form = *LiveForm();
             EXPECT_EQ(testsupport::WindowTextUtf8(form.Handle()), "Setup needs the next disk");
             prompt = form.PromptDiskLabel->Caption();
             EXPECT_EQ(form.Label2->Caption(),
                       "If the files on this disk can be found in another location, for example, in another drive, "
                       "enter its full path or click the Browse button to select its path.");
             EXPECT_EQ(form.Label4->Caption(), "Path:");
             EXPECT_EQ(testsupport::WindowTextUtf8(form.BrowseBtn->Handle()), "&Browse...");
             EXPECT_EQ(testsupport::WindowTextUtf8(form.InstallBtn->Handle()), "Proceed");
             EXPECT_EQ(testsupport::WindowTextUtf8(form.CancelBtn->Handle()), "Cancel");
             EXPECT_EQ(GetFocus(), form.InstallBtn->Handle());
             shownPath = testsupport::WindowTextUtf8(form.PathEdit->Handle());
             readOnly = (GetWindowLongW(form.PathEdit->Handle(), GWL_STYLE) & ES_READONLY) != 0;
             const testsupport::Picture shot = testsupport::WaitForXArea(
                 testsupport::WindowArea(form.Handle()), [](const testsupport::Picture& p) { return !p.IsUniform(); },
                 std::chrono::seconds(5));
             drawn = !shot.IsUniform();
             BrowseAndPress(IDOK, L"Disk2");
             PostMessageW(form.BrowseBtn->Handle(), BM_CLICK, 0, 0);
         }},
        {[&] { return LiveForm() && browserSeen_ && !testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770"); },
         [&] {
             afterBrowse = testsupport::WindowTextUtf8(LiveForm()->PathEdit->Handle());
             PostMessageW(LiveForm()->InstallBtn->Handle(), BM_CLICK, 0, 0);
         }},
    });
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmChangeDisk, &items));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(prompt, "Please insert disk number 2");
    EXPECT_EQ(shownPath, folder.Path("Disk2") + "\\Missing");
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(drawn) << "the form is not drawn";
    EXPECT_EQ(disk.Path, folder.Path("Disk2"));
    EXPECT_EQ(afterBrowse, folder.Path("Disk2"));
}

TEST_F(ChangeDiskForm, ACancelledBrowseLeavesThePathAndCancelEndsTheInstallWhenItAgrees)
{
    disk.Path = folder.Path("Disk2");
    driver->abortOnCancel = true;
    TPageScript script({
        {[&] { return LiveForm() != nullptr; },
         [&] {
             BrowseAndPress(IDCANCEL);
             PostMessageW(LiveForm()->BrowseBtn->Handle(), BM_CLICK, 0, 0);
         }},
        {[&] { return LiveForm() && browserSeen_ && !testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770"); },
         [&] { PostMessageW(LiveForm()->CancelBtn->Handle(), BM_CLICK, 0, 0); }},
    });
    EXPECT_THROW(driver->BroadcastMessage(driver, kit::nmChangeDisk, &items), kit::EAIUserAbort);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(driver->AbortQuestions, 1);
    EXPECT_EQ(disk.Path, folder.Path("Disk2"));
}

}  // namespace
}  // namespace wizardtest
