// The dialog component of the setup-incomplete page.
#include "wizard/dlgcmp_TBadInstallationDlg.h"

#include "wizard/DialogUnits.h"
#include "wizard/ordlg_BadInstallForm.h"

namespace wizard {

// Registers the bad-install form as its page under dmAfterBadInstall managers, and runs
// stand-alone on nmBadInstall when it has no manager.
TBadInstallationDlg::TBadInstallationDlg(rtl::TComponent* Owner)
    : TWizardPageDlg(Owner, FormClassOf<TBaseInstallForm, TBadInstallForm>(), dmAfterBadInstall, kit::nmBadInstall)
{}

TDialogFormClass TBadInstallationDlg::FormClass() const { return FormClassOf<vcl::TForm, TBadInstallForm>(); }

void TBadInstallationDlg::AssignDialogProperties()
{
    TWizardPageDlg::AssignDialogProperties();
    // The cast skips the call when the form is of another class.
    if (auto* page = dynamic_cast<TBadInstallForm*>(Form()))
        page->ShowWhatTheUndoLeft();
}

namespace dlgcmp_TBadInstallationDlg {

// Calls DropDefault with the form unit's name.
void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_BadInstallForm"); }

}  // namespace dlgcmp_TBadInstallationDlg

}  // namespace wizard
