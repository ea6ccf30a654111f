// TChangeDiskForm: the form that asks for the next disk of a setup, "Setup
// needs the next disk". Windows build.
//
// It names the disk wanted and the folder the install will read it from.
// The folder can only be changed through Browse (the path edit is read-only),
// so it is always a folder the user picked. Proceed goes on with that folder;
// Cancel asks the install whether to stop.
#pragma once

#include <vcl/ExtCtrls.h>
#include <vcl/StdCtrls.h>

#include "kit/cmp_TTranslateControls.h"
#include "wizard/BaseInstallForms.h"

namespace wizard {

class TDialogUnits;

class TChangeDiskForm : public TBaseChangeDiskForm {
public:
    // DM := FindDialogManager(dmChangeDisk).
    explicit TChangeDiskForm(rtl::TComponent* Owner);

    vcl::TPanel* Panel1 = nullptr;
    kit::TTranslateLabel* PromptDiskLabel = nullptr;
    kit::TTranslateLabel* Label2 = nullptr;
    kit::TTranslateLabel* Label4 = nullptr;
    vcl::TEdit* PathEdit = nullptr;
    kit::TTranslateBitBtn* BrowseBtn = nullptr;
    vcl::TBevel* Bevel1 = nullptr;
    vcl::TImage* ThemeBitmap = nullptr;
    kit::TTranslateBitBtn* InstallBtn = nullptr;  // "Proceed": closes with OK
    kit::TTranslateBitBtn* CancelBtn = nullptr;

protected:
    void CreateComponents() override;

private:
    // The disk's number and folder from DiskParameter; Proceed takes the focus.
    void FormShow();
    // The folder browser; a chosen folder becomes DiskParameter's Path.
    void BrowseBtnClick();
};

namespace ordlg_ChangeDisk {
// Registers TChangeDiskForm as a default next-disk form and keeps the entry.
void Initialize(TDialogUnits& Units);
}  // namespace ordlg_ChangeDisk

namespace dlgcmp_TChangeDiskDlg {
// Takes ordlg_ChangeDisk's default entry out again: no dialog component
// registers the form, so a program shows it only when it registers it itself.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TChangeDiskDlg

}  // namespace wizard
