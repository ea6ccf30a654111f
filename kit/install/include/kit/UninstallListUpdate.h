// What an install run does with the uninstall lists an earlier installation
// of the same product left, portable (no <windows.h>):
//
//   TEarlierEntry      an item the earlier lists held, and how often
//   EarlierEntries     the earlier lists read back, each item once
//   TListUpdateFacts   what the machine says about the earlier items
//   TListUpdateStep    one step: list an item again, remove a file, remove a
//                      folder once empty, take a surplus off a shared count
//   PlanListUpdate     the steps, once the run has listed what it installs
//
// The run empties the lists when it begins and its objects list what it
// installs, so that an update lists each item once. What the earlier lists
// held and the run did not list again is settled afterwards:
//   - a file that is no longer there is no longer listed;
//   - a server, a file with a shared-file count and a file that is another
//     product's uninstaller are listed again as they were: their
//     registrations and counts stay the uninstaller's to settle;
//   - any other file is removed, and with a shortcut its folder when that is
//     then empty and not a folder of the shell's own;
//   - a folder is removed once empty, and listed again while it holds
//     anything;
//   - the earlier uninstaller, when the product's uninstaller has moved, is
//     removed like a file, unless another product's uninstaller it is.
// An item the run listed again whose shared count the earlier lists held
// more than once (each listing stood for one count) has the surplus taken
// off its count, so that one listing stands for one count again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/UninstallLayout.h"

namespace kit {

struct TEarlierEntry {
    uninstall_layout::ListKind Kind = uninstall_layout::ListKind::File;
    std::string Path;  // without outer blanks
    bool ProgramServer = false;
    int Times = 1;  // how often the lists held it
    bool operator==(const TEarlierEntry&) const = default;
};

// The items of the lists in Subkeys, in the lists' order, each once (paths
// compared without regard to case, a folder without a trailing backslash).
std::vector<TEarlierEntry> EarlierEntries(const std::vector<uninstall_layout::ListSubkey>& Subkeys);

struct TListUpdateFacts {
    // Every path the lists hold after the run.
    std::vector<std::string> ListedNow;
    // The program the product's UninstallString named before the run and
    // names after it ("" for none).
    std::string UninstallerBefore;
    std::string UninstallerNow;
    // The programs other products' UninstallStrings name.
    std::vector<std::string> OtherUninstallers;
    // The folders of the shell (Desktop, Start Menu, Programs ...), never removed.
    std::vector<std::string> ShellFolders;
    // Whether a path names a file or folder on disk.
    std::function<bool(const std::string&)> Exists;
    // Whether a file has a shared-file (SharedDLLs) count.
    std::function<bool(const std::string&)> SharedCounted;
};

enum class TListUpdateAction {
    ListAgain,          // Kind, Path, ProgramServer, Count times
    RemoveFile,         // listed again as a file when it can be neither removed nor left to the next start
    RemoveEmptyFolder,  // listed again as a folder when ListIfItStays and it stays
    LowerSharedCount,   // Path's count lowered by Count
};

struct TListUpdateStep {
    TListUpdateAction Action = TListUpdateAction::ListAgain;
    uninstall_layout::ListKind Kind = uninstall_layout::ListKind::File;
    std::string Path;
    bool ProgramServer = false;
    int Count = 1;
    bool ListIfItStays = false;
    bool operator==(const TListUpdateStep&) const = default;
};

// The steps for the earlier items Earlier: first the files (removed, or
// listed again), then the shortcuts' folders, then the listed folders, each
// folder before the one that holds it, then the shared counts.
std::vector<TListUpdateStep> PlanListUpdate(const std::vector<TEarlierEntry>& Earlier, const TListUpdateFacts& Facts);

}  // namespace kit
