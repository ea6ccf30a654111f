// TBadInstallationDlg: the dialog component of the setup-incomplete page. Windows build.
//
// With a dialog manager of kind dmAfterBadInstall its page is one page of that manager's
// wizard; without one it shows the page by itself when nmBadInstall arrives.
#pragma once

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

class TBadInstallationDlg : public TWizardPageDlg {
public:
    explicit TBadInstallationDlg(rtl::TComponent* Owner);

    TDialogFormClass FormClass() const override;
    // Stand-alone, the page names the files the last undo left before it shows.
    void AssignDialogProperties() override;
};

namespace dlgcmp_TBadInstallationDlg {
// Takes ordlg_BadInstallForm's default entry out again.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TBadInstallationDlg

}  // namespace wizard
