// Test helper, never shipped: stands in for a setup program. It writes its
// command line, its own path and its working folder, one per line in UTF-8,
// to the file named by LUMORA_LOADER_STUB_RECORD, and ends at once; when
// LUMORA_LOADER_STUB_HOLD names a file, it stays until that file exists (a
// setup program still at work, up to a minute).
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t recordPath[1024] = {};
    if (!GetEnvironmentVariableW(L"LUMORA_LOADER_STUB_RECORD", recordPath, 1024))
        return 0;
    wchar_t self[1024] = {};
    GetModuleFileNameW(nullptr, self, 1024);
    wchar_t cwd[1024] = {};
    GetCurrentDirectoryW(1024, cwd);
    std::string text = Utf8(GetCommandLineW()) + "\n" + Utf8(self) + "\n" + Utf8(cwd) + "\n";
    // Written under a temporary name and renamed, so the test never reads half a record.
    std::wstring partial = std::wstring(recordPath) + L".part";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING);
    wchar_t holdPath[1024] = {};
    if (GetEnvironmentVariableW(L"LUMORA_LOADER_STUB_HOLD", holdPath, 1024))
        for (int waited = 0; waited < 3000 && GetFileAttributesW(holdPath) == INVALID_FILE_ATTRIBUTES; ++waited)
            Sleep(20);
    return 0;
}
