// The page after a bad install.
#include "wizard/ordlg_BadInstallForm.h"

#include <memory>

#include "wizard/DialogUnits.h"

namespace wizard {

TBadInstallForm::TBadInstallForm(rtl::TComponent* Owner) : TEndingPageForm(Owner, dmAfterBadInstall) {}

void TBadInstallForm::CreateComponents()
{
    TEndingPageForm::CreateComponents();
    CreatePageLayout({"Setup incomplete", 470, true, false});
    TopLabel =
        AddText("TopLabel",
                "This software has not been properly installed and will not work correctly if you try to use it.", 60);
}

namespace ordlg_BadInstallForm {

void Initialize(TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_BadInstallForm", std::make_unique<TBIFRegistration>(RegisterInstallForm(
                                                  FormClassOf<TBaseInstallForm, TBadInstallForm>(), nullptr)));
}

}  // namespace ordlg_BadInstallForm

}  // namespace wizard
