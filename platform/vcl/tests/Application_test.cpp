// The application's main loop, run in a child process of its own (Terminate
// ends the loop for good, so it cannot run inside the other tests' process).
#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/Timer.h>

#include <rtl/Exception.h>
#include <testsupport/Process.h>
#include <testsupport/XDisplay.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace vcl;
using namespace std::chrono_literals;

namespace {

// The main form of the child: it closes itself once the loop runs, asks
// OnCloseQuery first, and a second form is shown when the main form is.
class TMainForm : public TForm {
public:
    using TForm::TForm;
    TTimer* CloseTimer = nullptr;
    int closeQueries = 0;

protected:
    void CreateComponents() override
    {
        SetCaption("Main");
        CloseTimer = new TTimer(this);
        CloseTimer->SetInterval(50);
        CloseTimer->OnTimer = [this](rtl::TObject*) { PostMessageW(Handle(), WM_CLOSE, 0, 0); };
        OnCloseQuery = [this](rtl::TObject*, bool& canClose) { canClose = ++closeQueries > 1; };
    }
};

class TSecondForm : public TForm {
public:
    using TForm::TForm;
};

int RunChild()
{
    Application->Initialize();
    Application->SetTitle("Child");
    TMainForm* mainForm = nullptr;
    TSecondForm* second = nullptr;
    Application->CreateForm(mainForm);
    Application->CreateForm(second);
    if (Application->MainForm() != mainForm || mainForm->Owner() != Application)
        return 10;
    Application->Run();
    // The main form closed (at the second attempt): the loop ended, the
    // application stays terminated and the forms still exist.
    if (!Application->Terminated() || mainForm->closeQueries != 2)
        return 11;
    if (Application->MainForm() != mainForm)
        return 12;
    // A modal loop started now ends at once with mrCancel.
    if (second->ShowModal() != mrCancel)
        return 13;
    return 0;
}

// An error whose message quotes a name that never became UTF-8 (the raw
// Windows-1252 bytes of "Crème Brûlée.scr"), given to the application's
// handler as any unhandled error is.
int ShowBadTextChild()
{
    Application->Initialize();
    Application->SetTitle("Child");
    Application->HandleException(
        nullptr, std::make_exception_ptr(rtl::Exception(std::string("Cannot read \"Cr\xE8me Br\xFBl\xE9" "e.scr\""))));
    return 0;
}

}  // namespace

// Run only as the child of the test below.
TEST(ApplicationChild, DISABLED_RunEndsWhenTheMainFormCloses) { ExitProcess(static_cast<UINT>(RunChild())); }

TEST(ApplicationTest, RunEndsWhenTheMainFormCloses)
{
    testsupport::ChildProcess child(testsupport::BuiltProgram(L"vcl_tests.exe"),
                                    L"--gtest_filter=ApplicationChild.DISABLED_RunEndsWhenTheMainFormCloses "
                                    L"--gtest_also_run_disabled_tests");
    auto code = child.Wait(30s);
    ASSERT_TRUE(code.has_value()) << "the main loop did not end";
    EXPECT_EQ(*code, 0u);
}

TEST(ApplicationChild, DISABLED_ShowsAnErrorWithBadText) { ExitProcess(static_cast<UINT>(ShowBadTextChild())); }

// The handler never swallows an error for its text: bytes that are not UTF-8
// are shown as replacement characters, the rest of the message as it is.
TEST(ApplicationTest, ErrorWithTextThatIsNotUtf8IsShownWithTheBadBytesReplaced)
{
    testsupport::ChildProcess child(testsupport::BuiltProgram(L"vcl_tests.exe"),
                                    L"--gtest_filter=ApplicationChild.DISABLED_ShowsAnErrorWithBadText "
                                    L"--gtest_also_run_disabled_tests");
    const HWND box = testsupport::FindWindowWait(child.Id(), L"#32770", 30s);
    ASSERT_NE(box, nullptr) << "the error was swallowed";
    EXPECT_EQ(testsupport::MessageBoxText(box), L"Cannot read \"Cr\xFFFDme Br\xFFFDl\xFFFD" L"e.scr\"");
    const testsupport::Picture shot = testsupport::WaitForXArea(
        testsupport::WindowArea(box), [](const testsupport::Picture& p) { return !p.IsUniform(); }, 10s);
    EXPECT_FALSE(shot.IsUniform()) << "the error box is not drawn";
    testsupport::PressDialogButton(box, IDOK);
    EXPECT_EQ(child.Wait(30s), std::optional<DWORD>(0));
}
