// The batch file that removes an unpacked setup program after it has ended.
//
//   TCleanupScope       what the cleanup may delete where the program runs
//   TCleanupPlaces      the temporary folders and the system folder it is planned against
//   CleanupScopeOf      decides it from the program's folder
//   TCleanupBatch       the batch's plan: the files and the folder it removes
//   PlanCleanupBatch    the plan for a program and its presetup files
//   CleanupBatchText    the batch's text (CR LF line ends)
//   CleanupBatchCommandLine  the command interpreter's command line for it
//   BatchCommandLine    the same for any batch and interpreter
//   DigestListName      "netfiles.sha", the digest list of a net setup
//
// The batch deletes only what the loader unpacked: the program, its presetup
// files and the digest list beside them, the loader's copy of the setup file
// (whatever lies in the folder "source" that the loader made inside its
// fresh folder: the copy, under a name the console's code page may not
// hold), and the batch itself. A
// running program cannot delete its own file, so the batch retries the
// program's erase, a bounded number of times, until the program has exited.
// The program's folder is removed only when it is the loader's fresh folder
// ("tvl" and hex digits, directly in a temporary folder a loader unpacks
// into: the user's, or Windows' own for a loader with administrator rights)
// and only when it is empty by then, the folder of the copy inside it first;
// no other folder is ever removed. A kit
// program started with -c from any other folder (the Desktop, say) deletes
// nothing there.
//
// The batch often runs with administrator rights, so it calls no program by
// name alone: the one program it runs besides the command interpreter's own
// commands is named by its full path in the system folder, written into the
// batch as it is made (never taken from a variable of the environment), and
// it changes to no folder of its own (it runs in the system folder).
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

struct TCleanupPlaces {
    // The user's temporary folder: a loader without administrator rights
    // unpacks into a fresh folder in it (an older one, failing that, into
    // the folder itself).
    std::string TempFolder;
    // Windows' own temporary folder: a loader with administrator rights
    // unpacks into a fresh folder in it, never into the folder itself.
    std::string AdminTempFolder;
    // The Windows system folder: where the programs the batch calls lie.
    std::string SystemFolder;
};

// Folders with or without a trailing backslash; compared without regard to
// case.
TCleanupScope CleanupScopeOf(std::string_view ProgramFolder, const TCleanupPlaces& Places);

struct TCleanupBatch {
    std::string BatchPath;
    std::string ProgramPath;
    // The other files to delete, full paths, after the program has gone.
    std::vector<std::string> Files;
    // The folder of the loader's copy of the setup file, inside Folder: its
    // files are deleted and it is removed before Folder; empty for none.
    std::string SourceFolder;
    // The folder to remove when it is empty at the end; empty for none.
    std::string Folder;
    // The Windows system folder: where the programs the batch calls lie.
    std::string SystemFolder;
};

// The plan for the program at ProgramPath. PresetupFiles are names (any
// folder part is dropped: they were unpacked beside the program); blank
// names, repeats and the program's own name are skipped. Empty Files and
// ProgramPath when the scope is csNothing: the batch then deletes only
// itself, and the caller need not write it at all.
TCleanupBatch PlanCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles,
                               const TCleanupPlaces& Places, std::string_view BatchPath);

// The batch's text. "%" in paths is doubled, since a batch file expands it.
std::string CleanupBatchText(const TCleanupBatch& Batch);

// The command line that runs the batch at BatchPath with the command
// interpreter as Interpreter names it (quoted, where it is a path that needs
// it): the interpreter with /d, so that no command of the registry's AutoRun
// values (the user's own among them) runs before the batch, which may have
// administrator rights; then /c and the batch's path in the quotes the
// interpreter strips.
std::string BatchCommandLine(std::string_view Interpreter, std::string_view BatchPath);

// BatchCommandLine with "cmd.exe": its starter names the program by its full
// path.
std::string CleanupBatchCommandLine(std::string_view BatchPath);

}  // namespace kit
