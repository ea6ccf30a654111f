// The dialog component of the reboot page.
#include "wizard/dlgcmp_TReboot.h"

#include "wizard/DialogUnits.h"
#include "wizard/ordlg_Reboot.h"

namespace wizard {

TRebootDlg::TRebootDlg(rtl::TComponent* Owner)
    : TWizardPageDlg(Owner, FormClassOf<TBaseInstallForm, TRebootForm>(), dmReboot, kit::nmReboot)
{}

TDialogFormClass TRebootDlg::FormClass() const { return FormClassOf<vcl::TForm, TRebootForm>(); }

// The base properties go first; the reboot page is then prepared and its Back button hidden, so
// the page offers no way back.
void TRebootDlg::AssignDialogProperties()
{
    TWizardPageDlg::AssignDialogProperties();
    // When Page() gives null, no page form exists yet and nothing more is done.
    if (TWizardPageForm* page = Page()) {
        page->PrepareForm();
        page->BackBtn->SetVisible(false);
    }
}

namespace dlgcmp_TReboot {

void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_Reboot"); }

}  // namespace dlgcmp_TReboot

}  // namespace wizard
