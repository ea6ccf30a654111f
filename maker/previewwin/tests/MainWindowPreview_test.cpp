// The maker's Preview button: its check, and the preview it opens from the
// wizard's settings with the project's sound, as far as the main window sees
// it (buttons of the sound, the players, the window on the screen).
#include <maker/MainForm.h>
#include <maker/SubForm.h>

#include <vcl/MessageDialog.h>

#include <gtest/gtest.h>

#include "PreviewTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace previewtest;

HWND PreviewWindow() { return testsupport::FindTopLevel(GetCurrentProcessId(), L"LumoraForm", L"Preview Form"); }

// Each test gets a new main form and options form. The options form is handed to the main form, so
// the Preview button reads the transition boxes from it.
class MainWindowPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(vcl::MakeForm<maker::TMainForm>(nullptr));
        options.reset(vcl::MakeForm<maker::TSubForm>(nullptr));
        form->SetOptionsForm(options.get());
        dialogs.Clear();  // whatever the start-up had to say without its resources
    }
    void TearDown() override
    {
        // The options form is destroyed before the main form, the reverse of the order in which
        // SetUp creates them.
        options.reset();
        form.reset();
    }
    // Only the named transition ticked.
    void TickOnly(const std::string& name)
    {
        // Every box is set, and only the one whose Name equals name ends up ticked. A name that
        // matches no box leaves every box unticked.
        for (vcl::TCheckBox* box : options->TransitionsInFileOrder())
            box->SetChecked(box->Name() == name);
    }

    vcl::TMessageDialogScript dialogs;
    std::unique_ptr<maker::TMainForm> form;
    std::unique_ptr<maker::TSubForm> options;
};

// The default title counts as no title. One click reports both missing items, title first. Fixing
// one item at a time leaves only the other message.
TEST_F(MainWindowPreview, RefusesWithoutTitleOrPictures)
{
    const std::string noTitle = "You don't key in Title !!!";
    const std::string noPictures = "You don't add resource files !!!";
    form->EDTitle->SetText("Enter your screen saver title here !");
    form->bSaverPreview->Click();
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{noTitle, noPictures}));
    dialogs.Clear();
    form->ResourcesListBox->Items().Add(DataPath("pv_quad.bmp"));
    form->bSaverPreview->Click();
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{noTitle}));
    dialogs.Clear();
    form->ResourcesListBox->Items().Clear();
    form->EDTitle->SetText("Harbour");
    form->bSaverPreview->Click();
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{noPictures}));
    EXPECT_EQ(PreviewWindow(), nullptr);

    // A double click on the button is the same request.
    dialogs.Clear();
    // The point is 5 pixels inside the button's top-left corner, measured in the coordinates its
    // Left and Top use, because the messages go to the group box rather than the button.
    const LPARAM at = MAKELPARAM(form->bSaverPreview->Left() + 5, form->bSaverPreview->Top() + 5);
    SendMessageW(form->GroupBox5->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(form->GroupBox5->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{noPictures}));
    EXPECT_EQ(PreviewWindow(), nullptr);
}

// While the preview's sound plays, Play and Delete are disabled and Stop is enabled. Closing the
// preview with a key reverses all three and clears SoundPlaying.
TEST_F(MainWindowPreview, ShowsTheShowWithItsSoundUntilAKey)
{
    form->EDTitle->SetText("Harbour");
    form->ResourcesListBox->Items().Add(DataPath("pv_quad.bmp"));
    form->ImageSizeComboBox->SetText("Fit to screen");
    TickOnly("SlideDown");
    const std::string wav = DataPath("pv_tone.wav");
    form->EDSoundName->SetText(wav);
    form->SoundsPlayButton->SetEnabled(true);

    form->bSaverPreview->Click();
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{});
    HWND preview = PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(form->SaverMediaPlayer->IsOpen());
    EXPECT_FALSE(form->SoundsPlayButton->Enabled());
    EXPECT_TRUE(form->SoundsStopButton->Enabled());
    EXPECT_FALSE(form->SoundDeleteButton->Enabled());

    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // With "Fit to screen" the quadrant picture is stretched over the screen, so each colour sits
    // at the centre of its screen quarter. The 8 seconds leave room for SlideDown to finish.
    EXPECT_EQ(AwaitScreen({{w / 4, h / 4, 0xFF0000},
                           {3 * w / 4, h / 4, 0x00FF00},
                           {w / 4, 3 * h / 4, 0x0000FF},
                           {3 * w / 4, 3 * h / 4, 0xFFFFFF}},
                          8s),
              "");

    // The key is posted, not sent, so the close happens only while PumpUntil runs the message
    // loop.
    PostMessageW(preview, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(preview); }, 3s));
    EXPECT_FALSE(form->SaverMediaPlayer->IsOpen());
    EXPECT_TRUE(form->SoundsPlayButton->Enabled());
    EXPECT_FALSE(form->SoundsStopButton->Enabled());
    EXPECT_TRUE(form->SoundDeleteButton->Enabled());
    EXPECT_FALSE(form->State.SoundPlaying);
}

// The maker closing during a preview ends the preview's renderer first.
TEST_F(MainWindowPreview, GoesWithTheMainWindow)
{
    form->EDTitle->SetText("Harbour");
    form->ResourcesListBox->Items().Add(DataPath("pv_quad.bmp"));
    TickOnly("ZoomIn");
    form->bSaverPreview->Click();
    HWND preview = PreviewWindow();
    ASSERT_NE(preview, nullptr);
    // Pumping for 300 ms lets the renderer get into its transition before the main window goes.
    PumpFor(300ms);
    // No messages are pumped after the resets, so the window and the screensaver flag must already
    // be undone when form.reset() returns.
    options.reset();
    form.reset();
    EXPECT_FALSE(IsWindow(preview));
    // running starts as TRUE, so a query that never writes it cannot pass the check.
    BOOL running = TRUE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running);
}

}  // namespace
