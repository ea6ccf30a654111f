// The dialog component of the welcome page.
#include "wizard/dlgcmp_TWelcomeDlg.h"

#include "wizard/DialogUnits.h"
#include "wizard/ordlg_WelcomeDlg.h"

namespace wizard {

TWelcomeDlg::TWelcomeDlg(rtl::TComponent* Owner)
    : TWizardPageDlg(Owner, FormClassOf<TBaseInstallForm, TWelcomeForm>(), dmBeforeInstall, kit::nmWelcome)
{}

TDialogFormClass TWelcomeDlg::FormClass() const { return FormClassOf<vcl::TForm, TWelcomeForm>(); }

namespace dlgcmp_TWelcomeDlg {

void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_WelcomeDlg"); }

}  // namespace dlgcmp_TWelcomeDlg

}  // namespace wizard
