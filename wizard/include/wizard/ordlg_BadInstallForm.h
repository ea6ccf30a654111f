// TBadInstallForm: the page after a setup that failed, "Setup incomplete".
// Windows build. See ordlg_GoodInstallForm.h for how it closes.
#pragma once

#include "wizard/ordlg_GoodInstallForm.h"

namespace wizard {

class TBadInstallForm : public TEndingPageForm {
public:
    explicit TBadInstallForm(rtl::TComponent* Owner);

    kit::TTranslateLabel* TopLabel = nullptr;

protected:
    void CreateComponents() override;
};

namespace ordlg_BadInstallForm {
// Registers TBadInstallForm as a default page and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_BadInstallForm

}  // namespace wizard
