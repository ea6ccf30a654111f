// The options dialog: opened from Step 2 with the main window disabled,
// Apply keeps, Cancel (and a close request such as Alt+F4) restores.
#include "MakerFixture.h"

namespace makertest {
namespace {

TEST_F(MakerTest, OptionsDialogOpensOnTheAskedSheet)
{
    form->TransitionButtonClick(form->TransitionButton);
    EXPECT_FALSE(form->Enabled());
    EXPECT_TRUE(options->Visible());
    EXPECT_EQ(options->Caption(), "Transition");
    EXPECT_EQ(options->SubPageControl->ActivePage(), options->TransitionTab);
    options->SubPageControl->SetActivePage(options->AuthorInfoTab);
    EXPECT_EQ(options->Caption(), "Author Informaion");
    options->OKButtonClick(options->OKButton);

    form->AuthorInfoButtonClick(form->AuthorInfoButton);
    EXPECT_EQ(options->Caption(), "Author Informaion");
    EXPECT_EQ(options->SubPageControl->ActivePage(), options->AuthorInfoTab);
    options->OKButtonClick(options->OKButton);
    EXPECT_TRUE(form->Enabled());
    EXPECT_FALSE(options->Visible());
}

TEST_F(MakerTest, ApplyKeepsTheValuesAndMarksTheProject)
{
    form->TransitionButtonClick(form->TransitionButton);
    options->ZoomIn->SetChecked(false);
    EXPECT_FALSE(form->State.ProjectChanged);  // the boxes have no events
    options->OKButtonClick(options->OKButton);
    EXPECT_FALSE(options->ZoomIn->Checked());
    EXPECT_TRUE(form->State.ProjectChanged);
    EXPECT_TRUE(form->Enabled());
}

TEST_F(MakerTest, CancelRestoresTheSnapshotButTheProjectStaysChanged)
{
    form->AuthorInfoButtonClick(form->AuthorInfoButton);
    const std::string url = options->EDUrl->Text();
    options->WipeDown->SetChecked(false);
    options->EDUrl->SetText("http://other.example.net/");
    EXPECT_TRUE(form->State.ProjectChanged);
    options->CancelButtonClick(options->CancelButton);
    EXPECT_TRUE(options->WipeDown->Checked());
    EXPECT_EQ(options->EDUrl->Text(), url);
    EXPECT_TRUE(form->State.ProjectChanged);
    EXPECT_TRUE(form->Enabled());
    EXPECT_FALSE(options->Visible());
}

TEST_F(MakerTest, ACloseRequestActsAsCancel)
{
    form->TransitionButtonClick(form->TransitionButton);
    options->SlideUp->SetChecked(false);
    // What Alt+F4 sends to a window without a system menu.
    SendMessageW(options->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(options->Visible());
    EXPECT_TRUE(form->Enabled());
    EXPECT_TRUE(options->SlideUp->Checked());
    EXPECT_TRUE(options->HandleAllocated());  // hidden, not destroyed: it opens again
    form->TransitionButtonClick(form->TransitionButton);
    EXPECT_TRUE(options->Visible());
    options->OKButtonClick(options->OKButton);
}

TEST_F(MakerTest, SnapshotKeepsTheFirst250Characters)
{
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "\xC3\xA9";  // two bytes, one character
    options->EDCopyright->SetText(longText);
    options->TakeSnapshot();
    EXPECT_EQ(options->Snapshot().Copyright.size(), 500u);
    EXPECT_EQ(maker::CutToCharacters("abc", 2), "ab");
    EXPECT_EQ(maker::CutToCharacters("a\xC3\xA9"
                                     "b",
                                     2),
              "a\xC3\xA9");
}

}  // namespace
}  // namespace makertest
