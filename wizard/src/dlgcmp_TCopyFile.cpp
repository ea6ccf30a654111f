// The dialog component of the copy-progress window.
#include "wizard/dlgcmp_TCopyFile.h"

#include "wizard/DialogUnits.h"
#include "wizard/ordlg_CopyFile.h"

namespace wizard {

TCopyFileDlg::TCopyFileDlg(rtl::TComponent* Owner) : TCustomBaseInstallDlg(Owner)
{
    Height = 146;  // the copy window's outer size
    Width = 474;
    Position = tdpBottomCenter;
    RelativeTopOffset = 30;
    entry_ = RegisterDuringCopyForm(FormClassOf<TBaseDuringCopyForm, TCopyFileForm>(), this);
    PresetDialogManager(FindDialogManager(dmDuringCopyFiles));
}

TCopyFileDlg::~TCopyFileDlg() { entry_.Reset(); }

TDialogFormClass TCopyFileDlg::FormClass() const { return FormClassOf<vcl::TForm, TCopyFileForm>(); }

namespace dlgcmp_TCopyFile {

void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_CopyFile"); }

}  // namespace dlgcmp_TCopyFile

}  // namespace wizard
