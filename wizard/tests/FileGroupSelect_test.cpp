// The component-group page in the wizard of a program that registers it: the
// groups with their check boxes and sizes, the drive table, the destination
// with Browse, and the page on the X display. The tests read the real
// windows and click them from a timer while the wizard's modal loop runs.
#include <rtl/DataModule.h>
#include <rtl/Unicode.h>
#include <vcl/Application.h>
#include <vcl/MessageDialog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "InstallTestObjects.h"
#include "PageScript.h"
#include "WizardTestProgram.h"
#include "kit/KitFormList.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "testsupport/Wait.h"
#include "testsupport/Window.h"
#include "testsupport/XDisplay.h"
#include "wizard/dlgcmp_TInstallFileGroup.h"
#include "wizard/ordlg_FileGroupSelect.h"

namespace wizardtest {
namespace {

using wizard::TFileGroupSelectForm;

// The program's install driver: a file container at the root of the groups.
class TGroupDriver : public kit::TFileContainer, public kit::TInstallDriver {
public:
    // Registers itself as kit::CurrentInstall, which the wizard's pages find as the install to
    // show.
    explicit TGroupDriver(rtl::TComponent* Owner) : kit::TFileContainer(Owner)
    {
        SetName("Install1");
        SetGroupName("Lumora");
        // The installation as a whole cannot be left out.
        SetAllowChoice(false);
        kit::CurrentInstall = this;
    }
    ~TGroupDriver() override
    {
        // The pointer is cleared only when it is still this driver, so a driver registered later
        // keeps its registration.
        if (kit::CurrentInstall == this)
            kit::CurrentInstall = nullptr;
    }

    kit::TInstallObject& DriverObject() override { return *this; }
    kit::TDistributeType DistributeType() const override { return kit::dtTraditional; }
    bool Running() const override { return false; }
    std::string SourceDir() const override { return "C:\\Src"; }
    std::optional<std::string> SelfExtractName() const override { return std::nullopt; }
    std::string ProductName() const override { return "Lumora"; }
    std::string ArchivePath() const override { return "C:\\Src\\files.1"; }
    bool Reboot() const override { return false; }
    void SetReboot(bool) override {}
    void AddUnfinished(const std::string&, int) override {}
    // Answers yes when asked to abort; the Cancel test relies on this to see the wizard end.
    bool DoUserAbort() override { return true; }
};

// A folder of the test's own, for the shell's folder browser to read.
class TScratch {
public:
    TScratch()
    {
        // The process id and tick count make the folder name differ between runs. The Existing
        // subfolder is there for the browse case that chooses a folder that already exists.
        path_ = testsupport::BrowsingFolder() /
                ("lumora-groups-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()));
        std::filesystem::create_directories(path_ / "Existing");
    }
    ~TScratch()
    {
        std::error_code ignored;
        // The error_code overload keeps a locked or missing file from throwing out of the
        // destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path(const std::string& Below = "") const
    {
        return Below.empty() ? path_.string() : (path_ / Below).string();
    }
    bool Exists(const std::string& Below) const { return std::filesystem::exists(path_ / Below); }

private:
    std::filesystem::path path_;
};

// A machine whose C: has 5,000,000,000 bytes free and D: 1,000; no other
// drive can be read.
std::int64_t FakeDisks(char Letter)
{
    // Only upper-case C and D are known. Any other letter gets UnreadableDriveSpace, which the
    // drive table shows as -1 Bytes with a mark.
    static const std::map<char, std::int64_t> free = {{'C', 5000000000LL}, {'D', 1000}};
    auto it = free.find(Letter);
    return it == free.end() ? wizard::UnreadableDriveSpace : it->second;
}

class FileGroupSelect : public ::testing::Test {
protected:
    // The page units default to the group page's own; FileGroupSelectUnits passes a different set
    // to check that no page results.
    explicit FileGroupSelect(std::span<const wizard::TDialogUnit> PageUnits = wizard::FileGroupSelectPageUnits())
        : units_({wizard::FrameworkUnits(), PageUnits})
    {
        vcl::Application->Initialize();
        RunLog().clear();
        TTestPage::DefaultManagerType = wizard::dmBeforeInstall;
        driver = new TGroupDriver(&module_);
        // The root's destination lies in the scratch folder, so paths built below it are real
        // folders the shell can browse.
        Place(*driver, scratch.Path("Lumora"));
        manager = new wizard::TDialogManager(&module_);
        manager->SetName("BeforeManager");
        manager->ManagerType = wizard::dmBeforeInstall;
        // Putting the manager in the driver's container is what lets the nmBeforeInstall broadcast
        // in RunWizard reach it and run the wizard.
        manager->SetContainer(driver);
    }

    void TearDown() override
    {
        // The browse thread must be joined before the checks, because a std::thread that is still
        // joinable when destroyed ends the program.
        StopUser();
        EXPECT_FALSE(watchdog_.Fired()) << "a modal window waited too long";
        EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
        EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{});
    }

    static void Place(kit::TFileContainer& Group, const std::string& Destination)
    {
        // Clearing the destination type makes the group take DestDir as given; the typing and
        // browse tests then expect DestDirType to stay null.
        Group.SetDestDirType(nullptr);
        Group.SetDestDir(Destination);
    }

    kit::TInstallFileGroup* NewGroup(kit::TFileContainer* Parent, const char* Name, const std::string& Destination)
    {
        auto* group = new kit::TInstallFileGroup(&module_);
        group->SetName(Name);
        group->SetGroupName(Name);
        group->SetContainer(Parent);
        Place(*group, Destination);
        return group;
    }

    void NewFile(kit::TFileContainer* Group, std::int32_t Size)
    {
        auto* file = new kit::TInstallFile(&module_);
        file->SetIncludeFromDir("C:\\Src");
        // The counter gives every file a distinct name (f1.bin, f2.bin, ...) across all groups of
        // a test.
        file->SetFileName("f" + std::to_string(++files_) + ".bin");
        file->SetContainer(Group);
        file->SetFileSize(Size);
    }

    // A test page before the group page: when it is prepared, the group
    // page (already built) gets "." between thousands and the drives of
    // FakeDisks, before it is prepared itself.
    void PreparePageBefore()
    {
        auto* first = new TTestPageDlg(&module_, "First", manager, 10);
        first->SetContainer(driver);
        // The group page already exists when the first page is prepared, so it is found in the kit
        // form list and changed before its own preparation reads these settings.
        first->OnPrepare = [](TTestPage&) {
            for (kit::TBaseTarvelForm* form : *kit::KitFormList())
                if (auto* page = dynamic_cast<TFileGroupSelectForm*>(form)) {
                    // This separator is why the expected sizes read 1.006.235 rather than
                    // 1,006,235.
                    page->ThousandSeparator = std::string(1, '.');
                    page->FreeSpace = &FakeDisks;
                }
        };
    }

    // The live page, once a person can use it.
    static TFileGroupSelectForm* Page()
    {
        // The kit form list can be null before any kit form has been made.
        if (!kit::KitFormList())
            return nullptr;
        for (kit::TBaseTarvelForm* form : *kit::KitFormList())
            if (auto* page = dynamic_cast<TFileGroupSelectForm*>(form))
                return page->HandleAllocated() && Usable(page->Handle()) && IsWindowVisible(page->Handle()) ? page
                                                                                                            : nullptr;
        return nullptr;
    }

    // Runs the wizard; the steps act on the page. False when it was cancelled.
    bool RunWizard(std::vector<TPageScript::TStep> Steps)
    {
        // The script stays alive for the whole broadcast, which returns only when the wizard has
        // ended, with Next at the end or Cancel.
        TPageScript script(std::move(Steps));
        bool goesOn = true;
        try {
            driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr);
        } catch (const kit::EAIUserAbort&) {
            // A cancelled wizard surfaces as EAIUserAbort; any other exception passes out to the
            // test.
            goesOn = false;
        }
        EXPECT_TRUE(script.Done()) << "not every step was taken";
        return goesOn;
    }

    // The browse window's user, on a thread of its own: once the window is
    // there, runs WhileOpen and presses Button (IDOK or IDCANCEL) -- OK only
    // once it can be pressed, when the shell has selected a folder. Gives up
    // when the wizard has ended without it (StopUser).
    void BrowseAndPress(int Button, std::function<void()> WhileOpen = {}, std::wstring SelectedName = {})
    {
        // The flag is reset first, because a previous StopUser leaves it true and the new thread
        // would otherwise give up at once.
        stopUser_ = false;
        // WhileOpen and SelectedName are captured by value, since the thread outlives this call.
        user_ = std::thread([Button, WhileOpen, SelectedName, this] {
            HWND browse = nullptr;
            // The shell's browser can take long to come up on a busy machine.
            testsupport::WaitUntil(
                [&] {
                    // #32770 is the Windows dialog class. Only a dialog of this process that
                    // already has its tree view counts as the browser being up.
                    browse = testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770");
                    return stopUser_ || (browse && testsupport::FindChild(browse, L"SysTreeView32", L"") != nullptr);
                },
                std::chrono::seconds(60));
            // The thread gives up when the wait timed out without a browser, or when StopUser
            // asked it to.
            if (!browse || stopUser_)
                return;
            Sleep(300);  // the tree selects its first folder
            // For OK, it waits until the tree has selected the named folder, so OK confirms that
            // folder and not the first one shown.
            if (!SelectedName.empty())
                testsupport::WaitUntil([&] { return stopUser_ || SelectedInTree(browse) == SelectedName; },
                                       std::chrono::seconds(60));
            if (WhileOpen)
                WhileOpen();
            // This is set before the button is pressed, so BrowserClosed cannot report a close
            // before the browser was ever seen.
            browserSeen_ = true;
            // PostMessage returns at once, so this thread never blocks on the browser's modal
            // loop, which runs on the main thread.
            PostMessageW(browse, WM_COMMAND, MAKEWPARAM(Button, BN_CLICKED), 0);
        });
    }
    // The name of the folder selected in the browser's tree.
    static std::wstring SelectedInTree(HWND Browse)
    {
        HWND tree = testsupport::FindChild(Browse, L"SysTreeView32", L"");
        return tree ? testsupport::SelectedTreeText(tree) : std::wstring();
    }
    void StopUser()
    {
        stopUser_ = true;
        if (user_.joinable())
            user_.join();
    }
    // True only after the user thread saw the browser and no #32770 window of this process
    // remains.
    bool BrowserClosed() const { return browserSeen_ && !testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770"); }

    // Declared first, so it is built before and destroyed after every other member, including
    // module_, which owns the dialogs.
    wizard::TDialogUnits units_;
    vcl::TMessageDialogScript dialogs_;  // no message box may block the screen
    TWatchdog watchdog_;
    TScratch scratch;
    rtl::TDataModule module_{nullptr};  // owns the install objects, like the script form
    TGroupDriver* driver = nullptr;
    wizard::TDialogManager* manager = nullptr;
    int files_ = 0;
    std::thread user_;
    // Both flags are atomic because the browse thread and the main thread read and write them.
    std::atomic<bool> browserSeen_{false};
    std::atomic<bool> stopUser_{false};
};

// --- reading the page as a person sees it -----------------------------------------

std::string Text(HWND Window) { return testsupport::WindowTextUtf8(Window); }

// Each row beside the tree: "checked/enabled size", top to bottom.
std::vector<std::string> Columns(TFileGroupSelectForm& Page)
{
    std::vector<std::string> rows;
    // Shown() rather than Count() is used, because surplus controls stay in the lists after rows
    // collapse and must not be read as rows.
    for (int i = 0; i < Page.IncludeList->Shown(); ++i) {
        HWND box = Page.IncludeList->Item(i)->Handle();
        // The check state is read from the real button window, not from the group object, so the
        // result is what a person sees.
        const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        std::string row = checked ? "[x]" : "[ ]";
        if (!IsWindowEnabled(box))
            row += " disabled";
        row += " ";
        row += Page.SizeList->Item(i)->Caption();
        rows.push_back(row);
    }
    return rows;
}

std::string ListText(HWND List, int Row, int Column)
{
    // The text comes through LVM_GETITEMTEXTW into a 128-character buffer; longer cells would be
    // cut short.
    wchar_t buffer[128]{};
    LVITEMW item{};
    item.iSubItem = Column;
    item.pszText = buffer;
    item.cchTextMax = 128;
    SendMessageW(List, LVM_GETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&item));
    return rtl::WideToUtf8(buffer);
}

// The drive table's rows: "C | required | available", with " !" for the mark.
std::vector<std::string> DriveRows(TFileGroupSelectForm& Page)
{
    HWND list = Page.DriveList->Handle();
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        // The state image index sits in bits 12 to 15 of the item state, and index 2 is read as
        // the warning mark.
        const UINT state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
        rows.push_back(ListText(list, row, 0) + " | " + ListText(list, row, 1) + " | " + ListText(list, row, 2) +
                       ((state >> 12) == 2 ? " !" : ""));
    }
    return rows;
}

HTREEITEM TreeItem(TFileGroupSelectForm& Page, const std::string& Name)
{
    // Returns the first node with that text, or null when there is none.
    for (vcl::TTreeNode* node : Page.GroupTree->AllNodes())
        if (node->Text() == Name)
            return node->ItemId();
    return nullptr;
}

// Selects a row as a click would: through the tree's own window.
void SelectRow(TFileGroupSelectForm& Page, const std::string& Name)
{
    // Selecting through TVM_SELECTITEM lets the tree's own selection-change handling update the
    // page, as it would for a click.
    SendMessageW(Page.GroupTree->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeItem(Page, Name)));
}

// Types Text over the edit's content, key by key.
void TypeInto(HWND Edit, const std::string& Text)
{
    // The whole content is selected and deleted with one backspace, then every byte is sent as its
    // own WM_CHAR. The edit therefore reacts key by key.
    SetFocus(Edit);
    SendMessageW(Edit, EM_SETSEL, 0, -1);
    SendMessageW(Edit, WM_CHAR, VK_BACK, 0);
    for (char c : Text)
        SendMessageW(Edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
}

bool HasRed(const testsupport::Picture& Shot)
{
    for (int y = 0; y < Shot.Height(); ++y)
        for (int x = 0; x < Shot.Width(); ++x) {
            const std::uint32_t p = Shot.At(x, y);
            // The pixel is read as red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7;
            // strong red with little green and blue counts as the mark.
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60)
                return true;
        }
    return false;
}

// --- the tests ---------------------------------------------------------------------

TEST_F(FileGroupSelect, ThePageShowsTheGroupsTheirSizesAndWhatEachDriveNeeds)
{
    // Lumora (C:) with 1,234 bytes of its own; Program on C: with 1,000,000;
    // Samples on an unreadable drive; Docs on D:, excluded, with a sub-group
    // that counts nothing; Fixed cannot be left out.
    NewFile(driver, 1234);
    // Worked sizes: the root row is 1,234 + 1,000,000 + 5,000 + 1 = 1,006,235, since excluded Docs
    // counts nothing. Drive C needs 1,234 + 1,000,000 + 1 = 1,001,235, because Samples lies on Q.
    auto* program = NewGroup(driver, "Program", scratch.Path("Lumora\\Program"));
    NewFile(program, 600000);
    NewFile(program, 400000);
    auto* samples = NewGroup(driver, "Samples", "Q:\\Samples");
    NewFile(samples, 5000);
    rtl::TStringList lines;
    lines.Add("Seven pictures of our own.");
    samples->SetDescription(lines);
    auto* docs = NewGroup(driver, "Docs", "d:\\Docs");
    NewFile(docs, 70);
    docs->SetInclude(false);
    // More sits below the excluded Docs, so its E: drive gets no row in the table and its 3 bytes
    // count only in Docs's own 73.
    NewFile(NewGroup(docs, "More", "E:\\More"), 3);
    auto* fixed = NewGroup(driver, "Fixed", scratch.Path("Fixed"));
    fixed->SetAllowChoice(false);
    NewFile(fixed, 1);
    PreparePageBefore();
    TClickScript first(std::vector<TClickScript::TStep>{{"First", "Next"}});

    std::vector<std::string> columns, drives, samplesDetails, rootDetails;
    bool treeDrawn = false, markDrawn = false;
    int driveAreaHeight = 0;
    ASSERT_TRUE(RunWizard({
        {[] { return Page() != nullptr; },
         [&] {
             TFileGroupSelectForm& page = *Page();
             EXPECT_EQ(Text(page.Handle()), "Select components to install");
             EXPECT_EQ(page.TopDescriptionLabel->Caption(),
                       "Select the components you want to install, clear the components you do not want to install. "
                       "Double click on a group to see all of its subgroups.");
             EXPECT_EQ(Text(page.DirectoryGroupBox->Handle()), "Destination Directory");
             EXPECT_EQ(Text(page.BrowseBtn->Handle()), "&Browse...");
             EXPECT_EQ(Text(page.BackBtn->Handle()), "< Previous");
             EXPECT_EQ(Text(page.ProceedBtn->Handle()), "Next >");
             EXPECT_EQ(Text(page.CancelBtn->Handle()), "Cancel");
             EXPECT_TRUE(IsWindowVisible(page.BackBtn->Handle())) << "the page is not the first";
             EXPECT_TRUE(IsWindowEnabled(page.ProceedBtn->Handle()));
             columns = Columns(page);
             drives = DriveRows(page);
             // The drive area's height is recorded here and compared after the wizard has ended,
             // when the page is gone.
             driveAreaHeight = page.pnlDriveSpace->Height();
             // The root is selected: its folder, in lower case, and no description.
             rootDetails = {Text(page.DirectoryLabel->Handle()),
                            IsWindowVisible(page.DescriptionMemo->Handle()) ? "memo" : "no memo",
                            page.GroupDescLabel->Visible() ? "caption" : "no caption"};
             // Selecting Samples must show its destination in lower case, its description, and the
             // description caption.
             SelectRow(page, "Samples");
             samplesDetails = {Text(page.DirectoryLabel->Handle()), Text(page.DescriptionMemo->Handle()),
                               page.GroupDescLabel->Visible() ? "caption" : "no caption"};
             // The panel's area is read from the X display until it is no longer one colour,
             // waiting at most 5 seconds, so the check is that something was drawn.
             const testsupport::Picture tree = testsupport::WaitForXArea(
                 testsupport::WindowArea(page.pnlGroups->Handle()),
                 [](const testsupport::Picture& p) { return !p.IsUniform(); }, std::chrono::seconds(5));
             treeDrawn = !tree.IsUniform();
             const testsupport::Picture list = testsupport::WaitForXArea(
                 testsupport::WindowArea(page.DriveList->Handle()), &HasRed, std::chrono::seconds(5));
             markDrawn = HasRed(list);
             // Next is posted rather than sent, so this step returns and the wizard's modal loop
             // moves on.
             PostMessageW(page.ProceedBtn->Handle(), BM_CLICK, 0, 0);
         }},
    }));
    // The First page's Next was clicked, which shows the group page came after it.
    EXPECT_TRUE(first.Done());
    EXPECT_EQ(columns, (std::vector<std::string>{
                           "[x] disabled 1.006.235 Bytes",  // the root row: its files, Program, Samples and Fixed
                           "[x] 1.000.000 Bytes",
                           "[x] 5.000 Bytes",
                           "[ ] 73 Bytes",  // Docs shows its own total beside its clear box
                           "[x] disabled 1 Bytes",
                       }));
    std::string lumora = scratch.Path("Lumora");
    // The page shows destinations in lower case, so the scratch path is lowered to match.
    for (char& c : lumora)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(rootDetails, (std::vector<std::string>{lumora, "no memo", "no caption"}));
    EXPECT_EQ(samplesDetails, (std::vector<std::string>{"q:\\samples", "Seven pictures of our own.", "caption"}));
    EXPECT_EQ(drives, (std::vector<std::string>{
                          "C | 1.001.235 Bytes | 5.000.000.000 Bytes",
                          "Q | 5.000 Bytes | -1 Bytes !",
                          "D | 0 Bytes | 1.000 Bytes",
                      }));
    EXPECT_EQ(driveAreaHeight, 61);
    EXPECT_TRUE(treeDrawn) << "the groups are not on the display";
    EXPECT_TRUE(markDrawn) << "the warning mark is not on the display";
}

TEST_F(FileGroupSelect, ACheckBoxUpdatesTheDriveTableAtOnceTypingOnlyTheDestinationAndNext)
{
    auto* program = NewGroup(driver, "Program", "C:\\Lumora\\Program");
    NewFile(program, 10);
    auto* docs = NewGroup(driver, "Docs", "D:\\Docs");
    NewFile(docs, 999);
    docs->SetInclude(false);
    PreparePageBefore();
    TClickScript first(std::vector<TClickScript::TStep>{{"First", "Next"}});

    std::vector<std::string> before, afterCheck, afterTyping;
    bool nextWithRelative = true, nextWithAbsolute = false;
    std::string typed;
    ASSERT_TRUE(RunWizard({
        {[] { return Page() != nullptr; },
         [&] {
             TFileGroupSelectForm& page = *Page();
             before = DriveRows(page);
             // Rows run root, Program, Docs, so index 2 is Docs; its click makes the next step
             // wait until Docs is included.
             PostMessageW(page.IncludeList->Item(2)->Handle(), BM_CLICK, 0, 0);  // Docs
         }},
        {[&] { return docs->Include(); },
         [&] {
             TFileGroupSelectForm& page = *Page();
             afterCheck = DriveRows(page);
             SelectRow(page, "Program");
             // Each key changes the group's destination at once. A relative path leaves Next
             // disabled, and it is stored lower-cased as lumora.
             TypeInto(page.DirectoryLabel->Handle(), "Lumora");
             nextWithRelative = IsWindowEnabled(page.ProceedBtn->Handle());
             typed = program->DestDir();
             TypeInto(page.DirectoryLabel->Handle(), "D:\\Lumora\\Program");
             nextWithAbsolute = IsWindowEnabled(page.ProceedBtn->Handle());
             // Program now points at D:, but the table still shows 10 bytes on C: typing does not
             // recount the drives.
             afterTyping = DriveRows(page);
             PostMessageW(page.ProceedBtn->Handle(), BM_CLICK, 0, 0);
         }},
    }));
    EXPECT_EQ(before, (std::vector<std::string>{"C | 10 Bytes | 5.000.000.000 Bytes", "D | 0 Bytes | 1.000 Bytes"}));
    EXPECT_EQ(afterCheck,
              (std::vector<std::string>{"C | 10 Bytes | 5.000.000.000 Bytes", "D | 999 Bytes | 1.000 Bytes"}));
    // Typing changes the group's destination, not the table.
    EXPECT_EQ(typed, "lumora");
    EXPECT_FALSE(nextWithRelative) << "Next with a relative destination";
    EXPECT_TRUE(nextWithAbsolute);
    EXPECT_EQ(afterTyping, afterCheck);
    EXPECT_EQ(program->DestDir(), "d:\\lumora\\program");
    EXPECT_EQ(program->DestDirType(), nullptr);
    EXPECT_EQ(program->GetDestPath(), "d:\\lumora\\program");
}

TEST_F(FileGroupSelect, DoubleClickingAGroupShowsItsSubGroupsWithTheColumnsLevelWithTheRows)
{
    NewFile(NewGroup(driver, "Program", "C:\\Lumora\\Program"), 10);
    auto* docs = NewGroup(driver, "Docs", "C:\\Lumora\\Docs");
    NewFile(docs, 20);
    NewFile(NewGroup(docs, "More", "C:\\Lumora\\More"), 300);
    NewFile(NewGroup(docs, "Extra", "C:\\Lumora\\Extra"), 4000);
    PreparePageBefore();
    TClickScript first(std::vector<TClickScript::TStep>{{"First", "Next"}});

    // Double clicks the row of Name as a person would.
    auto doubleClick = [](TFileGroupSelectForm& page, const std::string& name) {
        for (vcl::TTreeNode* node : page.GroupTree->AllNodes())
            if (node->Text() == name) {
                const vcl::TRect text = node->DisplayRect(true);
                const LPARAM at = MAKELPARAM((text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2);
                PostMessageW(page.GroupTree->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                PostMessageW(page.GroupTree->Handle(), WM_LBUTTONUP, 0, at);
            }
    };
    // How far each shown check box and size is from its row.
    auto offsets = [](TFileGroupSelectForm& page) {
        std::vector<int> off;
        int row = 0;
        // Only visible nodes have a check box and size at the matching index, so hidden sub-nodes
        // are skipped.
        for (vcl::TTreeNode* node : page.GroupTree->AllNodes()) {
            if (!node->IsVisible())
                continue;
            RECT box{};
            GetWindowRect(page.IncludeList->Item(row)->Handle(), &box);
            const RECT r = page.SizeList->Item(row)->BoundsRect();
            // The row top, the check box and the size label are all brought to screen coordinates,
            // so each pair can be subtracted; all ten differences must be 0.
            POINT rowTop{0, node->DisplayRect(false).Top};
            ClientToScreen(page.GroupTree->Handle(), &rowTop);
            POINT sizeTop{0, r.top};
            ClientToScreen(page.pnlSize->Handle(), &sizeTop);
            off.push_back(box.top - rowTop.y);
            off.push_back(sizeTop.y - rowTop.y);
            ++row;
        }
        return off;
    };
    std::vector<std::string> before, expanded, collapsed;
    std::vector<int> levelExpanded;
    int spacer = 0;
    bool surplusHidden = false;
    ASSERT_TRUE(RunWizard({
        {[] { return Page() != nullptr; },
         [&] {
             before = Columns(*Page());
             doubleClick(*Page(), "Docs");
         }},
        {[] { return Page() && Page()->IncludeList->Shown() == 5; },
         [&] {
             TFileGroupSelectForm& page = *Page();
             expanded = Columns(page);
             levelExpanded = offsets(page);
             // The spacers count only when both are visible; their height must equal a horizontal
             // scroll bar's.
             spacer =
                 page.pnlIncludeSpacer->Visible() && page.pnlSizeSpacer->Visible() ? page.pnlSizeSpacer->Height() : 0;
             doubleClick(page, "Docs");
         }},
        {[] { return Page() && Page()->IncludeList->Shown() == 3; },
         [&] {
             TFileGroupSelectForm& page = *Page();
             collapsed = Columns(page);
             // After collapsing, the list still holds five controls, but those of rows 3 and 4 are
             // hidden.
             surplusHidden = page.IncludeList->Count() == 5 && !IsWindowVisible(page.IncludeList->Item(3)->Handle()) &&
                             !page.SizeList->Item(4)->Visible();
             PostMessageW(page.ProceedBtn->Handle(), BM_CLICK, 0, 0);
         }},
    }));
    // Docs totals 20 + 300 + 4,000 = 4,320 with its sub-groups, and the root adds Program's 10 for
    // 4,330.
    EXPECT_EQ(before, (std::vector<std::string>{"[x] disabled 4.330 Bytes", "[x] 10 Bytes", "[x] 4.320 Bytes"}));
    EXPECT_EQ(expanded, (std::vector<std::string>{"[x] disabled 4.330 Bytes", "[x] 10 Bytes", "[x] 4.320 Bytes",
                                                  "[x] 300 Bytes", "[x] 4.000 Bytes"}));
    EXPECT_EQ(levelExpanded, std::vector<int>(10, 0)) << "the columns are not level with the rows";
    EXPECT_EQ(spacer, GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(collapsed, before);
    EXPECT_TRUE(surplusHidden) << "the controls of hidden rows still show";
}

TEST_F(FileGroupSelect, BrowseMakesAMissingDestinationForTheBrowserAndRemovesWhatItMadeIfStillEmpty)
{
    const struct {
        const char* what;
        const char* destination;  // below the scratch folder
        int button;
        const char* fileWhileOpen;  // put into a made folder while the browser is open
        std::vector<std::string> remaining;
        std::vector<std::string> gone;
        bool chosen;  // the group takes the browser's folder
    } cases[] = {
        {"cancelled: every folder made goes, deepest first",
         "New\\Deeper\\Program",
         IDCANCEL,
         nullptr,
         {},
         {"New"},
         false},
        {"a folder no longer empty stays, with the folders above it",
         "New\\Deeper\\Program",
         IDCANCEL,
         "New\\Deeper\\note.txt",
         {"New\\Deeper\\note.txt"},
         {"New\\Deeper\\Program"},
         false},
        {"an existing folder is chosen and nothing is removed", "Existing", IDOK, nullptr, {"Existing"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The watchdog's usual wait runs over the three cases together, and
        // the shell's browser may take long to come up on a busy machine.
        watchdog_.Restart(90000);
        // Each case adds a new Program group, which is deleted at its end, so only one group of
        // that name exists at a time.
        auto* group = NewGroup(driver, "Program", scratch.Path(c.destination));
        NewFile(group, 10);
        bool madeForBrowser = false;
        browserSeen_ = false;
        ASSERT_TRUE(RunWizard({
            {[] { return Page() != nullptr; },
             [&] {
                 SelectRow(*Page(), "Program");
                 // OK as a user presses it: once the browser shows the folder.
                 const std::filesystem::path chosen(c.destination);
                 BrowseAndPress(
                     c.button,
                     [&] {
                         // The folder must exist while the browser is open, proving the page made
                         // the missing destination for it.
                         madeForBrowser = scratch.Exists(c.destination);
                         if (c.fileWhileOpen)
                             std::ofstream(scratch.Path(c.fileWhileOpen)) << "kept";
                     },
                     c.button == IDOK ? chosen.filename().wstring() : std::wstring());
                 // The user thread is started before Browse is clicked, because the click opens
                 // the browser's modal loop on this thread.
                 PostMessageW(Page()->BrowseBtn->Handle(), BM_CLICK, 0, 0);
             }},
            {[&] { return Page() && BrowserClosed(); },
             [&] { PostMessageW(Page()->ProceedBtn->Handle(), BM_CLICK, 0, 0); }},
        }));
        // The thread is joined before checking, so its file write and flags are finished.
        StopUser();
        EXPECT_TRUE(madeForBrowser) << "the browser did not find its folder";
        for (const std::string& path : c.remaining)
            EXPECT_TRUE(scratch.Exists(path)) << path;
        for (const std::string& path : c.gone)
            EXPECT_FALSE(scratch.Exists(path)) << path;
        if (c.chosen) {
            EXPECT_EQ(group->DestDir(), scratch.Path(c.destination));
            EXPECT_EQ(group->DestDirType(), nullptr);
        } else {
            // After Cancel, the destination path is unchanged, even though the folders made for
            // the browser were removed.
            EXPECT_EQ(group->GetDestPath(), scratch.Path(c.destination));
        }
        std::error_code ignored;
        // Removing New makes the next case find its destination missing again.
        std::filesystem::remove_all(scratch.Path("New"), ignored);
        delete group;
    }
}

TEST_F(FileGroupSelect, ThePageShowsOnlyWhenTheInstallTypeLeavesAChoice)
{
    const struct {
        kit::TInstallType type;
        bool shown;
    } cases[] = {
        {kit::itAlways, true},   {kit::itCustom, true},   {kit::itFull, false},
        {kit::itDefault, false}, {kit::itCompact, false},
    };
    NewFile(NewGroup(driver, "Program", "C:\\Lumora\\Program"), 10);
    // This page comes after the group page, so its scripted Next ends the wizard whether or not
    // the group page appeared.
    auto* last = new TTestPageDlg(&module_, "Last", manager, 60);
    last->SetContainer(driver);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        driver->SetSelectedInstallType(c.type);
        bool shown = false;
        // The click script and page script are rebuilt for each install type, so Done and shown
        // describe that run only.
        TClickScript clicks(std::vector<TClickScript::TStep>{{"Last", "Next"}});
        TPageScript script({{[] { return Page() != nullptr; },
                             [&] {
                                 shown = true;
                                 PostMessageW(Page()->ProceedBtn->Handle(), BM_CLICK, 0, 0);
                             }}});
        EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr));
        EXPECT_TRUE(clicks.Done());
        // Only itAlways and itCustom show the group page; the other three types skip it.
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(FileGroupSelect, CancelAsksTheInstallAndEndsTheWizard)
{
    NewFile(NewGroup(driver, "Program", "C:\\Lumora\\Program"), 10);
    // Cancel makes RunWizard catch EAIUserAbort and return false.
    EXPECT_FALSE(RunWizard(
        {{[] { return Page() != nullptr; }, [] { PostMessageW(Page()->CancelBtn->Handle(), BM_CLICK, 0, 0); }}}));
}

// --- without the page, and with an install the page cannot show ------------------

class FileGroupSelectUnits : public FileGroupSelect {
protected:
    // Passes a different unit set from the page units, which is expected to leave no page
    // registered.
    FileGroupSelectUnits() : FileGroupSelect(wizard::FileGroupSelectUnits()) {}
};

TEST_F(FileGroupSelectUnits, BothUnitsTogetherLeaveNoPageToShow)
{
    // With no registered page, the broadcast runs the wizard with nothing to show, and Page()
    // stays null.
    EXPECT_EQ(wizard::InstallFormCount(), 0);
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr));
    EXPECT_EQ(Page(), nullptr);
}

TEST(FileGroupSelectErrors, AnInstallThatIsNoFileContainerEndsTheWizardWithThePagesError)
{
    vcl::Application->Initialize();
    wizard::TDialogUnits units({wizard::FrameworkUnits(), wizard::FileGroupSelectPageUnits()});
    vcl::TMessageDialogScript dialogs;
    TWatchdog watchdog;
    rtl::TComponent owner(nullptr);
    auto* driver = new kittest::TStandInDriver(&owner, "Install1");
    auto* manager = new wizard::TDialogManager(&owner);
    manager->ManagerType = wizard::dmBeforeInstall;
    manager->SetContainer(driver);
    try {
        driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const wizard::IEFileGroupSelectForm& error) {
        // The page's error reaches the caller with its own message, rather than being turned into
        // a user abort.
        EXPECT_EQ(error.Message(), "Container is not a TFileContainer for GroupTree");
    }
    // After the failure, no dialog manager stays current and no window is left visible.
    EXPECT_EQ(wizard::CurrentDialogManager, nullptr);
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
    EXPECT_FALSE(watchdog.Fired());
}

TEST(FileGroupSelectDrives, TheSystemsFreeSpaceComesIn64BitsAndAMissingDriveReadsMinusOne)
{
    ULARGE_INTEGER expected{};
    // The system's own reading of C: is taken first, for comparison with the wizard's.
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &expected, nullptr, nullptr));
    const std::int64_t free = wizard::SystemFreeSpace('C');
    // Other programs write meanwhile: the two readings are close, not equal.
    EXPECT_GT(free, 0);
    // The two readings may differ by less than 1 << 30 = 1,073,741,824 bytes. A 32-bit result
    // would fail this on any disk with more free space than that.
    EXPECT_LT(std::llabs(free - static_cast<std::int64_t>(expected.QuadPart)), 1LL << 30);
    // Q: is taken to be absent, so reading it gives UnreadableDriveSpace.
    EXPECT_EQ(wizard::SystemFreeSpace('Q'), wizard::UnreadableDriveSpace);
}

}  // namespace
}  // namespace wizardtest
