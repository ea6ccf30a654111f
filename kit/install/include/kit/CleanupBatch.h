// The batch file that removes an unpacked setup program after it has ended.
//
//   TCleanupScope       what the cleanup may delete where the program runs
//   CleanupScopeOf      decides it from the program's folder
//   TCleanupBatch       the batch's plan: the files and the folder it removes
//   PlanCleanupBatch    the plan for a program and its presetup files
//   CleanupBatchText    the batch's text (CR LF line ends)
//   DigestListName      "netfiles.sha", the digest list of a net setup
//
// The batch deletes only what the loader unpacked: the program, its presetup
// files and the digest list beside them, and the batch itself. A running
// program cannot delete its own file, so the batch retries the program's
// erase, a bounded number of times, until the program has exited. The
// program's folder is removed only when it is the loader's fresh temporary
// folder ("tvl" and hex digits, directly in the temporary folder)
// and only when it is empty by then; no other folder is ever removed. A kit
// program started with -c from any other folder (the Desktop, say) deletes
// nothing there.
//
// Portable: the Windows step that writes and starts the batch is in
// CleanupBatchWin.h.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr const char* DigestListName = "netfiles.sha";

// How many times the batch tries to erase the program, about one second apart.
inline constexpr int CleanupEraseTries = 30;

enum class TCleanupScope {
    csNothing,         // a folder of the user's: nothing is deleted
    csFiles,           // the temporary folder itself (the loader could not make its own): the files only
    csFilesAndFolder,  // the loader's fresh folder: the files, then the empty folder
};

// "tvl" (either case) followed by one to four hex digits (a name made by
// GetTempFileName) or by sixteen (the random name the kit's loader gives its
// folder), nothing else.
bool IsLoaderFolderName(std::string_view Name) noexcept;

// ProgramFolder and TempPath with or without a trailing backslash; compared
// without regard to case.
TCleanupScope CleanupScopeOf(std::string_view ProgramFolder, std::string_view TempPath);

struct TCleanupBatch {
    std::string BatchPath;
    std::string ProgramPath;
    // The other files to delete, full paths, after the program has gone.
    std::vector<std::string> Files;
    // The folder to remove when it is empty at the end; empty for none.
    std::string Folder;
};

// The plan for the program at ProgramPath. PresetupFiles are names (any
// folder part is dropped: they were unpacked beside the program); blank
// names, repeats and the program's own name are skipped. Empty Files and
// ProgramPath when the scope is csNothing: the batch then deletes only
// itself, and the caller need not write it at all.
TCleanupBatch PlanCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles,
                               std::string_view TempPath, std::string_view BatchPath);

// The batch's text. "%" in paths is doubled, since a batch file expands it.
std::string CleanupBatchText(const TCleanupBatch& Batch);

}  // namespace kit
