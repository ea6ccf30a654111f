#include "kit/CleanupBatchWin.h"

#include <windows.h>

#include "kit/routines_API.h"
#include "rtl/CodePage.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/StartProgram.h"

namespace kit {

namespace {

std::string SystemFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return {};
    return rtl::WideToUtf8(std::wstring_view(buffer, length));
}

// "bat", sixteen random hex digits and ".bat": a name nobody can guess and
// make first. Empty when the system gives no random bytes.
std::string FreshBatchName()
{
    wchar_t random[17];
    if (!vcl::RandomNamePart(random))
        return {};
    return "bat" + rtl::WideToUtf8(random) + ".bat";
}

}  // namespace

std::string SystemTempPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    return rtl::WideToUtf8(std::wstring_view(buffer, length));
}

std::string AdminTempPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = vcl::AdminTempFolder(buffer, MAX_PATH + 1);
    return rtl::WideToUtf8(std::wstring_view(buffer, length));
}

TCleanupPlaces CleanupPlaces() { return {SystemTempPath(), AdminTempPath(), SystemFolder()}; }

bool WriteCleanupBatchFile(TCleanupBatch& Batch)
{
    // With administrator rights the batch runs with them: it goes where no
    // other account can change or replace it before it runs.
    const bool protect = HasAdministratorRights();
    const std::string folder = protect ? AdminTempPath() : SystemTempPath();
    if (folder.empty())
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = FreshBatchName();
        if (name.empty())
            return false;
        Batch.BatchPath = folder + name;
        const std::optional<std::string> text = rtl::TryUtf8ToCodePage(GetOEMCP(), CleanupBatchText(Batch));
        if (!text)
            return false;
        const std::wstring path = rtl::Utf8ToWide(Batch.BatchPath);
        vcl::TKernelHandle file = vcl::MakeCheckedFile(path.c_str(), protect ? vcl::AdminOnlyAccess : nullptr);
        if (!file) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        DWORD written = 0;
        const bool complete = WriteFile(file.Get(), text->data(), static_cast<DWORD>(text->size()), &written, nullptr) &&
                              written == text->size();
        file.Reset();
        if (complete)
            return true;
        DeleteFileW(path.c_str());
        return false;
    }
    return false;
}

std::optional<std::string> WriteCleanupBatch(std::string_view ProgramPath, std::span<const std::string> PresetupFiles)
{
    const TCleanupPlaces places = CleanupPlaces();
    TCleanupBatch batch = PlanCleanupBatch(ProgramPath, PresetupFiles, places, "");
    // A folder the cleanup must not touch needs no batch at all.
    if (batch.ProgramPath.empty() || places.SystemFolder.empty() || !WriteCleanupBatchFile(batch))
        return std::nullopt;
    return batch.BatchPath;
}

bool StartCleanupBatch(std::string_view BatchPath)
{
    const std::string system = SystemFolder();
    if (system.empty())
        return false;
    // The interpreter by its full path, with the system folder as its
    // current folder: nothing is looked for where others may write.
    const std::wstring folder = rtl::Utf8ToWide(system);
    const std::wstring interpreter = folder + L"\\cmd.exe";
    std::wstring commandLine = rtl::Utf8ToWide(CleanupBatchCommandLine(BatchPath));
    vcl::TProgramStart start;
    start.Program = interpreter.c_str();
    start.CommandLine = commandLine.data();
    start.Show = SW_HIDE;
    start.CreationFlags = CREATE_NO_WINDOW;
    start.Folder = folder.c_str();
    // The batch outlives the program that starts it (it waits for its end):
    // it holds none of that program's standard handles.
    start.WithoutStandardHandles = true;
    return static_cast<bool>(vcl::StartProgram(start));
}

}  // namespace kit
