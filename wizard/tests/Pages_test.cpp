// The kit's wizard pages, shown by the dialog framework as a setup shows
// them: stand-alone on their own notifications and inside wizards. The tests
// read the real windows, click them, and look at the X display.
#include <vcl/Bitmap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PageScript.h"
#include "WizardFixture.h"
#include "kit/exceptions_Tarvel.h"
#include "testsupport/Window.h"
#include "testsupport/XDisplay.h"
#include "wizard/PageUnits.h"
#include "wizard/dlgcmp_TBadInstallationDlg.h"
#include "wizard/dlgcmp_TGoodInstallationDlg.h"
#include "wizard/dlgcmp_TReboot.h"
#include "wizard/dlgcmp_TWelcomeDlg.h"
#include "wizard/ordlg_BadInstallForm.h"
#include "wizard/ordlg_GoodInstallForm.h"
#include "wizard/ordlg_Reboot.h"
#include "wizard/ordlg_WelcomeDlg.h"

namespace wizardtest {
namespace {

using wizard::TWizardPageForm;

// The theme every page shows on its left when its dialog has none.
constexpr vcl::TColor ThemeColour = 0x0000C000;  // green

// The fixture gives the driver a 60 by 60 bitmap filled with ThemeColour as the dialog theme, so
// ExpectDrawn can find that colour on the display.
class Pages : public WizardFixture {
protected:
    Pages() : WizardFixture(wizard::PageUnits())
    {
        theme_.SetGraphic(std::make_unique<vcl::TBitmap>());
        // The reference dynamic_cast throws std::bad_cast unless the graphic just set is a bitmap.
        auto& bitmap = dynamic_cast<vcl::TBitmap&>(*theme_.Graphic());
        bitmap.SetSize(60, 60);
        bitmap.Canvas().Brush().SetColor(ThemeColour);
        bitmap.Canvas().FillRect(vcl::Rect(0, 0, 60, 60));
        // The driver keeps only a pointer, so theme_ is a member that lives as long as the
        // fixture.
        driver->dialogThemeBitmap = &theme_;
    }

    vcl::TPicture theme_;
};

// Text reads the window text through the handle, which is what the window actually shows rather
// than a property value.
std::string Text(vcl::TWinControl* Control) { return testsupport::WindowTextUtf8(Control->Handle()); }

// Null-tolerant. IsWindowVisible is also false when any parent window is hidden.
bool Shows(vcl::TWinControl* Control) { return Control && IsWindowVisible(Control->Handle()); }

// What the user sees of a page's buttons, by caption, left to right in the
// order Back, Next, Finish, Cancel (only those showing, topmost at a place).
std::vector<std::string> VisibleButtons(TWizardPageForm& Page)
{
    std::vector<std::string> shown;
    // The order of the pushes fixes the left-to-right order that the expectations compare against.
    if (Shows(Page.BackBtn))
        shown.push_back(Text(Page.BackBtn));
    // Finish lies over Next: where both show, Finish is what is seen.
    if (Shows(Page.ProceedBtn) && !Shows(Page.FinishBtn))
        shown.push_back(Text(Page.ProceedBtn));
    if (Shows(Page.FinishBtn))
        shown.push_back(Text(Page.FinishBtn));
    if (Shows(Page.CancelBtn))
        shown.push_back(Text(Page.CancelBtn));
    return shown;
}

// The page is drawn on the display: its text area is not blank and its left
// panel shows the install's theme in its middle.
void ExpectDrawn(TWizardPageForm& Page)
{
    // Panel4 holds the texts. Drawing reaches the X display asynchronously, so the test waits up
    // to five seconds for the area to stop being one colour.
    const RECT textArea = testsupport::WindowArea(Page.Panel4->Handle());
    const testsupport::Picture text = testsupport::WaitForXArea(
        textArea, [](const testsupport::Picture& p) { return !p.IsUniform(); }, std::chrono::seconds(5));
    EXPECT_FALSE(text.IsUniform()) << "the page's texts are not drawn";
    const RECT left = testsupport::WindowArea(Page.Panel2->Handle());
    const testsupport::Picture panel = testsupport::CaptureXArea(left);
    // An empty capture would make the pixel reads below meaningless, so the test stops here.
    ASSERT_FALSE(panel.Empty());
    EXPECT_EQ(panel.Width(), 136);
    const std::uint32_t middle = panel.At(panel.Width() / 2, panel.Height() / 2);
    // Only the low 24 bits of a pixel are compared, so any value in the top byte is ignored.
    EXPECT_EQ(middle & 0xFFFFFF, 0x00C000u) << "the theme picture is not in the middle of the left panel";
    const std::uint32_t corner = panel.At(2, 2);
    // The pixel at (2, 2) must not be the theme colour, which shows that the 60-pixel picture sits
    // centred in the panel rather than filling it or starting at its corner.
    EXPECT_NE(corner & 0xFFFFFF, 0x00C000u) << "the theme picture is not centred";
}

// A stand-alone page: its dialog, the notification that shows it, and what
// the user sees there.
struct TStandAloneCase {
    const char* what;
    // make creates the dialog. texts and buttons are compared against PageTexts and
    // VisibleButtons.
    wizard::TWizardPageDlg* (*make)(Pages&, rtl::TComponent*);
    std::string caption;
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
};

template <class Dlg>
wizard::TWizardPageDlg* Make(Pages&, rtl::TComponent* Owner)
{
    // The fixture argument is unused and exists only so the function matches the make pointer
    // type.
    return new Dlg(Owner);
}

std::vector<std::string> PageTexts(TWizardPageForm& Page)
{
    std::vector<std::string> texts;
    // Texts are chosen by the page's dynamic type. A page of any other type gives an empty list.
    if (auto* welcome = dynamic_cast<wizard::TWelcomeForm*>(&Page))
        texts = {welcome->Label1->Caption(), welcome->Label2->Caption(), welcome->Label3->Caption()};
    if (auto* good = dynamic_cast<wizard::TGoodInstallForm*>(&Page))
        texts = {good->Label1->Caption()};
    if (auto* bad = dynamic_cast<wizard::TBadInstallForm*>(&Page))
        texts = {bad->TopLabel->Caption()};
    if (auto* reboot = dynamic_cast<wizard::TRebootForm*>(&Page))
        texts = {reboot->Label1->Caption(), Text(reboot->RG->Button(0)), Text(reboot->RG->Button(1))};
    return texts;
}

const std::vector<TStandAloneCase>& StandAloneCases()
{
    // Built once and shared; the leftover test reuses entry 2, the bad install page, as its
    // expected top text.
    static const std::vector<TStandAloneCase> cases = {
        {"welcome",
         &Make<wizard::TWelcomeDlg>,
         "Welcome",
         {"This program will install the software on your computer.",
          "It is strongly recommended that you exit all Windows programs before running this setup. If you need to "
          "close any programs, click Cancel to quit the setup and then close the programs.",
          "Click Next to continue with the installation."},
         {"Next >", "Cancel"}},
        {"good install",
         &Make<wizard::TGoodInstallationDlg>,
         "Setup complete",
         {"The software has been properly installed. You may start the software by clicking on the icon."},
         {"Finish"}},
        {"bad install",
         &Make<wizard::TBadInstallationDlg>,
         "Setup incomplete",
         {"This software has not been properly installed and will not work correctly if you try to use it."},
         {"Finish"}},
        {"reboot",
         &Make<wizard::TRebootDlg>,
         "Reboot windows",
         {"Several components could not be installed on your system because they were in use. For the installation "
          "to proceed, you will need to reboot your computer. If you decide not to reboot now, the software will "
          "probably not work until you do reboot.",
          "Yes, I would like to reboot windows", "No, I would not like to reboot windows"},
         {"Next >"}},
    };
    return cases;
}

// Shows the dialog's page by its own notification; Act runs once the page
// can be used. True: the run goes on; false: it ends as cancelled.
bool ShowStandAlone(Pages& Test, kittest::TStandInDriver& Driver, wizard::TWizardPageDlg& Dialog,
                    const std::function<void(TWizardPageForm&)>& Act)
{
    // Dialog.Form() is read afresh on each call, because the form exists only while the
    // notification runs.
    auto page = [&Dialog]() { return dynamic_cast<TWizardPageForm*>(Dialog.Form()); };
    // The script's timer fires inside the modal loop that BroadcastMessage starts. Its single step
    // waits until the form exists and its top window is enabled and shown.
    TPageScript script({{[&] { return page() && Usable(page()->WindowHandle()); }, [&] { Act(*page()); }}});
    try {
        // This call blocks until the page is closed.
        Driver.BroadcastMessage(&Driver, Dialog.StandAloneCode(), nullptr);
    } catch (const kit::EAIUserAbort&) {
        EXPECT_TRUE(script.Done());
        return false;
    }
    EXPECT_TRUE(script.Done()) << "the page was not shown";
    return true;
}

TEST_F(Pages, EachPageStandsAloneWithItsTextsButtonsAndThemeOnTheDisplay)
{
    for (const TStandAloneCase& c : StandAloneCases()) {
        SCOPED_TRACE(c.what);
        // The dialog is owned by scriptForm_ but deleted below once its case ends.
        wizard::TWizardPageDlg* dialog = c.make(*this, &scriptForm_);
        dialog->SetContainer(driver);
        bool seen = false;
        const bool goesOn = ShowStandAlone(*this, *driver, *dialog, [&](TWizardPageForm& page) {
            seen = true;
            EXPECT_EQ(testsupport::WindowTextUtf8(page.Handle()), c.caption);
            EXPECT_EQ(PageTexts(page), c.texts);
            EXPECT_EQ(VisibleButtons(page), c.buttons);
            // The page is a window of its own, of its design size, centred.
            RECT client{};
            GetClientRect(page.Handle(), &client);
            // The reboot page's client area is 475 wide and every other page's is 470. All four
            // are 368 high.
            EXPECT_EQ(client.right, dynamic_cast<wizard::TRebootForm*>(&page) ? 475 : 470);
            EXPECT_EQ(client.bottom, 368);
            const bool onTop = (GetWindowLongW(page.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            // Every page in the cases is topmost except the reboot page.
            EXPECT_EQ(onTop, !dynamic_cast<wizard::TRebootForm*>(&page));
            ExpectDrawn(page);
            // The button the user sees closes the page with OK.
            kit::TTranslateBitBtn* ok = Shows(page.FinishBtn) ? page.FinishBtn : page.ProceedBtn;
            // The click is posted, not sent, so the page handles it in its modal loop after Act
            // returns.
            PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(goesOn);
        // Once the run ends the dialog holds no form, because closing the page destroys it.
        EXPECT_EQ(dialog->Form(), nullptr);
        delete dialog;
    }
}

// After a failed run whose undo could not put every file back, the page
// names those files under its text, one a line, and says whether Windows
// puts them back when it starts again. Without such files the page is as
// it always was.
TEST_F(Pages, TheBadInstallPageNamesTheFilesTheUndoLeft)
{
    const std::string saver = "C:\\Windows\\System32\\Ocean Screen Saver.scr";
    const std::string media = "C:\\Windows\\System32\\Ocean Screen Saver.smf";
    const struct {
        const char* what;
        std::vector<kit::TUndoLeftover> left;
        const char* header;
    } cases[] = {
        {"nothing left", {}, nullptr},
        {"put back at the next start", {{saver, true}, {media, true}}, wizard::TBadInstallForm::LeftAtNextStartText},
        {"one not even then", {{saver, true}, {media, false}}, wizard::TBadInstallForm::LeftText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->undoLeftovers = c.left;
        std::unique_ptr<wizard::TBadInstallationDlg> dialog(new wizard::TBadInstallationDlg(&scriptForm_));
        dialog->SetContainer(driver);
        bool seen = false;
        ShowStandAlone(*this, *driver, *dialog, [&](TWizardPageForm& Page) {
            seen = true;
            auto& page = dynamic_cast<wizard::TBadInstallForm&>(Page);
            // The leftover list does not change the page's top text.
            EXPECT_EQ(PageTexts(page), StandAloneCases()[2].texts);
            EXPECT_EQ(page.LeftLabel->Visible(), !c.left.empty());
            EXPECT_EQ(Shows(page.LeftList), !c.left.empty());
            if (!c.left.empty()) {
                EXPECT_EQ(page.LeftLabel->Caption(), c.header);
                // Leftover paths are joined by CRLF, in the order given.
                EXPECT_EQ(Text(page.LeftList), saver + "\r\n" + media);
                // Layout rule: a gap under the top text, the header above the list, and the list's
                // bottom inside Panel4's client area.
                EXPECT_LT(page.TopLabel->Top() + page.TopLabel->Height(), page.LeftLabel->Top()) << "no room between";
                EXPECT_LT(page.LeftLabel->Top(), page.LeftList->Top());
                EXPECT_LE(page.LeftList->Top() + page.LeftList->Height(), page.Panel4->ClientHeight());
            }
            ExpectDrawn(page);
            PostMessageW(page.FinishBtn->Handle(), BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(seen);
    }
    driver->undoLeftovers.clear();
}

TEST_F(Pages, TheCloseBoxFinishesTheEndingPagesAndCancelsTheOthers)
{
    const struct {
        const char* what;
        wizard::TWizardPageDlg* (*make)(Pages&, rtl::TComponent*);
        bool goesOn;
    } cases[] = {
        {"welcome", &Make<wizard::TWelcomeDlg>, false},
        {"good install", &Make<wizard::TGoodInstallationDlg>, true},
        {"bad install", &Make<wizard::TBadInstallationDlg>, true},
        {"reboot", &Make<wizard::TRebootDlg>, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<wizard::TWizardPageDlg> dialog(c.make(*this, &scriptForm_));
        dialog->SetContainer(driver);
        const bool goesOn = ShowStandAlone(*this, *driver, *dialog,
                                           [](TWizardPageForm& page) { PostMessageW(page.Handle(), WM_CLOSE, 0, 0); });
        EXPECT_EQ(goesOn, c.goesOn);
        // Nobody is asked: the close box is not the Cancel button.
        EXPECT_EQ(driver->AbortQuestions, 0);
    }
}

TEST_F(Pages, TheWelcomePageAnswersItsKeysAndAsksBeforeItCancels)
{
    const struct {
        const char* what;
        // With no key, the case clicks the Cancel button instead.
        WORD key;     // 0: the Cancel button
        bool agrees;  // the install's answer to a cancel
        bool goesOn;
        int questions;
    } cases[] = {
        {"Enter", VK_RETURN, true, true, 0},
        {"Esc, agreed", VK_ESCAPE, true, false, 1},
        {"Cancel, agreed", 0, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The question count is reset for each case, because the counter is shared with the
        // driver.
        driver->AbortQuestions = 0;
        driver->abortOnCancel = c.agrees;
        std::unique_ptr<wizard::TWelcomeDlg> dialog(new wizard::TWelcomeDlg(&scriptForm_));
        dialog->SetContainer(driver);
        const bool goesOn = ShowStandAlone(*this, *driver, *dialog, [&](TWizardPageForm& page) {
            if (c.key)
                PostKey(page.ProceedBtn->Handle(), c.key);
            else
                PostMessageW(page.CancelBtn->Handle(), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(driver->AbortQuestions, c.questions);
    }
}

TEST_F(Pages, ACancelTheInstallDeclinesLeavesTheWelcomePageOpen)
{
    // The install declines the cancel, so the question is asked, no abort follows, and the page
    // must remain.
    driver->abortOnCancel = false;
    auto* dialog = NewDialog<wizard::TWelcomeDlg>("WelcomeDlg");
    auto page = [dialog]() { return dynamic_cast<wizard::TWelcomeForm*>(dialog->Form()); };
    bool stillOpen = false;
    TPageScript script({
        {[&] { return page() && Usable(page()->WindowHandle()); },
         [&] { PostMessageW(page()->CancelBtn->Handle(), BM_CLICK, 0, 0); }},
        {[&] { return driver->AbortQuestions == 1; },
         [&] {
             stillOpen = page() && IsWindowVisible(page()->Handle());
             PostMessageW(page()->ProceedBtn->Handle(), BM_CLICK, 0, 0);
         }},
    });
    // No EAIUserAbort is thrown, since the declined cancel did not end the run.
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmWelcome, nullptr));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(stillOpen);
}

TEST_F(Pages, ADialogShowsItsPageOnlyOnTheNotificationsOfWhereItBelongs)
{
    // With a manager the dialog leaves its own notification alone, and
    // without one the manager's notification shows nothing.
    wizard::TDialogManager* manager = NewManager(wizard::dmAfterGoodInstall, "GoodManager");
    // A dialog made after a manager attaches to it. The reboot dialog, with no manager of its own
    // kind, reports nullptr.
    auto* managed = NewDialog<wizard::TGoodInstallationDlg>("GoodDlg");
    EXPECT_EQ(managed->DialogManager(), manager);
    auto* alone = NewDialog<wizard::TRebootDlg>("RebootDlg");
    EXPECT_EQ(alone->DialogManager(), nullptr);
    int shown = 0;
    // Counts how many times the managed page becomes usable, and closes it with Finish each time.
    TPageScript script({{[&] { return managed->Form() && Usable(managed->Form()->WindowHandle()); },
                         [&] {
                             ++shown;
                             PostMessageW(dynamic_cast<TWizardPageForm*>(managed->Form())->FinishBtn->Handle(),
                                          BM_CLICK, 0, 0);
                         }}});
    driver->BroadcastMessage(driver, kit::nmGoodInstall, nullptr);    // the stand-alone code: nothing
    driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr);  // no manager of its kind: nothing
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(alone->Form(), nullptr);
    driver->BroadcastMessage(driver, kit::nmAfterGoodInstall, nullptr);  // the wizard, with the page
    EXPECT_EQ(shown, 1);
}

// --- inside wizards ------------------------------------------------------------

TEST_F(Pages, ARebootWizardShowsTheSettingAndOnlyTheUsersChoiceChangesIt)
{
    const struct {
        const char* what;
        bool rebootBefore;
        int shownItem;
        int clickItem;  // -1: no click
        bool rebootAfter;
    } cases[] = {
        {"Reboot set, the user says No", true, 0, 1, false},
        {"Reboot set, no choice", true, 0, -1, true},
        {"Reboot clear, the user says Yes", false, 1, 0, true},
        {"Reboot clear, no choice", false, 1, -1, false},
    };
    NewManager(wizard::dmReboot, "RebootManager");
    auto* dialog = NewDialog<wizard::TRebootDlg>("RebootDlg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->reboot = c.rebootBefore;
        auto page = [dialog]() { return dynamic_cast<wizard::TRebootForm*>(dialog->Form()); };
        // -2 is no item index, so it shows whether the step ever ran.
        int shownItem = -2;
        bool rebootWhileShown = !c.rebootBefore;
        std::vector<std::string> buttons;
        std::vector<TPageScript::TStep> steps = {
            {[&] { return page() && Usable(page()->WindowHandle()); },
             [&] {
                 shownItem = page()->RG->ItemIndex();
                 rebootWhileShown = driver->reboot;
                 buttons = VisibleButtons(*page());
                 // The radio button that shows the current setting must be checked the moment the
                 // page is usable.
                 EXPECT_EQ(SendMessageW(page()->RG->Button(c.shownItem)->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
                 if (c.clickItem >= 0)
                     PostMessageW(page()->RG->Button(c.clickItem)->Handle(), BM_CLICK, 0, 0);
             }},
            {[&] { return c.clickItem < 0 || page()->RG->ItemIndex() == c.clickItem; },
             [&] { PostMessageW(page()->FinishBtn->Handle(), BM_CLICK, 0, 0); }},
        };
        TPageScript script(std::move(steps));
        EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmReboot, nullptr));
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(shownItem, c.shownItem);
        EXPECT_EQ(rebootWhileShown, c.rebootBefore) << "showing the page changed Reboot";
        EXPECT_EQ(buttons, std::vector<std::string>{"Finish"});
        // Reboot ends as the user's choice, or unchanged when there was no click.
        EXPECT_EQ(driver->reboot, c.rebootAfter);
    }
}

TEST_F(Pages, TheWelcomePageShowsPreviousOnlyWhenItIsNotTheFirstPage)
{
    wizard::TDialogManager* manager = NewManager(wizard::dmBeforeInstall, "BeforeManager");
    auto* welcome = NewDialog<wizard::TWelcomeDlg>("WelcomeDlg");
    auto page = [welcome]() { return dynamic_cast<wizard::TWelcomeForm*>(welcome->Form()); };
    // The page window must also be visible. Back hides the page while its form still exists and
    // its top window stays usable.
    auto shown = [&] { return page() && Usable(page()->WindowHandle()) && IsWindowVisible(page()->Handle()); };

    // Alone in its wizard: first and last; Next finishes the wizard.
    std::vector<std::string> alone;
    {
        TPageScript script({{shown, [&] {
                                 alone = VisibleButtons(*page());
                                 ExpectDrawn(*page());
                                 PostMessageW(page()->ProceedBtn->Handle(), BM_CLICK, 0, 0);
                             }}});
        EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(alone, (std::vector<std::string>{"Next >", "Cancel"}));

    // After another page: Previous shows and goes back to it.
    TTestPageDlg* first = NewPage("First page", manager, 1);
    std::vector<std::string> second;
    // Next is clicked on the first page twice: once to reach the welcome page, and once more after
    // Back returns to it.
    TClickScript firstClicks({{"First page", "Next"}, {"First page", "Next"}});
    {
        TPageScript script({
            {shown,
             [&] {
                 second = VisibleButtons(*page());
                 PostMessageW(page()->BackBtn->Handle(), BM_CLICK, 0, 0);
             }},
            // Back hides the page at once; it shows again after the first
            // page's second Next.
            {shown, [&] { PostMessageW(page()->ProceedBtn->Handle(), BM_CLICK, 0, 0); }},
        });
        EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(firstClicks.Done());
    EXPECT_EQ(second, (std::vector<std::string>{"< Previous", "Next >", "Cancel"}));
    // Back went to the first page: it was shown twice.
    EXPECT_EQ(std::count(RunLog().begin(), RunLog().end(), "prepare First page first"), 2);
    (void)first;
}

}  // namespace
}  // namespace wizardtest
