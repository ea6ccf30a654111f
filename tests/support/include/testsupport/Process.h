// Process helpers for tests that run the real programs under Wine.
//   ChildProcess   a started program: wait with a time limit, exit code, kill
//   FindWindowWait wait until a top-level window of a process appears
//   BuiltProgram   full path of a program in the build's bin folder
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace testsupport {

class ChildProcess {
public:
    // Starts `path` with the command line tail `args` (already quoted as the
    // program expects). Throws std::runtime_error when it cannot start.
    ChildProcess(const std::wstring& path, const std::wstring& args, const std::wstring& workDir = L"");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code, or nothing when the process is still running after `limit`.
    std::optional<DWORD> Wait(std::chrono::milliseconds limit);
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    void Kill();

private:
    PROCESS_INFORMATION info_{};
};

// The first visible top-level window of process `pid` whose class is `className`
// (any class when empty); nullptr when none appears within `limit`.
HWND FindWindowWait(DWORD pid, const std::wstring& className, std::chrono::milliseconds limit);

// The caption of a window, read with WM_GETTEXT (works across processes).
std::wstring WindowText(HWND hwnd);

// Full Windows path of a built program, e.g. BuiltProgram(L"Lumora20.exe").
std::wstring BuiltProgram(const std::wstring& fileName);

}  // namespace testsupport
