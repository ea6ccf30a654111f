/*
 * Plans and writes the batch that removes a setup program's leftovers once it ends. CleanupScopeOf
 * judges the program's folder. A loader folder ("tvl" and hex digits) directly under the temporary
 * or administrator temporary folder loses its files and itself. The temporary folder itself loses
 * only the named files. Any other folder loses nothing. PlanCleanupBatch turns that scope into
 * paths, CleanupBatchText turns the paths into batch lines, and BatchCommandLine builds the
 * interpreter's command line.
 */
#include "kit/CleanupBatch.h"

#include <algorithm>

#include "kit/archive/SelfExtractLayout.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

namespace kit {

namespace {

// Strips every trailing slash, so "C:\Temp\\" and "C:\Temp" compare equal; a root "C:\" becomes
// "C:".
std::string WithoutTrailingBackslashes(std::string_view Path)
{
    while (!Path.empty() && (Path.back() == '\\' || Path.back() == '/'))
        Path.remove_suffix(1);
    return std::string(Path);
}

// A path as a batch file must hold it: every "%" doubled.
std::string BatchQuoted(std::string_view Path)
{
    // Double quotes keep a path with spaces as one argument: C:\a b\50% becomes "C:\a b\50%%".
    std::string quoted = "\"";
    for (char c : Path) {
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool IsHexDigit(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsLoaderFolderName(std::string_view Name) noexcept
{
    // "tvl" and 1-4 digits from GetTempFileName, or 16 from the loader's
    // eight random bytes.
    constexpr std::size_t LoaderRandomDigits = 16;
    // digits is the length after "tvl": "tvl1A2F" gives 4 and passes, "tvl12345" gives 5 and
    // fails, and "tvl" gives 0 and fails.
    const std::size_t digits = Name.size() < 3 ? 0 : Name.size() - 3;
    if (!rtl::StartsText("tvl", Name) || digits == 0 || (digits > 4 && digits != LoaderRandomDigits))
        return false;
    return std::all_of(Name.begin() + 3, Name.end(), IsHexDigit);
}

TCleanupScope CleanupScopeOf(std::string_view ProgramFolder, const TCleanupPlaces& Places)
{
    const std::string folder = WithoutTrailingBackslashes(ProgramFolder);
    if (folder.empty())
        return TCleanupScope::csNothing;
    const auto isParent = [&](std::string_view Temp) {
        const std::string temp = WithoutTrailingBackslashes(Temp);
        // Only the direct parent counts, so a loader folder deeper below a temporary folder is
        // left alone.
        return !temp.empty() && rtl::SameText(rtl::ExtractFileDir(folder), temp);
    };
    if ((isParent(Places.TempFolder) || isParent(Places.AdminTempFolder)) &&
        IsLoaderFolderName(rtl::ExtractFileName(folder)))
        return TCleanupScope::csFilesAndFolder;
    // Windows' own temporary folder is shared by every account: files that
    // merely lie there are nobody's to delete.
    const std::string temp = WithoutTrailingBackslashes(Places.TempFolder);
    if (!temp.empty() && rtl::SameText(folder, temp))
        return TCleanupScope::csFiles;
    return TCleanupScope::csNothing;
}

TCleanupBatch PlanCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles,
                               const TCleanupPlaces& Places, std::string_view BatchPath)
{
    TCleanupBatch batch;
    batch.BatchPath = std::string(BatchPath);
    batch.SystemFolder = WithoutTrailingBackslashes(Places.SystemFolder);
    const std::string folder = rtl::ExtractFileDir(ProgramPath);
    const TCleanupScope scope = CleanupScopeOf(folder, Places);
    if (scope == TCleanupScope::csNothing)
        return batch;
    // ProgramPath is set only past the scope check, so an empty one marks a plan with nothing to
    // clean.
    batch.ProgramPath = std::string(ProgramPath);
    const std::string programName = rtl::ExtractFileName(ProgramPath);
    std::vector<std::string> names;
    auto add = [&](std::string_view entry) {
        // Only the file name of each entry is kept, so every file is looked for in the program's
        // folder. Dot names, the program itself and duplicates differing only in case are skipped.
        std::string name = rtl::Trim(rtl::ExtractFileName(rtl::Trim(entry)));
        if (name.empty() || name == "." || name == ".." || rtl::SameText(name, programName))
            return;
        if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return rtl::SameText(n, name); }))
            return;
        names.push_back(name);
    };
    for (const std::string& entry : PresetupFiles)
        add(entry);
    add(DigestListName);
    const std::string prefix = rtl::IncludeTrailingPathDelimiter(folder);
    for (const std::string& name : names)
        batch.Files.push_back(prefix + name);
    if (scope == TCleanupScope::csFilesAndFolder) {
        // The source folder is removed only when the whole loader folder goes.
        batch.SourceFolder = prefix + kit::selfextract::SourceFolderName;
        batch.Folder = WithoutTrailingBackslashes(folder);
    }
    return batch;
}

std::string CleanupBatchText(const TCleanupBatch& Batch)
{
    std::vector<std::string> lines;
    lines.push_back("@echo off");
    // The batch changes to no folder: it is started in the system folder,
    // and a folder that is the current one could not be removed.
    if (!Batch.ProgramPath.empty()) {
        const std::string program = BatchQuoted(Batch.ProgramPath);
        lines.push_back("set tries=0");
        lines.push_back(":eraseprogram");
        lines.push_back("if not exist " + program + " goto programgone");
        lines.push_back("erase /f " + program + " > nul 2>&1");
        lines.push_back("if not exist " + program + " goto programgone");
        lines.push_back("set /a tries=tries+1");
        lines.push_back("if %tries% geq " + std::to_string(CleanupEraseTries) + " goto programgone");
        // About one second: the program is still running. The waiting
        // program by its full path, never one found by name.
        lines.push_back(BatchQuoted(Batch.SystemFolder + "\\ping.exe") + " -n 2 127.0.0.1 > nul");
        lines.push_back("goto eraseprogram");
        lines.push_back(":programgone");
    }
    for (const std::string& file : Batch.Files) {
        const std::string quoted = BatchQuoted(file);
        lines.push_back("if exist " + quoted + " erase /f " + quoted + " > nul 2>&1");
    }
    if (!Batch.SourceFolder.empty()) {
        // rmdir removes only empty folders, so the source folder is emptied first, and the program
        // folder comes after its files and the source folder.
        lines.push_back("erase /f /q " + BatchQuoted(Batch.SourceFolder + "\\*") + " > nul 2>&1");
        lines.push_back("rmdir " + BatchQuoted(Batch.SourceFolder) + " > nul 2>&1");
    }
    if (!Batch.Folder.empty())
        lines.push_back("rmdir " + BatchQuoted(Batch.Folder) + " > nul 2>&1");
    // The batch erases itself last, after every other step.
    lines.push_back("erase " + BatchQuoted(Batch.BatchPath) + " > nul 2>&1");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string BatchCommandLine(std::string_view Interpreter, std::string_view BatchPath)
{
    // /d skips the interpreter's AutoRun commands. Because /c strips the outer quote pair, the
    // path stays quoted even with spaces: cmd.exe /d /c ""C:\T\b.bat"".
    return std::string(Interpreter) + " /d /c \"\"" + std::string(BatchPath) + "\"\"";
}

std::string CleanupBatchCommandLine(std::string_view BatchPath) { return BatchCommandLine("cmd.exe", BatchPath); }

}  // namespace kit
