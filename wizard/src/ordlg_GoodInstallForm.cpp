// The page after a good install, and what both ending pages share.
#include "wizard/ordlg_GoodInstallForm.h"

#include <memory>

#include "wizard/DialogUnits.h"

namespace wizard {

TEndingPageForm::TEndingPageForm(rtl::TComponent* Owner, TManagerType ManagerType)
    : TWizardPageForm(Owner, ManagerType, 10)
{}

void TEndingPageForm::CreateComponents()
{
    TWizardPageForm::CreateComponents();
    // Stand-alone, the close box ends the page like its OK.
    OnClose = [this](rtl::TObject*, vcl::TCloseAction&) {
        if (Modal() && ModalResult() == vcl::mrCancel)
            SetModalResult(vcl::mrOk);
    };
}

TGoodInstallForm::TGoodInstallForm(rtl::TComponent* Owner) : TEndingPageForm(Owner, dmAfterGoodInstall) {}

void TGoodInstallForm::CreateComponents()
{
    TEndingPageForm::CreateComponents();
    CreatePageLayout({"Setup complete", 470, true, false});
    Label1 = AddText(
        "Label1", "The software has been properly installed. You may start the software by clicking on the icon.", 38);
}

namespace ordlg_GoodInstallForm {

void Initialize(TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_GoodInstallForm", std::make_unique<TBIFRegistration>(RegisterInstallForm(
                                                   FormClassOf<TBaseInstallForm, TGoodInstallForm>(), nullptr)));
}

}  // namespace ordlg_GoodInstallForm

}  // namespace wizard
