// The reboot page.
#include "wizard/ordlg_Reboot.h"

#include <memory>

#include "kit/InstallDriver.h"
#include "wizard/DialogUnits.h"

namespace wizard {

// A page for the dmReboot kind.
TRebootForm::TRebootForm(rtl::TComponent* Owner) : TWizardPageForm(Owner, dmReboot, 10) {}

void TRebootForm::CreateComponents()
{
    TWizardPageForm::CreateComponents();
    CreatePageLayout({"Reboot windows", 475, false, false});
    Label1 = AddText("Label1",
                     "Several components could not be installed on your system because they were in use. For the "
                     "installation to proceed, you will need to reboot your computer. If you decide not to reboot "
                     "now, the software will probably not work until you do reboot.",
                     52);
    Label2 = AddSpacer("Label2", 7);
    RG = new vcl::TRadioGroup(this);
    RG->SetName("RG");
    RG->SetParent(Panel4);
    RG->SetAlign(vcl::alTop);
    RG->SetHeight(73);
    RG->Items().Add("Yes, I would like to reboot windows");
    RG->Items().Add("No, I would not like to reboot windows");
    // Yes is selected when the page is built; PrepareForm sets the choice again before each
    // showing.
    RG->SetItemIndex(0);
    RG->TabStop = true;
    RG->OnClick = [this](rtl::TObject*) { RGClick(); };
}

// Presets the choice from the current install: No by default, Yes when an install exists and its
// Reboot flag is set.
void TRebootForm::PrepareForm()
{
    TWizardPageForm::PrepareForm();
    // Presetting keeps RGClick from writing the preset back; it is cleared on the normal path and
    // before any rethrow.
    Presetting = true;
    try {
        RG->SetItemIndex(1);
        if (kit::CurrentInstall && kit::CurrentInstall->Reboot())
            RG->SetItemIndex(0);
    } catch (...) {
        Presetting = false;
        throw;
    }
    Presetting = false;
}

// A user's choice sets the install's reboot flag, with index 0 meaning Yes; with no current
// install nothing changes.
void TRebootForm::RGClick()
{
    if (Presetting || !kit::CurrentInstall)
        return;
    kit::CurrentInstall->SetReboot(RG->ItemIndex() == 0);
}

namespace ordlg_Reboot {

void Initialize(TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_Reboot", std::make_unique<TBIFRegistration>(
                                          RegisterInstallForm(FormClassOf<TBaseInstallForm, TRebootForm>(), nullptr)));
}

}  // namespace ordlg_Reboot

}  // namespace wizard
