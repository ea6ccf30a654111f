// TBadInstallForm: the page after a setup that failed, "Setup incomplete".
// Windows build. See ordlg_GoodInstallForm.h for how it closes.
//
// When the failed run's undo could not put every file back (a program holds
// one), the page names those files below its text, each on a line of its
// own, and says whether Windows puts them back when it starts again.
#pragma once

#include <vcl/StdCtrls.h>

#include "wizard/ordlg_GoodInstallForm.h"

namespace wizard {

class TBadInstallForm : public TEndingPageForm {
public:
    explicit TBadInstallForm(rtl::TComponent* Owner);

    // Shown when files stay as the run left them; the list is read-only.
    static constexpr const char* LeftAtNextStartText =
        "Setup could not put these files back as they were. Windows puts them back when it starts again:";
    static constexpr const char* LeftText = "Setup could not put these files back as they were:";

    kit::TTranslateLabel* TopLabel = nullptr;
    kit::TTranslateLabel* LeftSpacer = nullptr;
    kit::TTranslateLabel* LeftLabel = nullptr;
    vcl::TMemo* LeftList = nullptr;

    // The files the driver's last undo left, into LeftLabel and LeftList,
    // which show only when there are any. PrepareForm does it inside a
    // wizard, the dialog before it shows the page by itself.
    void ShowWhatTheUndoLeft();
    void PrepareForm() override;

protected:
    void CreateComponents() override;
};

namespace ordlg_BadInstallForm {
// Registers TBadInstallForm as a default page and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_BadInstallForm

}  // namespace wizard
