#include "testsupport/Process.h"

#include <stdexcept>
#include <thread>
#include <vector>

namespace testsupport {

ChildProcess::ChildProcess(const std::wstring& path, const std::wstring& args, const std::wstring& workDir)
{
    std::wstring cmd = L"\"" + path + L"\"";
    if (!args.empty())
        cmd += L" " + args;
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workDir.empty() ? nullptr : workDir.c_str(), &si, &info_))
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

namespace {

struct WindowSearch {
    DWORD pid;
    const std::wstring* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lp)
{
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid || !IsWindowVisible(hwnd))
        return TRUE;
    if (!s->className->empty()) {
        wchar_t cls[256] = {};
        GetClassNameW(hwnd, cls, 256);
        if (*s->className != cls)
            return TRUE;
    }
    s->found = hwnd;
    return FALSE;
}

}  // namespace

HWND FindWindowWait(DWORD pid, const std::wstring& className, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        WindowSearch s{pid, &className, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&s));
        if (s.found)
            return s.found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

std::wstring WindowText(HWND hwnd)
{
    wchar_t buf[1024] = {};
    SendMessageW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf));
    return buf;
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

}  // namespace testsupport
