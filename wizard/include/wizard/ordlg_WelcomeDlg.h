// TWelcomeForm: the first page of a setup, "Welcome". Windows build.
//
// It asks the user to close other programs and offers Next (also the Enter
// key) and Cancel (also Esc; the install is asked whether to stop). It has
// no Finish: on the last page of a wizard Next finishes the wizard.
#pragma once

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

class TWelcomeForm : public TWizardPageForm {
public:
    explicit TWelcomeForm(rtl::TComponent* Owner);

    kit::TTranslateLabel* Label1 = nullptr;
    kit::TTranslateLabel* Label2 = nullptr;
    kit::TTranslateLabel* Label3 = nullptr;
    kit::TTranslateLabel* Label6 = nullptr;  // spacers between the texts
    kit::TTranslateLabel* Label7 = nullptr;

protected:
    void CreateComponents() override;
};

namespace ordlg_WelcomeDlg {
// Registers TWelcomeForm as a default page and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_WelcomeDlg

}  // namespace wizard
