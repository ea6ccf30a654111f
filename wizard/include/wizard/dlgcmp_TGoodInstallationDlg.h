// TGoodInstallationDlg: the dialog component of the setup-complete page. Windows build.
//
// With a dialog manager of kind dmAfterGoodInstall its page is one page of that manager's
// wizard; without one it shows the page by itself when nmGoodInstall arrives.
#pragma once

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

class TGoodInstallationDlg : public TWizardPageDlg {
public:
    explicit TGoodInstallationDlg(rtl::TComponent* Owner);

    TDialogFormClass FormClass() const override;
};

namespace dlgcmp_TGoodInstallationDlg {
// Takes ordlg_GoodInstallForm's default entry out again.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TGoodInstallationDlg

}  // namespace wizard
