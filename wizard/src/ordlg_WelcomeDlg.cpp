// The welcome page.
#include "wizard/ordlg_WelcomeDlg.h"

#include <memory>

#include "wizard/DialogUnits.h"

namespace wizard {

// A page for the dmBeforeInstall kind.
TWelcomeForm::TWelcomeForm(rtl::TComponent* Owner) : TWizardPageForm(Owner, dmBeforeInstall, 5) {}

// Lays the page out as three texts split by two spacers: what the program does, the advice to
// close other programs, and how to go on.
void TWelcomeForm::CreateComponents()
{
    TWizardPageForm::CreateComponents();
    CreatePageLayout({"Welcome", 470, true, true});
    Label1 = AddText("Label1", "This program will install the software on your computer.", 10);
    Label6 = AddSpacer("Label6", 14);
    Label2 = AddText("Label2",
                     "It is strongly recommended that you exit all Windows programs before running this setup. If "
                     "you need to close any programs, click Cancel to quit the setup and then close the programs.",
                     11);
    Label7 = AddSpacer("Label7", 14);
    Label3 = AddText("Label3", "Click Next to continue with the installation.", 12);
}

namespace ordlg_WelcomeDlg {

// Hands Units a registration of TWelcomeForm as a base install form, filed under this unit's name;
// the other pages register the same way.
void Initialize(TDialogUnits& Units)
{
    Units.KeepDefault("ordlg_WelcomeDlg", std::make_unique<TBIFRegistration>(RegisterInstallForm(
                                              FormClassOf<TBaseInstallForm, TWelcomeForm>(), nullptr)));
}

}  // namespace ordlg_WelcomeDlg

}  // namespace wizard
