// The uninstaller's removal plan, portable (no <windows.h>): from what a
// product's uninstall key holds and a few facts about the machine, the list
// of actions that removes exactly what the installation recorded.
//
//   RecordedKey     the product's uninstall key as read: its UninstallString
//                   and every subkey with its string values
//   MachineFacts    what the plan needs to know beyond the key
//   Action          one step (delete a file, lower a shared-file counter ...)
//   PlanRemoval     the ordered actions
//   Describe        one action as a line of text (reports and tests)
//   IsUserFolderName  a folder's name that a program gives a user's own folder
//
// Rules the plan keeps:
//   - only full paths listed under "ActiveX", "Files", "Files1", ... and the
//     running uninstaller, when "UninstallString" names it, are ever deleted;
//   - a file with a SharedDLLs counter (under its long or its short name) is
//     deleted only when the counter, lowered once per time the file is
//     listed, reaches zero; otherwise the lowered counter is written back;
//   - a file that another product's UninstallString names is kept;
//   - a folder that held a removed shortcut, and a folder listed under
//     "Folders", is removed only when empty and never when it is one of the
//     shell's own folders; listed folders go after the shortcuts' folders,
//     a folder before the folder that holds it;
//   - just before a listed folder, the empty folders in it that the
//     product's programs made for each of its users (IsUserFolderName) go,
//     so that the listed folder can: never one that is a link;
//   - the list of files a screensaver setup leaves in the system folder
//     (files.inf) goes with the uninstaller of the system folder, that is
//     when the last product that uses that uninstaller is removed;
//   - the screensaver settings are cleared only when they name a removed file
//     (WIN.INI by its bare name, SYSTEM.INI by its path, its 8.3 path or, for
//     a saver in the system folder, the setup engine's alias; the Desktop
//     value by its path or 8.3 path), compared without regard to case;
//   - the uninstall key goes last.
#pragma once

#include <kit/UninstallLayout.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace uninstaller {

// A subkey with its string values, as the kit's layout reads it.
using RecordedSubkey = kit::uninstall_layout::ListSubkey;

struct RecordedKey {
    std::string UninstallString;
    std::vector<RecordedSubkey> Subkeys;
};

struct SharedCounter {
    std::string Name;  // the value name: a full path, long or 8.3
    int Count = 0;
};

struct MachineFacts {
    // The running uninstaller's full path.
    std::string OwnPath;
    // The UninstallString of every other product's key.
    std::vector<std::string> OtherUninstallStrings;
    // The integer values of the SharedDLLs key.
    std::vector<SharedCounter> SharedCounters;
    // The short (8.3) form of paths that have one (missing: no short form).
    std::map<std::string, std::string> ShortPaths;
    // The Windows system folder, without a trailing backslash.
    std::string SystemDir;
    // The screensaver as the system knows it now: WIN.INI [boot], SYSTEM.INI
    // [boot] and the Desktop registry value "SCRNSAVE.EXE" (empty when unset).
    std::string WinIniSaver;
    std::string SystemIniSaver;
    std::string DesktopSaver;
    // Folders never removed (Desktop, Start Menu, Programs, Startup ...).
    std::vector<std::string> ProtectedFolders;
};

enum class ActionKind {
    UnregisterLibrary,    // call DllUnregisterServer of Path
    UnregisterProgram,    // run Path with /UNREGSERVER
    RemoveFile,           // a missing file is skipped
    WriteSharedCounter,   // Path names the SharedDLLs value, Count its new count
    DeleteSharedCounter,  // Path names the SharedDLLs value
    RemoveEmptyFolder,    // only when empty
    // The empty folders in Path named by IsUserFolderName, never a link.
    RemoveEmptyUserFolders,
    ClearWinIniSaver,
    ClearSystemIniSaver,
    ClearDesktopSaver,
    DeleteOwnFileAfterExit,  // the running uninstaller, removed once it has ended
    DeleteUninstallKey,
};

struct Action {
    ActionKind Kind;
    std::string Path;
    int Count = 0;
    bool operator==(const Action&) const = default;
};

// Whether the key's UninstallString names the running uninstaller: a key
// that names another program belongs to another uninstaller and is left alone.
bool NamesThisUninstaller(const RecordedKey& key, const MachineFacts& facts);

std::vector<Action> PlanRemoval(const RecordedKey& key, const MachineFacts& facts);

std::string Describe(const Action& action);

// Whether `name` is one that a program of the product gives the folder it
// makes for one user in a folder its users share: the user's SID ("S-1-",
// the authority, then each sub-authority after a "-"), alone or followed by
// "." and 16 hex digits (a fresh folder made while the first one was taken).
bool IsUserFolderName(std::string_view name);

// The program path of an UninstallString (the kit's layout).
using kit::uninstall_layout::UninstallerPathOf;

}  // namespace uninstaller
