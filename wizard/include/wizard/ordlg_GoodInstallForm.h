// TGoodInstallForm and TBadInstallForm: the pages that end a setup, "Setup
// complete" and "Setup incomplete". Windows build.
//
// Both only inform. Stand-alone, however the user closes one (Finish, Next
// or the close box) the page ends as finished: closing the message that an
// installation worked (or failed) must not change how the run ends.
#pragma once

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

// The common part of the two ending pages.
class TEndingPageForm : public TWizardPageForm {
protected:
    TEndingPageForm(rtl::TComponent* Owner, TManagerType ManagerType);
    void CreateComponents() override;
};

class TGoodInstallForm : public TEndingPageForm {
public:
    explicit TGoodInstallForm(rtl::TComponent* Owner);

    kit::TTranslateLabel* Label1 = nullptr;

protected:
    void CreateComponents() override;
};

namespace ordlg_GoodInstallForm {
// Registers TGoodInstallForm as a default page and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_GoodInstallForm

}  // namespace wizard
