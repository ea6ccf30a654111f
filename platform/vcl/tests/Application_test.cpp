// The application's main loop, run in a child process of its own (Terminate
// ends the loop for good, so it cannot run inside the other tests' process).
#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/Timer.h>

#include <testsupport/Process.h>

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
