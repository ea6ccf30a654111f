#include "MoveBatch.h"

#include <windows.h>

#include "kit/CleanupBatch.h"
#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/Registry.h"

namespace kit {

namespace {

// Full control for the system and for administrators, reading and running
// for users; inherited by everything in the folder, nothing inherited from
// the Windows folder, and owned by the Administrators group.
constexpr const char* kFolderAccess = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;GRGX;;;BU)";

// Path with every "%" doubled: the command interpreter reads "%%" in a batch
// as one "%" and would take a single one as the start of a variable.
std::string ForBatch(std::string_view Path)
{
    std::string r;
    for (const char c : Path) {
        r.push_back(c);
        if (c == '%')
            r.push_back('%');
    }
    return r;
}

// A new, empty file "bat….bat" in Folder, opened for writing; its path in Path.
HANDLE CreateBatchFile(const std::string& Folder, std::string& Path)
{
    const std::wstring wideFolder = rtl::Utf8ToWide(Folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t reserved[MAX_PATH + 1];
        if (GetTempFileNameW(wideFolder.c_str(), L"bat", 0, reserved) == 0)
            return INVALID_HANDLE_VALUE;
        DeleteFileW(reserved);
        Path = rtl::ChangeFileExt(rtl::WideToUtf8(reserved), ".bat");
        const HANDLE file = CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

std::optional<std::string> MoveBatchFolder()
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(GetWindowsDir()) + MoveBatchFolderName;
    const std::wstring wide = rtl::Utf8ToWide(folder);
    switch (vcl::MakeCheckedFolder(wide.c_str(), kFolderAccess)) {
    case vcl::TMade::Made:
        return folder;
    case vcl::TMade::NameTaken:
        // Made by an earlier replacement: used when it is a plain folder
        // that keeps others out.
        if (vcl::KeepFolderProtected(wide.c_str(), kFolderAccess))
            return folder;
        return std::nullopt;
    case vcl::TMade::Failed:
        break;
    }
    return std::nullopt;
}

std::string MoveBatchText(std::string_view Full, std::string_view Temp, std::string_view BatchPath)
{
    const std::string full = '"' + ForBatch(Full) + '"';
    const std::string temp = '"' + ForBatch(Temp) + '"';
    return "@echo off\r\n"
           "if exist " +
           temp + " erase " + full +
           "\r\n"
           "if exist " +
           temp + " move /y " + temp + " " + full +
           "\r\n"
           "erase \"" +
           ForBatch(BatchPath) + "\"\r\n";
}

std::string DeleteBatchText(std::string_view Path, std::string_view BatchPath)
{
    return "@echo off\r\n"
           "erase \"" +
           ForBatch(Path) +
           "\"\r\n"
           "erase \"" +
           ForBatch(BatchPath) + "\"\r\n";
}

namespace {

// A new batch in MoveBatchFolder whose lines TextOf makes from the batch's own
// path; nothing when it cannot be written whole.
template <class TTextOf>
std::optional<std::string> WriteBatch(TTextOf&& TextOf)
{
    const auto folder = MoveBatchFolder();
    if (!folder)
        return std::nullopt;
    std::string path;
    bool written = false;
    {
        const vcl::TKernelHandle file(CreateBatchFile(*folder, path));
        if (!file)
            return std::nullopt;
        // The command interpreter reads a batch in the console's (OEM) code page;
        // a path without an exact form there gives no batch at all.
        if (const auto text = rtl::TryUtf8ToCodePage(GetOEMCP(), TextOf(std::string_view(path)))) {
            DWORD done = 0;
            written = WriteFile(file.Get(), text->data(), static_cast<DWORD>(text->size()), &done, nullptr) &&
                      done == text->size();
        }
    }
    if (!written) {
        DeleteFileW(rtl::Utf8ToWide(path).c_str());
        return std::nullopt;
    }
    return path;
}

}  // namespace

std::optional<std::string> WriteMoveBatch(std::string_view Full, std::string_view Temp)
{
    return WriteBatch([&](std::string_view BatchPath) { return MoveBatchText(Full, Temp, BatchPath); });
}

std::optional<std::string> WriteDeleteBatch(std::string_view Path)
{
    return WriteBatch([&](std::string_view BatchPath) { return DeleteBatchText(Path, BatchPath); });
}

bool RegisterMoveBatch(const std::string& BatchPath)
try {
    std::optional<std::string> freeName;
    {
        vcl::TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        const bool keyThere = registry.OpenKeyReadOnly(RunOnceKey);
        for (int n = 0; n < MoveBatchValueNames && !freeName; ++n) {
            std::string name = MoveBatchValueName;
            if (n > 0)
                name += std::to_string(n);
            if (!keyThere || !registry.ValueExists(name))
                freeName = std::move(name);
        }
    }
    // The interpreter by its full path, with /d: started by name, or through
    // the .bat association, it would take the AutoRun commands that the
    // user's unelevated programs may set, with the rights of whoever logs on.
    return freeName &&
           AddRunOnceValue(*freeName, BatchCommandLine('"' + GetSystemDir() + "\\cmd.exe\"", BatchPath), false);
} catch (const rtl::Exception&) {
    return false;
}

bool WithdrawMoveBatch(const std::string& BatchPath)
{
    // Whatever command runs the batch, it names the batch's path in quotes.
    const std::string named = rtl::UpperCase('"' + BatchPath + '"');
    bool found = false;
    try {
        vcl::TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(RunOnceKey, false))
            for (const std::string& name : registry.GetValueNames())
                if (rtl::StartsText(MoveBatchValueName, name) && registry.GetDataType(name) == vcl::rdString &&
                    rtl::Pos(named, rtl::UpperCase(registry.ReadString(name))) > 0)
                    found = registry.DeleteValue(name) || found;
    } catch (const rtl::Exception&) {
        // The value stays; the batch goes all the same, and without it the
        // value runs nothing.
    }
    const std::wstring batch = rtl::Utf8ToWide(BatchPath);
    return (DeleteFileW(batch.c_str()) || GetFileAttributesW(batch.c_str()) == INVALID_FILE_ATTRIBUTES) && found;
}

}  // namespace kit
