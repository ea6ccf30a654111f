// The fixture of the wizard's tests: the program's dialog units, a script
// form that owns the install objects, the driver, and the checks every run
// ends with (no dialog manager left current, no window left on the screen).
#pragma once

#include <vcl/Application.h>
#include <vcl/MessageDialog.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WizardTestProgram.h"
#include "kit/cmp_TNetInstallLocation.h"
#include "wizard/DialogUnits.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizardtest {

class WizardFixture : public ::testing::Test {
protected:
    WizardFixture() : WizardFixture(TestUnits()) {}
    explicit WizardFixture(std::span<const wizard::TDialogUnit> ProgramUnits)
        : units_(std::make_unique<wizard::TDialogUnits>(
              std::initializer_list<std::span<const wizard::TDialogUnit>>{wizard::FrameworkUnits(), ProgramUnits}))
    {
        vcl::Application->Initialize();
        RunLog().clear();
        kit::NetDownloadAborted = false;
        TTestPage::DefaultManagerType = wizard::dmBeforeInstall;
        driver = new TRunDriver(&scriptForm_);
    }

    void TearDown() override
    {
        EXPECT_FALSE(watchdog_.Fired()) << "a modal window waited too long";
        EXPECT_EQ(wizard::CurrentDialogManager, nullptr);
        EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
        EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{});
    }

    // A manager of the driver.
    wizard::TDialogManager* NewManager(wizard::TManagerType Type, const char* Name)
    {
        auto* manager = new wizard::TDialogManager(&scriptForm_);
        manager->SetName(Name);
        manager->ManagerType = Type;
        manager->SetContainer(driver);
        return manager;
    }

    // A page dialog of the driver.
    TTestPageDlg* NewPage(const char* Caption, wizard::TDialogManager* Manager, int Order = 10)
    {
        auto* dialog = new TTestPageDlg(&scriptForm_, Caption, Manager, Order);
        dialog->SetContainer(driver);
        return dialog;
    }

    template <class T>
    T* NewDialog(const char* Name)
    {
        auto* dialog = new T(&scriptForm_);
        dialog->SetName(Name);
        dialog->SetContainer(driver);
        return dialog;
    }

    std::unique_ptr<wizard::TDialogUnits> units_;
    vcl::TMessageDialogScript dialogs_;  // no message box may block the screen
    TWatchdog watchdog_;
    rtl::TComponent scriptForm_{nullptr};  // owns the install objects, like the script form
    TRunDriver* driver = nullptr;
};

}  // namespace wizardtest
