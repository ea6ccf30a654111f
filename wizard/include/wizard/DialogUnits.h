// The explicit start-up of the dialog framework's registries.
//
//   TDialogUnit      one unit's initialisation: a name and a function
//   TDialogUnits     the registries for the program's life; runs the units'
//                    initialisations in the order given
//   FrameworkUnits   the framework's own form and dialog units, in order
//
// A form unit registers its class as a default entry and keeps the entry;
// the dialog unit of the same subject, which runs right after it, takes that
// entry out again, so a form reaches the screen through its dialog components
// only. C++ gives no order to static initialisation across files, so nothing
// here happens before main: each program makes one TDialogUnits with its
// list of units (the framework's first, then its own pages) before it builds
// any form, and keeps it until its forms are gone.
//
//   int WINAPI wWinMain(...) {
//       wizard::TDialogUnits dialogUnits(wizard::FrameworkUnits());
//       ...
//   }
#pragma once

#include "wizard/FormRegistry.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wizard {

class TDialogUnits;

struct TDialogUnit {
    const char* Name = "";
    void (*Initialize)(TDialogUnits& Units) = nullptr;
};

class TDialogUnits {
public:
    // Empties CurrentDialogManager, makes the three registries, then runs
    // each unit's initialisation in order.
    explicit TDialogUnits(std::span<const TDialogUnit> Units);
    TDialogUnits(std::initializer_list<std::span<const TDialogUnit>> UnitLists);
    // Forgets the registries (holds that outlive them free their entries).
    ~TDialogUnits();
    TDialogUnits(const TDialogUnits&) = delete;
    TDialogUnits& operator=(const TDialogUnits&) = delete;

    // What a form unit registered as its default, kept under the unit's name.
    void KeepDefault(std::string_view Unit, std::unique_ptr<TRegistrationHold> Hold);
    // Takes the default a form unit kept out of its registry; nothing when
    // that unit kept none.
    void DropDefault(std::string_view Unit) noexcept;
    // The names of the units run, in order (for a program's diagnostics).
    const std::vector<std::string>& UnitsRun() const noexcept { return unitsRun_; }

private:
    void Run(std::span<const TDialogUnit> Units);

    TBIFList bifList_;
    TDCFList dcfList_;
    TBCDFList bcdfList_;
    std::map<std::string, std::unique_ptr<TRegistrationHold>, std::less<>> defaults_;
    std::vector<std::string> unitsRun_;
};

// ordlg_CopyFile, dlgcmp_TCopyFile, ordlg_InstallStatus, dlgcmp_TInstallStatusDlg.
std::span<const TDialogUnit> FrameworkUnits() noexcept;

}  // namespace wizard
