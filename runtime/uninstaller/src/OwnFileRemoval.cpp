#include "OwnFileRemoval.h"

#include <kit/CleanupBatchWin.h>
#include <kit/routines_API.h>
#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>

#include <windows.h>

#include <exception>
#include <utility>

namespace uninstaller {

namespace {

// Windows deletes the file when it next starts. Empty when arranged, else the reason.
std::string RemoveAtRestart(const std::string& path)
{
    if (MoveFileExW(rtl::Utf8ToWide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        return {};
    return " (error " + rtl::IntToStr(static_cast<int>(GetLastError())) + ")";
}

// A fresh batch name in the system's temporary folder; empty when there is none.
std::string FreshBatchPath()
{
    try {
        return rtl::ChangeFileExt(kit::CreateTempFileName(false), ".bat");
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

TOwnFileRemoval::~TOwnFileRemoval()
{
    if (batchPath_.empty())
        return;
    try {
        DeleteFileW(rtl::Utf8ToWide(batchPath_).c_str());
        RemoveAtRestart(programPath_);
    } catch (...) {
        // The program is ending anyway; its file stays.
    }
}

std::string TOwnFileRemoval::Arrange(const std::string& ProgramPath, const std::string& EmptyFolder)
{
    programPath_ = ProgramPath;
    kit::TCleanupBatch batch;
    batch.BatchPath = FreshBatchPath();
    batch.ProgramPath = ProgramPath;
    batch.Folder = rtl::ExcludeTrailingPathDelimiter(EmptyFolder);
    if (!batch.BatchPath.empty() && kit::WriteCleanupBatchFile(batch)) {
        batchPath_ = batch.BatchPath;
        return {};
    }
    return RemoveAtRestart(ProgramPath);
}

bool TOwnFileRemoval::Start() noexcept
{
    if (batchPath_.empty())
        return true;
    const std::string batch = std::exchange(batchPath_, std::string());
    try {
        if (kit::StartCleanupBatch(batch))
            return true;
    } catch (...) {
        // Not started: the fallback below.
    }
    DeleteFileW(rtl::Utf8ToWide(batch).c_str());
    return RemoveAtRestart(programPath_).empty();
}

}  // namespace uninstaller
