#include "kit/CleanupBatchWin.h"

#include <windows.h>

#include "kit/routines_API.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"
#include "rtl/Unicode.h"
#include "vcl/StartProgram.h"

namespace kit {

std::string SystemTempPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    return rtl::WideToUtf8(std::wstring_view(buffer, length));
}

bool WriteCleanupBatchFile(const TCleanupBatch& Batch)
{
    const std::optional<std::string> text = rtl::TryUtf8ToCodePage(GetOEMCP(), CleanupBatchText(Batch));
    if (!text)
        return false;
    try {
        rtl::TFileStream file(Batch.BatchPath, rtl::fmCreate);
        file.WriteBuffer(text->data(), text->size());
        file.Flush();
    } catch (const rtl::Exception&) {
        rtl::DeleteFile(Batch.BatchPath);
        return false;
    }
    return true;
}

std::optional<std::string> WriteCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles)
{
    const std::string tempPath = SystemTempPath();
    if (CleanupScopeOf(rtl::ExtractFileDir(ProgramPath), tempPath) == TCleanupScope::csNothing)
        return std::nullopt;
    const std::string batchPath = rtl::ChangeFileExt(CreateTempFileName(false), ".bat");
    const TCleanupBatch batch = PlanCleanupBatch(ProgramPath, PresetupFiles, tempPath, batchPath);
    if (!WriteCleanupBatchFile(batch))
        return std::nullopt;
    return batchPath;
}

bool StartCleanupBatch(std::string_view BatchPath)
{
    wchar_t system[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return false;
    // The interpreter by its full path: never one that lies in the current folder.
    const std::wstring interpreter = std::wstring(system, length) + L"\\cmd.exe";
    std::wstring commandLine = L"cmd.exe /c \"\"" + rtl::Utf8ToWide(BatchPath) + L"\"\"";
    const std::wstring folder = rtl::Utf8ToWide(rtl::ExtractFileDir(BatchPath));
    vcl::TProgramStart start;
    start.Program = interpreter.c_str();
    start.CommandLine = commandLine.data();
    start.Show = SW_HIDE;
    start.CreationFlags = CREATE_NO_WINDOW;
    start.Folder = folder.empty() ? nullptr : folder.c_str();
    return static_cast<bool>(vcl::StartProgram(start));
}

}  // namespace kit
