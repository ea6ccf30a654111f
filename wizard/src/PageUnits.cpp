// The units of the kit's wizard pages.
#include "wizard/PageUnits.h"

#include "wizard/dlgcmp_TBadInstallationDlg.h"
#include "wizard/dlgcmp_TGoodInstallationDlg.h"
#include "wizard/dlgcmp_TReboot.h"
#include "wizard/dlgcmp_TWelcomeDlg.h"
#include "wizard/ordlg_BadInstallForm.h"
#include "wizard/ordlg_ChangeDisk.h"
#include "wizard/ordlg_GoodInstallForm.h"
#include "wizard/ordlg_Reboot.h"
#include "wizard/ordlg_WelcomeDlg.h"

namespace wizard {

// Returns a view over a function-local static constexpr table, so the span stays valid for the
// whole run and the table is built only once; each entry pairs a unit name with that unit's
// Initialize function.
std::span<const TDialogUnit> PageUnits() noexcept
{
    // Entries come in pairs, each form unit listed just before its dialog component unit.
    static constexpr TDialogUnit units[] = {
        {"ordlg_WelcomeDlg", &ordlg_WelcomeDlg::Initialize},
        {"dlgcmp_TWelcomeDlg", &dlgcmp_TWelcomeDlg::Initialize},
        {"ordlg_GoodInstallForm", &ordlg_GoodInstallForm::Initialize},
        {"dlgcmp_TGoodInstallationDlg", &dlgcmp_TGoodInstallationDlg::Initialize},
        {"ordlg_BadInstallForm", &ordlg_BadInstallForm::Initialize},
        {"dlgcmp_TBadInstallationDlg", &dlgcmp_TBadInstallationDlg::Initialize},
        {"ordlg_Reboot", &ordlg_Reboot::Initialize},
        {"dlgcmp_TReboot", &dlgcmp_TReboot::Initialize},
        {"ordlg_ChangeDisk", &ordlg_ChangeDisk::Initialize},
        {"dlgcmp_TChangeDiskDlg", &dlgcmp_TChangeDiskDlg::Initialize},
    };
    return units;
}

}  // namespace wizard
