// TWelcomeDlg: the dialog component of the welcome page. Windows build.
//
// With a dialog manager of kind dmBeforeInstall its page is one page of that manager's
// wizard; without one it shows the page by itself when nmWelcome arrives.
#pragma once

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

class TWelcomeDlg : public TWizardPageDlg {
public:
    explicit TWelcomeDlg(rtl::TComponent* Owner);

    TDialogFormClass FormClass() const override;
};

namespace dlgcmp_TWelcomeDlg {
// Takes ordlg_WelcomeDlg's default entry out again.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TWelcomeDlg

}  // namespace wizard
