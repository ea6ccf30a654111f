// TRebootDlg: the dialog component of the reboot page. Windows build.
//
// With a dialog manager of kind dmReboot its page is one page of that manager's
// wizard; without one it shows the page by itself when nmReboot arrives.
#pragma once

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

class TRebootDlg : public TWizardPageDlg {
public:
    explicit TRebootDlg(rtl::TComponent* Owner);

    TDialogFormClass FormClass() const override;
    // Also prepares the page, so that it shows the install's Reboot
    // stand-alone too; Back stays hidden.
    void AssignDialogProperties() override;
};

namespace dlgcmp_TReboot {
// Takes ordlg_Reboot's default entry out again.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TReboot

}  // namespace wizard
