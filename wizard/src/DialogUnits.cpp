// The explicit start-up of the dialog framework's registries.
#include "wizard/DialogUnits.h"

#include "wizard/dlgcmp_TBaseDlg.h"
#include "wizard/dlgcmp_TCopyFile.h"
#include "wizard/dlgcmp_TInstallStatusDlg.h"
#include "wizard/ordlg_CopyFile.h"
#include "wizard/ordlg_InstallStatus.h"

namespace wizard {

// A single list is wrapped and handed to the list-of-lists constructor.
TDialogUnits::TDialogUnits(std::span<const TDialogUnit> Units) : TDialogUnits({Units}) {}

TDialogUnits::TDialogUnits(std::initializer_list<std::span<const TDialogUnit>> UnitLists)
{
    // The global lists point at this object's own lists before any unit runs, so unit initializers
    // can register into them.
    CurrentDialogManager = nullptr;
    BIFList = &bifList_;
    DCFList = &dcfList_;
    BCDFList = &bcdfList_;
    try {
        for (std::span<const TDialogUnit> units : UnitLists)
            Run(units);
    } catch (...) {
        defaults_.clear();
        BIFList = nullptr;
        DCFList = nullptr;
        BCDFList = nullptr;
        throw;
    }
}

TDialogUnits::~TDialogUnits()
{
    // The defaults are released while the list pointers still point at this object's lists; only
    // then are the pointers cleared.
    defaults_.clear();
    BIFList = nullptr;
    DCFList = nullptr;
    BCDFList = nullptr;
    CurrentDialogManager = nullptr;
}

// Each unit's name is recorded even when it has no initializer, in run order.
void TDialogUnits::Run(std::span<const TDialogUnit> Units)
{
    for (const TDialogUnit& unit : Units) {
        if (unit.Initialize)
            unit.Initialize(*this);
        unitsRun_.emplace_back(unit.Name);
    }
}

void TDialogUnits::KeepDefault(std::string_view Unit, std::unique_ptr<TRegistrationHold> Hold)
{
    // A second hold for the same unit name replaces and destroys the first.
    defaults_[std::string(Unit)] = std::move(Hold);
}

void TDialogUnits::DropDefault(std::string_view Unit) noexcept
{
    // An unknown name is ignored.
    if (auto it = defaults_.find(Unit); it != defaults_.end())
        defaults_.erase(it);
}

std::span<const TDialogUnit> FrameworkUnits() noexcept
{
    // Only the first two units have initializers; the other two are just recorded by name.
    static constexpr TDialogUnit units[] = {
        {"ordlg_CopyFile", &ordlg_CopyFile::Initialize},
        {"dlgcmp_TCopyFile", &dlgcmp_TCopyFile::Initialize},
        {"ordlg_InstallStatus", nullptr},
        {"dlgcmp_TInstallStatusDlg", nullptr},
    };
    return units;
}

}  // namespace wizard
