// The wizard of a kit program's run, driven by clicking its pages: the order
// of the pages, moving back and forth, skipped pages, cancel and close, the
// keys, errors inside the wizard, stand-alone pages and the registration of
// the page classes.
#include <gtest/gtest.h>

#include <algorithm>

#include "WizardFixture.h"
#include "kit/exceptions_Tarvel.h"
#include "wizard/dlgcmp_TBaseContainer.h"
#include "wizard/dlgcmp_TInstallStatusDlg.h"

namespace wizardtest {
namespace {

using wizard::dmAfterBadInstall;
using wizard::dmAfterGoodInstall;
using wizard::dmBeforeInstall;
using TSteps = std::vector<TClickScript::TStep>;

// Three pages before the install, registered A, B, C with Order 10, 10 and 5,
// one after a good install and one after a bad install.
class WizardRun : public WizardFixture {
protected:
    // Builds three managers for before the install, a good ending and a bad ending, plus a reboot
    // manager, each holding test pages. The expected logs show C (Order 5) shown first, then B
    // before A, though A and B share Order 10 and A is registered first.
    WizardRun()
    {
        before = NewManager(dmBeforeInstall, "BeforeManager");
        good = NewManager(dmAfterGoodInstall, "GoodManager");
        bad = NewManager(dmAfterBadInstall, "BadManager");
        pageA = NewPage("A", before, 10);
        pageB = NewPage("B", before, 10);
        pageC = NewPage("C", before, 5);
        NewPage("Done", good);
        NewPage("Incomplete", bad);
        // The Restart page is reached only when the driver's reboot flag makes Run broadcast
        // nmReboot after the good ending.
        NewPage("Restart", NewManager(wizard::dmReboot, "RebootManager"));
        // Every test in this fixture runs with the status dialog, so each run also shows and hides
        // its status window.
        status = NewDialog<wizard::TInstallStatusDlg>("InstallStatusDlg");
    }

    // Runs the installation while Steps click the pages; the run log.
    TLog RunWith(TSteps Steps)
    {
        // The script must exist before Run starts, because its timer does the clicking inside the
        // wizard's modal loops. Its destructor runs when RunWith returns, so no click can leak
        // into the next run.
        TClickScript script(std::move(Steps));
        driver->Run();
        // A script that is not Done means a page it waited for never became visible, for example
        // because a page was skipped or a wizard ended early.
        EXPECT_TRUE(script.Done()) << "steps taken: " << script.Taken().size();
        // Returns a copy of the shared log, which keeps growing across runs; tests with several
        // runs clear it between them.
        return RunLog();
    }

    wizard::TDialogManager* before = nullptr;
    wizard::TDialogManager* good = nullptr;
    wizard::TDialogManager* bad = nullptr;
    TTestPageDlg* pageA = nullptr;
    TTestPageDlg* pageB = nullptr;
    TTestPageDlg* pageC = nullptr;
    wizard::TInstallStatusDlg* status = nullptr;  // shows "Reading file information..." during the run
};

TEST_F(WizardRun, AGoodRunShowsThePagesByOrderAndMovesBothWays)
{
    RECT placed{};
    // Reads the root window's rectangle while C is the active page, so the placement checked below
    // is the wizard's own frame.
    pageC->OnPrepare = [&](TTestPage& Page) { GetWindowRect(GetAncestor(Page.Handle(), GA_ROOT), &placed); };
    const TLog log =
        RunWith({{"C", "Next"}, {"B", "Back"}, {"C", "Next"}, {"B", "Next"}, {"A", "Next"}, {"Done", "Next"}});
    // Back from B prepares C again, and it logs "first" again. Done is the only page of its
    // wizard, so it is both "first" and "last".
    EXPECT_EQ(log, (TLog{"prepare C first", "prepare B", "prepare C first", "prepare B", "prepare A last",
                         "prepare Done first last", "ending good"}));
    EXPECT_EQ(driver->AbortQuestions, 0);
    EXPECT_TRUE(TTestPage::Live().empty());
    // The status window lives on, hidden, for the next text.
    ASSERT_NE(status->StatusForm(), nullptr);
    EXPECT_FALSE(IsWindowVisible(status->StatusForm()->Handle()));
    EXPECT_EQ(pageA->Form(), nullptr);  // the dialogs forget their pages with the wizard
    // 478 x 395 in the middle of the 800 x 600 screen: 102.5 goes to 102.
    EXPECT_EQ(placed.left, 161);
    EXPECT_EQ(placed.top, 102);
    EXPECT_EQ(placed.right - placed.left, 478);
    EXPECT_EQ(placed.bottom - placed.top, 395);
}

TEST_F(WizardRun, ARunThatNeedsARestartShowsTheRebootWizardLast)
{
    // With reboot set, the Restart wizard follows the Done wizard and comes before the ending.
    driver->reboot = true;
    EXPECT_EQ(RunWith({{"C", "Next"}, {"B", "Next"}, {"A", "Next"}, {"Done", "Next"}, {"Restart", "Next"}}),
              (TLog{"prepare C first", "prepare B", "prepare A last", "prepare Done first last",
                    "prepare Restart first last", "ending good"}));
}

TEST_F(WizardRun, TheWizardTakesThePlaceAndSizeOfItsManager)
{
    before->Width = 500;
    before->Height = 400;
    // With tdpTopLeft and offsets of 10 and 20, the wizard's frame lands at (10, 20), and its size
    // is the manager's 500 by 400.
    before->Position = wizard::tdpTopLeft;
    before->RelativeLeftOffset = 10;
    before->RelativeTopOffset = 20;
    RECT seen{};
    pageC->OnPrepare = [&](TTestPage& Page) { GetWindowRect(GetAncestor(Page.Handle(), GA_ROOT), &seen); };
    TClickScript script({{"C", "Next"}, {"B", "Next"}, {"A", "Next"}, {"Done", "Next"}});
    driver->Run();
    EXPECT_EQ(seen.left, 10);
    EXPECT_EQ(seen.top, 20);
    EXPECT_EQ(seen.right - seen.left, 500);
    EXPECT_EQ(seen.bottom - seen.top, 400);
}

// A container whose window changes size fits every page to its display
// area again, the pages not shown as well.
TEST_F(WizardRun, ThePagesFollowTheContainersSize)
{
    std::vector<std::string> fits;
    int grown = 0;
    pageC->OnPrepare = [&](TTestPage& Page) {
        wizard::TBaseFormContainer* container = Page.OwnerContainer();
        ASSERT_NE(container, nullptr);
        // Inside the lambda, this local before hides the fixture's manager of the same name. It
        // keeps the display panel's width from before the resize.
        const int before = container->DisplayPanel->Width();
        // Growing the container by 120 by 80 should grow its display panel by the same width,
        // which the test checks as grown == 120.
        container->SetBounds(container->Left(), container->Top(), container->Width() + 120,
                             container->Height() + 80);
        grown = container->DisplayPanel->Width() - before;
        // Walks every live page of this container, the hidden B and A as well as C. This proves a
        // resize refits pages that are not shown.
        for (TTestPage* page : TTestPage::Live())
            if (page->OwnerContainer() == container)
                fits.push_back(page->Caption() + (page->Width() == container->DisplayPanel->Width() &&
                                                          page->Height() == container->DisplayPanel->Height()
                                                      ? " fits"
                                                      : " does not fit"));
    };
    TClickScript script({{"C", "Next"}, {"B", "Next"}, {"A", "Next"}, {"Done", "Next"}});
    driver->Run();
    EXPECT_EQ(grown, 120);
    // Sorting makes the check independent of the order in which Live lists the pages.
    std::sort(fits.begin(), fits.end());
    EXPECT_EQ(fits, (std::vector<std::string>{"A fits", "B fits", "C fits"}));
}

TEST_F(WizardRun, CancelOnAPageAsksTheInstallAndEndsOnTheBadPathOnlyWhenItAgrees)
{
    // abortOnCancel is the driver's answer to the abort question. Agreeing ends the before-install
    // wizard, and the run goes to the bad manager's Incomplete page.
    driver->abortOnCancel = true;
    EXPECT_EQ(
        RunWith({{"C", "Next"}, {"B", "Cancel"}, {"Incomplete", "Next"}}),
        (TLog{"prepare C first", "prepare B", "asked to abort: yes", "prepare Incomplete first last", "ending bad"}));

    // The second run reuses the same fixture, so the first run's log is cleared.
    RunLog().clear();
    driver->abortOnCancel = false;
    // A declined Cancel leaves C active, so the next step is C's Next.
    EXPECT_EQ(RunWith({{"C", "Cancel"}, {"C", "Next"}, {"B", "Next"}, {"A", "Next"}, {"Done", "Next"}}),
              (TLog{"prepare C first", "asked to abort: no", "prepare B", "prepare A last", "prepare Done first last",
                    "ending good"}));
}

TEST_F(WizardRun, CloseRequestsAreRefusedOnEveryPage)
{
    const TLog log = RunWith({{"C", "Close"},
                              {"C", "Next"},
                              {"B", "Close"},
                              {"B", "Next"},
                              {"A", "Close"},
                              {"A", "Next"},
                              {"Done", "Close"},
                              {"Done", "Next"}});
    // No abort question appears in the log, and AbortQuestions stays 0: a close request is refused
    // without asking the install.
    EXPECT_EQ(log, (TLog{"prepare C first", "prepare B", "prepare A last", "prepare Done first last", "ending good"}));
    EXPECT_EQ(driver->AbortQuestions, 0);
}

TEST_F(WizardRun, EnterClicksNextAndEscCancels)
{
    driver->abortOnCancel = false;
    const TLog log =
        RunWith({{"C", "Enter"}, {"B", "Esc"}, {"B", "Enter"}, {"A", "Enter"}, {"Done", "Esc"}, {"Done", "Enter"}});
    EXPECT_EQ(log, (TLog{"prepare C first", "prepare B", "asked to abort: no", "prepare A last",
                         "prepare Done first last", "asked to abort: no", "ending good"}));
}

TEST_F(WizardRun, PagesThatAskToBeSkippedArePassedOver)
{
    const struct {
        const char* what;
        bool skipA, skipB, skipC;
        TSteps steps;
        TLog log;
    } cases[] = {
        {"the first page skipped: the next one is the first",
         false,
         false,
         true,
         {{"B", "Next"}, {"A", "Next"}, {"Done", "Next"}},
         {"prepare B first", "prepare A last", "prepare Done first last", "ending good"}},
        {"the last page skipped: the page before it finishes after showing once more",
         true,
         false,
         false,
         {{"C", "Next"}, {"B", "Next"}, {"Done", "Next"}},
         {"prepare C first", "prepare B", "prepare B", "prepare Done first last", "ending good"}},
        {"every page skipped: the wizard is finished without a window",
         true,
         true,
         true,
         {{"Done", "Next"}},
         {"prepare Done first last", "ending good"}},
    };
    // The cases share one fixture, so each case sets all three Skip flags and clears the log
    // first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunLog().clear();
        pageA->Skip = c.skipA;
        pageB->Skip = c.skipB;
        pageC->Skip = c.skipC;
        EXPECT_EQ(RunWith(c.steps), c.log);
    }
}

// The wizard's hidden tabs select a page as its buttons do: the active page
// is left once, and the page of the tab is shown, or the nearest one before
// it that does not ask to be skipped.
TEST_F(WizardRun, TheTabsSelectThePageAndLeaveTheActiveOne)
{
    // Only A, B and C log their leaving, so the log shows exactly when the active page is left.
    for (TTestPageDlg* page : {pageA, pageB, pageC})
        page->LogLeaving = true;
    // The page order is C, B, A, so Tab2 selects A. C is left once, and A is prepared as the last
    // page.
    EXPECT_EQ(RunWith({{"C", "Tab2"}, {"A", "Next"}, {"Done", "Next"}}),
              (TLog{"prepare C first", "leave C", "prepare A last", "prepare Done first last", "ending good"}));

    RunLog().clear();
    pageB->Skip = true;
    // With B skipped, Tab1 falls back to C, the nearest page before it. C is left and then
    // prepared again as the first page.
    EXPECT_EQ(RunWith({{"C", "Tab1"}, {"C", "Next"}, {"A", "Next"}, {"Done", "Next"}}),
              (TLog{"prepare C first", "leave C", "prepare C first", "leave C", "prepare A last",
                    "prepare Done first last", "ending good"}));
}

TEST_F(WizardRun, DialogsOfOtherManagersAndDialogsThatCannotShowAreLeftOut)
{
    // B answers CanShow with false and drops out. C moves to the good manager with Order 20, so it
    // follows Done, whose Order is the default 10.
    pageB->Showable = false;
    pageC->SetDialogManager(good);
    pageC->Order = 20;
    const TLog log = RunWith({{"A", "Next"}, {"Done", "Next"}, {"C", "Next"}});
    EXPECT_EQ(log, (TLog{"prepare A first last", "prepare Done first", "prepare C last", "ending good"}));
}

TEST_F(WizardRun, AnErrorInsideTheWizardPassesOutOnceTheWindowIsGone)
{
    // B fails while the script's Next from C prepares it. The error must leave Run only after the
    // wizard's window and pages are gone.
    pageB->FailOnPrepare = true;
    TClickScript script(TSteps{{"C", "Next"}});
    try {
        driver->Run();
        ADD_FAILURE() << "the page's error did not pass out";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "The page cannot be prepared");
    }
    EXPECT_EQ(RunLog(), (TLog{"prepare C first", "prepare B"}));
    EXPECT_TRUE(TTestPage::Live().empty());

    // The first page failing as the wizard opens.
    RunLog().clear();
    pageB->FailOnPrepare = false;
    // With C failing, the wizard fails as it opens, before any page is visible, so no click script
    // is needed.
    pageC->FailOnPrepare = true;
    EXPECT_THROW(driver->Run(), rtl::Exception);
    EXPECT_TRUE(TTestPage::Live().empty());
}

TEST_F(WizardRun, BuildingPagesNeedsACurrentManager)
{
    // A container built outside any run has no current manager, so BuildPages has to refuse.
    std::unique_ptr<wizard::TBaseFormContainer> container(vcl::MakeForm<wizard::TBaseFormContainer>(vcl::Application));
    try {
        container->BuildPages();
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "The current dialog manager is not defined");
    }
}

// A page without a manager shows by itself on its own notification.
TEST_F(WizardRun, AStandAlonePageEndsWithOkOnlyThroughItsNextButton)
{
    // A page dialog with no manager shows its page by itself on its ShowOn notification, outside
    // any wizard.
    TTestPageDlg* solo = NewPage("Solo", nullptr);
    solo->ShowOn = kit::nmWelcome;
    const struct {
        const char* what;
        bool agree;
        TSteps steps;
        bool aborts;
    } cases[] = {
        {"Next", true, {{"Solo", "Next"}}, false},
        {"the close box", true, {{"Solo", "Close"}}, true},
        {"Cancel, agreed", true, {{"Solo", "Cancel"}}, true},
        {"Cancel, declined, then Next", false, {{"Solo", "Cancel"}, {"Solo", "Next"}}, false},
        {"Esc, agreed", true, {{"Solo", "Esc"}}, true},
        {"Enter", true, {{"Solo", "Enter"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->abortOnCancel = c.agree;
        TClickScript script(c.steps);
        // Only Close, an agreed Cancel and an agreed Esc end the page with an abort. These make
        // BroadcastMessage raise kit::EAIUserAbort.
        if (c.aborts)
            EXPECT_THROW(driver->BroadcastMessage(driver, kit::nmWelcome, nullptr), kit::EAIUserAbort);
        else
            EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmWelcome, nullptr));
        EXPECT_TRUE(script.Done());
        // After every case, the dialog has dropped its page and no test page is left alive.
        EXPECT_EQ(solo->Form(), nullptr);
        EXPECT_TRUE(TTestPage::Live().empty());
    }
}

// The page shown stand-alone keeps its own frame and caption.
TEST_F(WizardRun, AStandAlonePageKeepsItsBorderAndAWizardPageIsAPlainChildWindow)
{
    TTestPageDlg* solo = NewPage("Solo", nullptr);
    LONG soloStyle = 0, pageStyle = 0;
    HWND pageParent = nullptr, displayPanel = nullptr;
    // A plain timer is used instead of a click script, so the page's style can be read before its
    // Next button is clicked.
    vcl::TTimer probe(nullptr);
    probe.SetInterval(20);
    probe.OnTimer = [&](rtl::TObject*) {
        for (TTestPage* page : TTestPage::Live()) {
            if (!page->WindowHandle() || !IsWindowVisible(page->WindowHandle()))
                continue;
            if (page->Caption() == "Solo") {
                soloStyle = GetWindowLongW(page->WindowHandle(), GWL_STYLE);
                // BM_CLICK is posted, not sent, so the click reaches the page through the modal
                // loop after the style is read.
                PostMessageW(page->NextBtn->Handle(), BM_CLICK, 0, 0);
            }
        }
    };
    probe.SetEnabled(true);
    driver->BroadcastMessage(driver, kit::nmWelcome, nullptr);
    EXPECT_TRUE(soloStyle & WS_CAPTION);
    EXPECT_FALSE(soloStyle & WS_CHILD);
    EXPECT_EQ(solo->Form(), nullptr);

    pageC->OnPrepare = [&](TTestPage& Page) {
        pageStyle = GetWindowLongW(Page.Handle(), GWL_STYLE);
        pageParent = GetParent(Page.Handle());
        displayPanel = Page.OwnerContainer()->DisplayPanel->Handle();
    };
    TClickScript script({{"C", "Next"}, {"B", "Next"}, {"A", "Next"}, {"Done", "Next"}});
    driver->Run();
    // Inside a wizard the page is a plain child with clipped siblings: no caption and no frame.
    // Its parent is the container's display panel.
    EXPECT_EQ(pageStyle & ~WS_VISIBLE, WS_CHILD | WS_CLIPSIBLINGS);
    EXPECT_EQ(pageParent, displayPanel);
}

// A program that links a page's form unit without its dialog unit gets the
// default page in the wizard of the first manager of the page's kind.
class DefaultPages : public WizardFixture {
protected:
    // Uses units without dlgcmp_TestPage, so the default page that ordlg_TestPage registers stays
    // in.
    DefaultPages() : WizardFixture(TestUnitsWithoutDialogUnit()) {}
};

TEST_F(DefaultPages, ADefaultPageGoesToTheFirstManagerOfItsKindOnly)
{
    // The units run in link order. The test page's form unit comes last, with no dialog unit after
    // it.
    EXPECT_EQ(units_->UnitsRun(), (std::vector<std::string>{"ordlg_CopyFile", "dlgcmp_TCopyFile", "ordlg_InstallStatus",
                                                            "dlgcmp_TInstallStatusDlg", "ordlg_TestPage"}));
    // Two managers of the same kind exist, but the log shows a single wizard with the default
    // page, first and last. That page belongs to the First manager only.
    NewManager(dmBeforeInstall, "First");
    NewManager(dmBeforeInstall, "Second");
    TClickScript script(TSteps{{"Default page", "Next"}});
    driver->Run();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(RunLog(), (TLog{"prepare Default page first last", "ending good"}));
}

TEST_F(WizardRun, TheDialogUnitTakesTheDefaultPageOut)
{
    // Each of the six TTestPageDlg objects made in the fixture holds its own registration entry.
    // Each entry here has a Dialog, because the dialog unit took out the default page.
    EXPECT_EQ(wizard::InstallFormCount(), 6);  // the six page dialogs' own entries only
    for (int i = 0; i < wizard::InstallFormCount(); ++i)
        EXPECT_NE(wizard::GetInstallForm(i).Dialog, nullptr);
}

}  // namespace
}  // namespace wizardtest
