// A title the maker refuses, as a user meets it while making a screensaver in
// the real windows: clicks move the focus as the mouse moves it, the picture
// and sound dialogs are the system's own, answered from a second thread as a
// user answers them, and every message box is counted through the message
// dialog's seam, with whether a file dialog was open when it came.
#include "MakerFixture.h"

#include <testsupport/Pump.h>
#include <testsupport/Window.h>

#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <maker/SaverNames.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace makertest {
namespace {

// One message box as the seam saw it.
struct Box {
    std::string text;
    bool overFileDialog;  // a file dialog was open when the box came
};

// While alive, every file dialog is the system's own, answered from a second
// thread (the next queued answer: a full path, or nothing to cancel it), and
// every message box is recorded after the fixture's script has seen it.
class RealDialogs {
public:
    explicit RealDialogs(std::vector<Box>& boxes) : boxes_(boxes)
    {
        previousFiles_ = vcl::SetFileDialogHandler([this](const vcl::TFileDialogRequest& request) {
            const std::wstring answer = answers_.empty() ? std::wstring() : answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            std::atomic<bool> found{false};
            std::thread user([&] { found = Answer(answer); });
            open_ = true;
            std::optional<vcl::TFileDialogResult> result = vcl::RunSystemFileDialog(request);
            open_ = false;
            user.join();
            EXPECT_TRUE(found) << "no file dialog to answer";
            ++dialogsRun;
            return result;
        });
        previousBoxes_ = vcl::SetMessageDialogHandler([this](const vcl::TMessageDialogRequest& request) {
            boxes_.push_back({request.Text, open_});
            return previousBoxes_(request);
        });
    }
    ~RealDialogs()
    {
        vcl::SetMessageDialogHandler(previousBoxes_);
        vcl::SetFileDialogHandler(previousFiles_);
    }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

    // The next file dialog chooses `path`; an empty path cancels it.
    void Choose(const std::string& path) { answers_.push_back(rtl::Utf8ToWide(path)); }

    int dialogsRun = 0;

private:
    // What a user does: waits for the dialog, types the name, presses Open
    // (or Cancel).
    static bool Answer(const std::wstring& path)
    {
        HWND dialog = testsupport::FindWindowWait(GetCurrentProcessId(), L"#32770");
        if (!dialog)
            return false;
        Sleep(200);  // let the dialog finish filling its folder view
        if (!path.empty())
            SendMessageW(testsupport::FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        testsupport::PressDialogButton(dialog, path.empty() ? IDCANCEL : IDOK);
        return true;
    }

    std::vector<Box>& boxes_;
    std::vector<std::wstring> answers_;
    std::atomic<bool> open_{false};
    vcl::TFileDialogHandler previousFiles_;
    vcl::TMessageDialogHandler previousBoxes_;
};

// A click on a button drawn without a window of its own (a speed button):
// the focus stays where it is, as with the mouse.
void ClickSpeedButton(vcl::TControl* button)
{
    const LPARAM at = MAKELPARAM(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
    HWND parent = button->Parent()->Handle();
    SendMessageW(parent, WM_MOUSEMOVE, 0, at);
    SendMessageW(parent, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(parent, WM_LBUTTONUP, 0, at);
}

// A click on a button or check box with a window of its own: it takes the
// focus, as with the mouse (BM_CLICK sends the mouse's messages).
void ClickButton(vcl::TWinControl* button) { SendMessageW(button->Handle(), BM_CLICK, 0, 0); }

// Types `text` over the title, as a user selecting it and typing.
void TypeTitle(maker::TMainForm& form, const std::string& text)
{
    const std::wstring wide = rtl::Utf8ToWide(text);
    SendMessageW(form.EDTitle->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool TitleFocused(maker::TMainForm& form)
{
    return testsupport::PumpUntil([&] { return GetFocus() == form.EDTitle->WindowHandle(); });
}

std::vector<std::string> Texts(const std::vector<Box>& boxes)
{
    std::vector<std::string> texts;
    for (const Box& box : boxes)
        texts.push_back(box.text);
    return texts;
}

// The refusal of a title, once for each change of it, through the whole
// making of a screensaver: leaving the title, adding pictures, Next,
// choosing the sound, Next, Create. The first action after a change may
// open a file dialog: the box then waits until the user is back in the
// window. Create, blocked by a title already refused, says nothing more but
// brings the title in front, selected; so does Save for a title that cannot
// name the project's files.
TEST_F(MakerTest, ARefusedTitleIsSaidOncePerChangeAndNeverOverAFileDialog)
{
    struct Case {
        const char* what;
        std::string title, changed;
        std::function<std::optional<std::string>(std::string_view)> problem;
        bool saveRefused;
    };
    const Case cases[] = {
        {"a title the setup cannot carry", "Sun; Sea", "Sun; Sea; Sky", maker::SaverTitleProblem, false},
        {"a title that cannot name files", "Sun: Sea", "Sun: Sea: Sky", maker::TitleNameProblem, true},
    };
    const std::string folder = FreshFolder("title-refusal");
    const std::string picture = folder + "\\sea.jpg";
    const std::string sound = folder + "\\tone.wav";
    for (const auto& [from, to] : {std::pair{DataPath("img_quad.jpg"), picture}, std::pair{DataPath("vcl_tone.wav"), sound}}) {
        std::error_code ec;
        std::filesystem::copy_file(rtl::Utf8Path(from), rtl::Utf8Path(to), ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    form->Show();
    SetForegroundWindow(form->Handle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->ResetProject();
        form->MainPageControl->SetActivePage(form->Step1Tab);
        std::vector<Box> boxes;
        RealDialogs real(boxes);
        form->EDTitle->SetFocus();
        ASSERT_TRUE(TitleFocused(*form));
        TypeTitle(*form, c.title);
        ASSERT_EQ(form->Title(), c.title);
        const std::string refusal = *c.problem(c.title);

        // Leaving the title for a control of the window: said, and the
        // focus goes back to the title.
        ClickButton(form->PreviewImageCheckBox);
        ASSERT_EQ(Texts(boxes), std::vector<std::string>{refusal});
        EXPECT_TRUE(TitleFocused(*form));
        // The picture dialog takes the focus from the title: nothing more.
        real.Choose(picture);
        ClickSpeedButton(form->AddResourcesButton);
        EXPECT_EQ(real.dialogsRun, 1);
        EXPECT_EQ(form->ResourcesListBox->Items().Count(), 1);
        ClickButton(form->Step1NextButton);
        EXPECT_EQ(form->MainPageControl->ActivePage(), form->Step2Tab);
        real.Choose(sound);
        ClickSpeedButton(form->SoundsAddButton);
        EXPECT_EQ(real.dialogsRun, 2);
        EXPECT_EQ(form->EDSoundName->Text(), sound);
        ClickButton(form->Step2NextButton);
        EXPECT_EQ(form->MainPageControl->ActivePage(), form->Step3Tab);
        // Create is blocked without a second box: the title comes in front.
        ClickSpeedButton(form->bSaverCreate);
        EXPECT_EQ(boxes.size(), 1u) << Texts(boxes).back();
        EXPECT_EQ(form->MainPageControl->ActivePage(), form->Step1Tab);
        EXPECT_TRUE(TitleFocused(*form));
        DWORD selStart = 0, selEnd = 0;
        SendMessageW(form->EDTitle->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                     reinterpret_cast<LPARAM>(&selEnd));
        EXPECT_EQ(selStart, 0u);
        EXPECT_EQ(selEnd, c.title.size()) << "the title is selected, to be typed over";
        EXPECT_FALSE(form->State.SaverCreated);
        if (c.saveRefused) {
            form->mSaveItemClick(form->mSaveItem);
            EXPECT_EQ(boxes.size(), 1u) << Texts(boxes).back();
            EXPECT_TRUE(TitleFocused(*form));
        }

        // A changed title is checked again. Its first action here opens the
        // picture dialog, which the box does not come over; back in the
        // window, the title has the focus and the next click says it.
        TypeTitle(*form, c.changed);
        real.Choose("");
        ClickSpeedButton(form->AddResourcesButton);
        EXPECT_EQ(real.dialogsRun, 3);
        EXPECT_EQ(boxes.size(), 1u) << Texts(boxes).back();
        EXPECT_TRUE(TitleFocused(*form)) << "the title did not get the focus back";
        ClickButton(form->Step1NextButton);
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{refusal, *c.problem(c.changed)}));
        // Once said, the rest of the way says nothing.
        ClickButton(form->Step1NextButton);
        ClickButton(form->Step2NextButton);
        EXPECT_EQ(form->MainPageControl->ActivePage(), form->Step3Tab);
        ClickSpeedButton(form->bSaverCreate);
        EXPECT_EQ(boxes.size(), 2u) << Texts(boxes).back();
        EXPECT_EQ(form->MainPageControl->ActivePage(), form->Step1Tab);

        for (const Box& box : boxes)
            EXPECT_FALSE(box.overFileDialog) << "a box over a file dialog: " << box.text;
        EXPECT_FALSE(rtl::FileExists(maker::ResultFileOf(form->EDResultFile->Text())));
    }
}

// Leaving the title again without a change says nothing more; a change,
// even back to a title already refused, is checked again. The warning about
// a project that exists goes the same way.
TEST_F(MakerTest, LeavingAnUnchangedTitleAgainSaysNothingMore)
{
    const std::string existing = UniqueTitle("Kept Show");
    ASSERT_TRUE(rtl::ForceDirectories(maker::ProjectFolder(existing)));
    for (const std::string& title : {std::string("Sun; Sea"), std::string("CON"), existing}) {
        SCOPED_TRACE(title);
        dialogs.Clear();
        form->EDTitle->SetText(title);
        form->EDTitleExit(form->EDTitle);
        form->EDTitleExit(form->EDTitle);
        EXPECT_EQ(dialogs.Texts().size(), 1u);
        form->EDTitle->SetText(title + "x");
        form->EDTitle->SetText(title);
        form->EDTitleExit(form->EDTitle);
        EXPECT_EQ(dialogs.Texts().size(), 2u);
        if (title == existing) {
            EXPECT_EQ(dialogs.Texts().back(), existing + " project already exists !!!");
            EXPECT_EQ(form->EDResultFile->Text(), maker::ProjectResultPath(existing));
        }
    }
    RemoveProject(existing);
}

}  // namespace
}  // namespace makertest
