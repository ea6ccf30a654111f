// The dialog component of the setup-complete page.
#include "wizard/dlgcmp_TGoodInstallationDlg.h"

#include "wizard/DialogUnits.h"
#include "wizard/ordlg_GoodInstallForm.h"

namespace wizard {

// The base page dialog does all the work, given the good-install form class, the
// after-good-install dialog manager and the good-install notification code.
TGoodInstallationDlg::TGoodInstallationDlg(rtl::TComponent* Owner)
    : TWizardPageDlg(Owner, FormClassOf<TBaseInstallForm, TGoodInstallForm>(), dmAfterGoodInstall, kit::nmGoodInstall)
{}

TDialogFormClass TGoodInstallationDlg::FormClass() const { return FormClassOf<vcl::TForm, TGoodInstallForm>(); }

namespace dlgcmp_TGoodInstallationDlg {

// Asks Units to drop the default kept under the "ordlg_GoodInstallForm" unit name.
void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_GoodInstallForm"); }

}  // namespace dlgcmp_TGoodInstallationDlg

}  // namespace wizard
