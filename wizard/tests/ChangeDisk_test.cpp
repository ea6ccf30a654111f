// The next-disk form: the checks of the notification's parameters, the form
// shown for the install file's disk, and its cancel.
#include <vcl/StdCtrls.h>

#include <gtest/gtest.h>

#include "WizardFixture.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"

namespace wizardtest {
namespace {

// A next-disk form with OK and Cancel; OK points the install to "D:\".
class TTestDiskForm : public wizard::TBaseChangeDiskForm {
public:
    // The manager is found by kind, so the form uses whichever change-disk manager the fixture
    // made.
    explicit TTestDiskForm(rtl::TComponent* Owner) : wizard::TBaseChangeDiskForm(Owner)
    {
        DM = wizard::FindDialogManager(wizard::dmChangeDisk);
    }
    vcl::TButton* OKBtn = nullptr;
    vcl::TButton* CancelBtn = nullptr;
    // Logs the disk number asked for, so tests can see the form was prepared and for which disk.
    void PrepareForm() override { RunLog().push_back("disk " + std::to_string(DiskParameter->NewDisk)); }

protected:
    void CreateComponents() override
    {
        wizard::TBaseChangeDiskForm::CreateComponents();
        SetCaption("Insert disk");
        SetBorderStyle(vcl::bsDialog);
        SetClientSize(300, 100);
        OKBtn = new vcl::TButton(this);
        OKBtn->SetParent(this);
        OKBtn->SetBounds(100, 60, 88, 25);
        OKBtn->SetCaption("OK");
        // OK answers with a fixed path and closes with mrOk; the answer test expects that path
        // back in the disk parameter.
        OKBtn->OnClick = [this](rtl::TObject*) {
            DiskParameter->Path = "D:\\";
            SetModalResult(vcl::mrOk);
        };
        CancelBtn = new vcl::TButton(this);
        CancelBtn->SetParent(this);
        CancelBtn->SetBounds(200, 60, 88, 25);
        CancelBtn->SetCaption("Cancel");
        // Cancel goes through CancelChangeDisk; the cancel test sees it ask the driver once
        // whether to abort.
        CancelBtn->OnClick = [this](rtl::TObject*) { CancelChangeDisk(); };
    }
};

class ChangeDisk : public WizardFixture {
protected:
    ChangeDisk()
    {
        NewManager(wizard::dmChangeDisk, "DiskManager");
        installFile = new kit::TInstallFile(&scriptForm_);
        installFile->SetName("File1");
        disk.NewDisk = 2;
        disk.Path = "A:\\";
        // The notification's parameter list: the install file first, then the disk parameter; the
        // first test breaks both order and length.
        items.Items = {installFile, &disk};
    }

    // Clicks Button of the next-disk form once it is shown.
    void ClickWhenShown(vcl::TButton* TTestDiskForm::*Button)
    {
        // Polls every 30 ms for the form to be the active window, since BroadcastMessage does not
        // return until the form has closed.
        clicker.SetInterval(30);
        clicker.OnTimer = [this, Button](rtl::TObject*) {
            if (auto* form = dynamic_cast<TTestDiskForm*>(vcl::TWinControl::FromHandle(GetActiveWindow()))) {
                // Disabled before posting, so each call sends a single click.
                clicker.SetEnabled(false);
                PostMessageW((form->*Button)->Handle(), BM_CLICK, 0, 0);
            }
        };
        clicker.SetEnabled(true);
    }

    wizard::TBCDFRegistration diskForm =
        wizard::RegisterChangeDiskForm(wizard::FormClassOf<wizard::TBaseChangeDiskForm, TTestDiskForm>());
    kit::TInstallFile* installFile = nullptr;
    kit::TDiskParameter disk;
    kit::TParameterList items;
    // Without an owner, the fixture's lifetime decides when the timer goes.
    vcl::TTimer clicker{nullptr};
};

// Each malformed parameter must raise its exact message, and none may prepare a form or mark the
// file's disk request answered.
TEST_F(ChangeDisk, TheParametersAreCheckedBeforeAnyFormIsShown)
{
    kit::TParameterList oneItem;
    oneItem.Items = {installFile};
    kit::TParameterList notAFile;
    notAFile.Items = {&disk, &disk};
    kit::TParameterList notADisk;
    notADisk.Items = {installFile, installFile};
    const struct {
        rtl::TObject* param;
        const char* message;
    } cases[] = {
        {nullptr, "The ParameterObject is Nil in the TDialogManager. Cannot show the change disk form"},
        {&disk, "TChangeDiskDlg--PO is not a TList object"},
        {&oneItem, "TChangeDiskDlg--Not engouh parameters for status event"},
        {&notAFile, "TChangeDiskDlg says bad first parameter"},
        {&notADisk, "TChangeDiskDlg says bad second parameter"},
    };
    for (const auto& c : cases) {
        try {
            driver->BroadcastMessage(driver, kit::nmChangeDisk, c.param);
            // Reached only when the broadcast raised nothing.
            ADD_FAILURE() << c.message;
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(RunLog(), TLog{});
    EXPECT_FALSE(installFile->DiskRequestAnswered());
}

TEST_F(ChangeDisk, TheFormAsksForTheDiskAndTheInstallGoesOnWithItsAnswer)
{
    ClickWhenShown(&TTestDiskForm::OKBtn);
    driver->BroadcastMessage(driver, kit::nmChangeDisk, &items);
    EXPECT_EQ(RunLog(), TLog{"disk 2"});
    EXPECT_TRUE(installFile->DiskRequestAnswered());  // the file shows no prompt of its own
    EXPECT_EQ(disk.Path, "D:\\");
}

TEST_F(ChangeDisk, CancelEndsTheInstallWhenItAgrees)
{
    // The driver agrees to abort, so Cancel comes out of the broadcast as EAIUserAbort.
    driver->abortOnCancel = true;
    ClickWhenShown(&TTestDiskForm::CancelBtn);
    EXPECT_THROW(driver->BroadcastMessage(driver, kit::nmChangeDisk, &items), kit::EAIUserAbort);
    EXPECT_EQ(driver->AbortQuestions, 1);
}

}  // namespace
}  // namespace wizardtest
