// The component-group page's units.
#include "wizard/dlgcmp_TInstallFileGroup.h"

#include "wizard/ordlg_FileGroupSelect.h"

namespace wizard {

namespace dlgcmp_TInstallFileGroup {

void Initialize(TDialogUnits& Units) { Units.DropDefault("ordlg_FileGroupSelect"); }

}  // namespace dlgcmp_TInstallFileGroup

// The form unit comes first and the component unit second; the array is static, so the returned
// span stays valid after the call.
std::span<const TDialogUnit> FileGroupSelectUnits() noexcept
{
    static constexpr TDialogUnit units[] = {
        {"ordlg_FileGroupSelect", &ordlg_FileGroupSelect::Initialize},
        {"dlgcmp_TInstallFileGroup", &dlgcmp_TInstallFileGroup::Initialize},
    };
    return units;
}

// first(1) keeps only the form unit, leaving out the component unit whose Initialize drops the
// form's default.
std::span<const TDialogUnit> FileGroupSelectPageUnits() noexcept { return FileGroupSelectUnits().first(1); }

}  // namespace wizard
