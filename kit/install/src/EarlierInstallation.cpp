/*
 * Carries an earlier installation's uninstall lists across a new installation under the same Key.
 * TakeOver keeps the earlier entries and uninstaller, then deletes the list subkeys so that they
 * are written anew. Listed tells whether a file or server path was on the earlier lists. Settle
 * compares what TakeOver kept with what is listed now and with the machine's state. PlanListUpdate
 * turns that into steps, and Apply carries each one out: list it again, remove a file or an empty
 * folder, or lower a shared count. Settle consumes the kept state and catches every error, so a
 * failing step leaves the others to run.
 */
#include "kit/EarlierInstallation.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "kit/FileRegistration.h"
#include "kit/InUseReplacement.h"
#include "kit/InstallDriver.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/UninstallEntries.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_ExpandPaths.h"
#include "kit/routines_Registry.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "vcl/Registry.h"

namespace kit {

namespace {

namespace layout = uninstall_layout;

constexpr int kLocalMachine = 4;



// The programs the UninstallStrings of the other products name.
std::vector<std::string> OtherUninstallers(const std::string& Key)
{
    // The machine's products are read with read-only access; when the root cannot be opened, the
    // list stays empty.
    std::vector<std::string> programs;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(UninstallRootKey))
        return programs;
    for (const std::string& product : registry.GetKeyNames()) {
        const std::string other = UninstallRootKey + product;
        // Key itself is skipped, compared without regard to case, so this product's own
        // uninstaller is not counted among the others.
        if (rtl::SameText(other, Key))
            continue;
        // A product whose uninstall string yields no program path adds nothing.
        if (std::string program = layout::UninstallerPathOf(RegReadString(kLocalMachine, other, "UninstallString", ""));
            !program.empty())
            programs.push_back(std::move(program));
    }
    return programs;
}

std::vector<std::string> ShellFolders()
{
    // The current user's and all users' shell folders, plus the program files, common files,
    // Windows and system folders.
    return {GetStartMenuDir(),       GetProgramsDir(),       GetDesktopDir(),       GetStartupDir(),
            GetCommonStartMenuDir(), GetCommonProgramsDir(), GetCommonDesktopDir(), GetCommonStartupDir(),
            GetProgramFilesDir(),    GetCommonFilesDir(),    GetWindowsDir(),       GetSystemDir()};
}

// True for files and folders alike.
bool Exists(const std::string& Path) { return GetFileAttributesW(rtl::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void ListAgain(const std::string& Key, const TListUpdateStep& Step)
{
    // A server or file path is recorded Count times, but a folder only once, since the return ends
    // the loop.
    for (int i = 0; i < Step.Count; ++i) {
        switch (Step.Kind) {
        case layout::ListKind::Server:
            RecordUninstallServerEntry(Key, Step.Path, Step.ProgramServer);
            break;
        case layout::ListKind::File:
            RecordUninstallFileEntry(Key, Step.Path);
            break;
        case layout::ListKind::Folder:
            RecordUninstallFolderEntry(Key, Step.Path);
            return;
        }
    }
}

// A file the product no longer has goes now, or at the next start of Windows
// when a program still holds it; false when it stays.
bool RemoveFile(const std::string& Path)
{
    // A file that is already gone counts as removed; one that stays is handed to DropSetAsideFile
    // within its own folder.
    if (DeleteEvenReadOnly(Path) || !Exists(Path))
        return true;
    return DropSetAsideFile(rtl::ExtractFileDir(Path), rtl::ExtractFileName(Path));
}

void Apply(const std::string& Key, const TListUpdateStep& Step)
{
    switch (Step.Action) {
    case TListUpdateAction::ListAgain:
        ListAgain(Key, Step);
        break;
    case TListUpdateAction::RemoveFile:
        // The file still stands, so it is listed again and a later uninstall can still remove it.
        if (!RemoveFile(Step.Path))
            RecordUninstallFileEntry(Key, Step.Path);
        break;
    case TListUpdateAction::RemoveEmptyFolder:
        // Fails, as it should, while the folder holds anything.
        if (!RemoveDirectoryW(rtl::Utf8ToWide(Step.Path).c_str()) && Step.ListIfItStays && Exists(Step.Path))
            RecordUninstallFolderEntry(Key, Step.Path);
        break;
    case TListUpdateAction::LowerSharedCount:
        LowerSharedDLLCount(Step.Path, Step.Count);
        break;
    }
}

}  // namespace

void TEarlierInstallation::TakeOver(const std::string& Key)
{
    const TUninstallLists lists = ReadUninstallLists(Key);
    entries_ = EarlierEntries(lists.Subkeys);
    uninstaller_ = lists.Uninstaller;
    for (const layout::ListSubkey& subkey : lists.Subkeys) {
        const std::string path = Key + "\\" + subkey.Name;
        // Checking after the delete catches a subkey that stayed, which would mix old and new
        // lists.
        RegDeleteKeyTree(kLocalMachine, path);
        vcl::TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry.KeyExists(path))
            throw EIRCannotWriteValue(std::string("Cannot write the list of installed files anew. Key: ") + path);
    }
}

bool TEarlierInstallation::Listed(const std::string& Path) const
{
    // Folders are left out; paths are compared without regard to case.
    return std::ranges::any_of(entries_, [&](const TEarlierEntry& e) {
        return e.Kind != layout::ListKind::Folder && rtl::SameText(e.Path, Path);
    });
}

void TEarlierInstallation::Settle(const std::string& Key) noexcept
{
    // Taking the members out first means a second Settle finds nothing and returns at once.
    const std::vector<TEarlierEntry> entries = std::exchange(entries_, {});
    const std::string uninstaller = std::exchange(uninstaller_, {});
    if (entries.empty() && uninstaller.empty())
        return;
    std::vector<TListUpdateStep> steps;
    try {
        const TUninstallLists now = ReadUninstallLists(Key);
        TListUpdateFacts facts;
        for (const layout::ListedEntry& entry : layout::ListedEntries(now.Subkeys))
            facts.ListedNow.push_back(entry.Path);
        facts.UninstallerBefore = uninstaller;
        facts.UninstallerNow = now.Uninstaller;
        facts.OtherUninstallers = OtherUninstallers(Key);
        facts.ShellFolders = ShellFolders();
        // Planning calls back into these functions to ask about the machine.
        facts.Exists = Exists;
        facts.SharedCounted = HasSharedDLLCount;
        steps = PlanListUpdate(entries, facts);
    } catch (...) {
        // Nothing is known of the machine: the earlier items stay as they are.
        return;
    }
    // Each step has its own try, so one that throws does not stop the rest.
    for (const TListUpdateStep& step : steps) {
        try {
            Apply(Key, step);
        } catch (...) {
            // This item stays as it is; the others are settled all the same.
        }
    }
}

}  // namespace kit
