// The options dialog: opened from Step 2 with the main window disabled,
// Apply keeps, Cancel (and a close request such as Alt+F4) restores.
#include "MakerFixture.h"

#include <memory>
#include <vector>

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

// The dialog on its own: it tells what happens through its events and
// touches no other window.
TEST_F(MakerTest, TheDialogRaisesItsValuesOnApplyAndItsCancel)
{
    std::unique_ptr<maker::TSubForm> dialog(vcl::MakeForm<maker::TSubForm>(nullptr));
    std::vector<maker::TOptionsSnapshot> applied;
    int cancels = 0, edits = 0;
    dialog->OnApply = [&](const maker::TOptionsSnapshot& values) { applied.push_back(values); };
    dialog->OnCancel = [&](rtl::TObject*) { ++cancels; };
    dialog->OnAuthorTextChange = [&](rtl::TObject*) { ++edits; };

    dialog->ShowOn(dialog->TransitionTab);
    dialog->ZoomIn->SetChecked(false);
    dialog->EDCompanyName->SetText("Harbour Ltd");
    dialog->OKButtonClick(dialog->OKButton);
    ASSERT_EQ(applied.size(), 1u);
    auto expected = dialog->Snapshot().Transitions;
    expected[6] = false;  // ZoomIn, seventh in the files' order
    EXPECT_EQ(applied[0].Transitions, expected);
    EXPECT_EQ(applied[0].CompanyName, "Harbour Ltd");
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(dialog->Visible());

    dialog->ShowOn(dialog->AuthorInfoTab);
    dialog->EDUrl->SetText("http://harbour.example.org/");
    dialog->CancelButtonClick(dialog->CancelButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(edits, 3);  // the edit, and the text put back
    EXPECT_EQ(dialog->GatherOptions().Url, applied[0].Url);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_FALSE(form->State.ProjectChanged);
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
