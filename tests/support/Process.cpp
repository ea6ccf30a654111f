#include "testsupport/Process.h"

#include "testsupport/Wait.h"

#include <tlhelp32.h>

#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// This process's token with the Administrators group for denying only.
HANDLE StandardUserToken()
{
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &own))
        throw std::runtime_error("cannot open the test's token, error " + std::to_string(GetLastError()));
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    SID_AND_ATTRIBUTES administrators{sid, 0};
    HANDLE restricted = nullptr;
    const bool made = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
                      CreateRestrictedToken(own, 0, 1, &administrators, 0, nullptr, 0, nullptr, &restricted);
    const DWORD error = GetLastError();
    CloseHandle(own);
    if (!made)
        throw std::runtime_error("cannot make a standard user's token, error " + std::to_string(error));
    return restricted;
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& path, const std::wstring& args, const std::wstring& workDir,
                           TRights rights)
{
    std::wstring cmd = L"\"" + path + L"\"";
    if (!args.empty())
        cmd += L" " + args;
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    const wchar_t* folder = workDir.empty() ? nullptr : workDir.c_str();
    bool started = false;
    if (rights == TRights::StandardUser) {
        HANDLE token = StandardUserToken();
        started = CreateProcessAsUserW(token, path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                                       &si, &info_);
        const DWORD error = GetLastError();
        CloseHandle(token);
        SetLastError(error);
    } else {
        // Wine now and then answers ERROR_INTERNAL_ERROR when it starts a
        // program whose manifest asks for administrator rights while other
        // processes start and end around it; the same call a moment later
        // succeeds. It is the test's own start, not the program under test.
        for (int attempt = 0; attempt < 3; ++attempt) {
            started =
                CreateProcessW(path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &info_);
            if (started || GetLastError() != ERROR_INTERNAL_ERROR)
                break;
            Sleep(250);
        }
    }
    if (!started)
        throw std::runtime_error("cannot start program, error " + std::to_string(GetLastError()));
}

ChildProcess::~ChildProcess()
{
    if (info_.hProcess) {
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
            Kill();
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

std::optional<DWORD> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

void ChildProcess::Kill()
{
    TerminateProcess(info_.hProcess, 255);
    WaitForSingleObject(info_.hProcess, 5000);
}

std::vector<std::wstring> LoadedModules(DWORD processId)
{
    std::vector<std::wstring> modules;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return modules;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        modules.push_back(entry.szExePath);
    CloseHandle(snapshot);
    return modules;
}

std::wstring BuiltProgram(const std::wstring& fileName)
{
    // Test programs run from the build's bin folder, beside the programs.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir = self;
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + fileName;
}

std::string BuiltFolder()
{
    std::wstring folder = BuiltProgram(L"");
    folder.pop_back();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

namespace {

std::string Utf8Of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

ProgramRun RunAnsweringBoxes(const std::wstring& path, const std::wstring& args, std::chrono::milliseconds limit,
                             TRights rights)
{
    using namespace std::chrono_literals;
    ProgramRun run;
    ChildProcess child(path, args, L"", rights);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if ((run.exitCode = child.Wait(50ms)))
            return run;
        if (HWND box = FindTopLevel(child.Id(), L"#32770")) {
            run.messages.push_back(Utf8Of(MessageBoxText(box)));
            PressDialogButton(box, IDOK);
            // The next box, if any, is a new window.
            WaitUntil([&] { return !IsWindow(box); }, 5s);
        }
    }
    child.Kill();
    return run;
}

}  // namespace testsupport
