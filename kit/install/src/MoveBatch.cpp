#include "MoveBatch.h"

#include <windows.h>

#include <algorithm>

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

namespace {

// The words of a batch line: a text in quotes is one word, without them.
std::vector<std::string> BatchWords(std::string_view Line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < Line.size()) {
        if (Line[at] == ' ') {
            ++at;
            continue;
        }
        if (Line[at] == '"') {
            const std::size_t end = Line.find('"', at + 1);
            if (end == std::string_view::npos)
                return {};
            words.emplace_back(Line.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        const std::size_t end = std::min(Line.find(' ', at), Line.size());
        words.emplace_back(Line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A path as the batch names it, its "%%" read as one "%".
std::string FromBatch(std::string_view Path)
{
    std::string r;
    for (std::size_t i = 0; i < Path.size(); ++i) {
        r.push_back(Path[i]);
        if (Path[i] == '%' && i + 1 < Path.size() && Path[i + 1] == '%')
            ++i;
    }
    return r;
}

// The batch that Command (a RunOnce value's command) runs, as
// RegisterMoveBatch writes it; empty for any other command.
std::string BatchOfCommand(std::string_view Command)
{
    constexpr std::string_view opening = " /d /c \"\"";
    const std::size_t start = Command.find(opening);
    if (start == std::string_view::npos || !Command.ends_with("\"\""))
        return {};
    const std::size_t from = start + opening.size();
    return from + 2 <= Command.size() ? std::string(Command.substr(from, Command.size() - 2 - from)) : std::string();
}

// The text of the batch at Path, as far as it is no larger than a batch of
// ours can be; nothing when it cannot be read.
std::optional<std::string> ReadBatch(const std::string& Path)
{
    const vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    std::string bytes(64 * 1024, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return std::nullopt;
    bytes.resize(read);
    return rtl::CodePageToUtf8(GetOEMCP(), bytes);
}

}  // namespace

std::vector<TBatchMove> BatchMoves(std::string_view Text, std::string_view BatchPath)
{
    std::vector<TBatchMove> moves;
    std::size_t at = 0;
    while (at < Text.size()) {
        const std::size_t end = std::min(Text.find("\r\n", at), Text.size());
        const std::vector<std::string> w = BatchWords(Text.substr(at, end - at));
        at = end + 2;
        if (w.size() == 7 && rtl::SameText(w[0], "if") && rtl::SameText(w[1], "exist") && rtl::SameText(w[3], "move") &&
            rtl::SameText(w[4], "/y") && w[2] == w[5])
            moves.push_back({FromBatch(w[5]), FromBatch(w[6])});
        else if (w.size() == 2 && rtl::SameText(w[0], "erase") && !rtl::SameText(FromBatch(w[1]), BatchPath))
            moves.push_back({FromBatch(w[1]), {}});
    }
    return moves;
}

std::vector<TBatchMove> RegisteredBatchMoves()
try {
    // No folder, no batch; a folder that others could have changed is not
    // read: what it holds decides which files are moved aside.
    if (!rtl::DirectoryExists(rtl::IncludeTrailingPathDelimiter(GetWindowsDir()) + MoveBatchFolderName))
        return {};
    const auto folder = MoveBatchFolder();
    if (!folder)
        return {};
    std::vector<TBatchMove> moves;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(RunOnceKey))
        return {};
    for (const std::string& name : registry.GetValueNames()) {
        if (!rtl::StartsText(MoveBatchValueName, name) || registry.GetDataType(name) != vcl::rdString)
            continue;
        // Only a batch of the folder that only administrators can write.
        const std::string batch = BatchOfCommand(registry.ReadString(name));
        if (batch.empty() || !rtl::SameText(rtl::ExtractFileDir(batch), *folder))
            continue;
        if (const auto text = ReadBatch(batch))
            for (TBatchMove& move : BatchMoves(*text, batch))
                moves.push_back(std::move(move));
    }
    return moves;
} catch (const rtl::Exception&) {
    return {};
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
