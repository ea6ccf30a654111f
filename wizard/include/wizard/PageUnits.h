// The units of the kit's wizard pages and the next-disk form, in order: each
// form unit registers its form as a default entry and its dialog unit, right
// after it, takes that entry out again. A program runs them after the
// framework's own units:
//
//   wizard::TDialogUnits dialogUnits({wizard::FrameworkUnits(), wizard::PageUnits()});
#pragma once

#include <span>

#include "wizard/DialogUnits.h"

namespace wizard {

// ordlg_WelcomeDlg, dlgcmp_TWelcomeDlg, ordlg_GoodInstallForm,
// dlgcmp_TGoodInstallationDlg, ordlg_BadInstallForm, dlgcmp_TBadInstallationDlg,
// ordlg_Reboot, dlgcmp_TReboot, ordlg_ChangeDisk, dlgcmp_TChangeDiskDlg.
std::span<const TDialogUnit> PageUnits() noexcept;

}  // namespace wizard
