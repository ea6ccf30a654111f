// TRebootForm: the page that asks whether to restart Windows, "Reboot
// windows". Windows build.
//
// Its radio group shows the install's current Reboot setting each time the
// page is prepared; only the user's choice of an item writes it back. The
// driver reads Reboot once the page has returned.
#pragma once

#include <vcl/ExtCtrls.h>

#include "wizard/WizardPageForm.h"

namespace wizard {

class TDialogUnits;

class TRebootForm : public TWizardPageForm {
public:
    explicit TRebootForm(rtl::TComponent* Owner);

    kit::TTranslateLabel* Label1 = nullptr;
    kit::TTranslateLabel* Label2 = nullptr;  // spacer
    vcl::TRadioGroup* RG = nullptr;          // 0 "Yes", 1 "No"

    // The common preparation, then RG shows the install's Reboot.
    void PrepareForm() override;
    // The page keeps nothing to hand over when the wizard leaves it.
    void PageLeaving() override {}

protected:
    void CreateComponents() override;

private:
    // The install's Reboot follows the selected item, unless the page itself
    // is selecting it.
    void RGClick();

    bool Presetting = false;  // the page is selecting the item itself
};

namespace ordlg_Reboot {
// Registers TRebootForm as a default page and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_Reboot

}  // namespace wizard
