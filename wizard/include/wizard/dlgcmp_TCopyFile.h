// TCopyFileDlg: the dialog component of the copy-progress window. Windows build.
//
// It has no stand-alone behaviour: it registers its form class with itself in
// DCFList and gives the window its place (474 x 146, bottom centre, 30 pixels
// above the bottom's caption bar by default). The window is opened by the
// first dmDuringCopyFiles manager of the current install, whichever manager
// the dialog names.
#pragma once

#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TDialogUnits;

class TCopyFileDlg : public TCustomBaseInstallDlg {
public:
    explicit TCopyFileDlg(rtl::TComponent* Owner);
    ~TCopyFileDlg() override;

    TDialogFormClass FormClass() const override;

private:
    TDCFRegistration entry_;
};

namespace dlgcmp_TCopyFile {
// Takes ordlg_CopyFile's default entry out again.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TCopyFile

}  // namespace wizard
