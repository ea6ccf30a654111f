// The start-up of the component-group page's units. Windows build.
//
// Unit dlgcmp_TInstallFileGroup declares no dialog: it only takes out the
// default page entry that ordlg_FileGroupSelect registered, so that a program
// running both units, as the shipped ones do, never shows the page. A
// program that wants the page runs ordlg_FileGroupSelect alone; every wizard
// of the install's first dmBeforeInstall manager then shows it.
#pragma once

#include <span>

#include "wizard/DialogUnits.h"

namespace wizard {

namespace dlgcmp_TInstallFileGroup {
// Takes ordlg_FileGroupSelect's default entry out again.
void Initialize(TDialogUnits& Units);
}  // namespace dlgcmp_TInstallFileGroup

// ordlg_FileGroupSelect, dlgcmp_TInstallFileGroup: the page is built but
// shown nowhere.
std::span<const TDialogUnit> FileGroupSelectUnits() noexcept;
// ordlg_FileGroupSelect alone: the page shows in the wizard.
std::span<const TDialogUnit> FileGroupSelectPageUnits() noexcept;

}  // namespace wizard
