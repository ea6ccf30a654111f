// The one place this system starts another program:
//   TProgramStart    what to start, how it shows, in which folder, which
//                    handle it holds from its start
//   StartProgram     starts it; the process handle, or empty
//   WaitForProgram   waits for a started program to end, with a deadline
//   RunAndWait       both
//
// Header-only and without exceptions, so the loader stub uses it too.
#pragma once

#include "vcl/KernelHandle.h"

#include <windows.h>

namespace vcl {

struct TProgramStart {
    // The program's full path. Name it whenever it is known: with nullptr the
    // system takes the first token of CommandLine and searches for it.
    const wchar_t* Program = nullptr;
    // The whole command line, the program's quoted path first. The system may
    // change it while it starts the program, hence not const.
    wchar_t* CommandLine = nullptr;
    int Show = SW_SHOW;
    DWORD CreationFlags = 0;
    // The program's current folder; nullptr: this process's.
    const wchar_t* Folder = nullptr;
    // The program gets no standard input, output or error. Without this a
    // console program is handed this process's own (Windows, and Wine,
    // duplicate them into it): a program started to outlive this one would
    // keep its output open, and whoever reads that output would wait for
    // the other program's end too.
    bool WithoutStandardHandles = false;
    // A handle of this process's that the program holds a copy of before its
    // first instruction runs (the machine's setup lock, which so lives on
    // while the program does, even once this process has ended). The
    // program never needs the copy's value: holding it is the point.
    HANDLE HandOver = nullptr;
};

// Starts the program. The process handle; empty when it did not start, and
// GetLastError says why.
inline TKernelHandle StartProgram(const TProgramStart& Start) noexcept
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(Start.Show);
    if (Start.WithoutStandardHandles) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
    }
    PROCESS_INFORMATION process{};
    // A handle to hand over goes in while the program is suspended: it never
    // runs a single instruction without it.
    const DWORD flags = Start.HandOver ? Start.CreationFlags | CREATE_SUSPENDED : Start.CreationFlags;
    if (!CreateProcessW(Start.Program, Start.CommandLine, nullptr, nullptr, FALSE, flags, nullptr, Start.Folder,
                        &startup, &process))
        return {};
    TKernelHandle thread(process.hThread);
    TKernelHandle child(process.hProcess);
    if (!Start.HandOver)
        return child;
    HANDLE copy = nullptr;
    const bool handed = DuplicateHandle(GetCurrentProcess(), Start.HandOver, child.Get(), &copy, 0, FALSE,
                                        DUPLICATE_SAME_ACCESS) != FALSE;
    // Suspended on request too: then the caller resumes it.
    if (handed && ((Start.CreationFlags & CREATE_SUSPENDED) || ResumeThread(thread.Get()) != static_cast<DWORD>(-1)))
        return child;
    // Without the handle the program does not run at all; the reason of the
    // failed step is the one reported.
    const DWORD reason = GetLastError();
    TerminateProcess(child.Get(), 1);
    SetLastError(reason);
    return {};
}

enum class TProgramEnd {
    Ended,         // ExitCode holds its exit code
    StillRunning,  // the deadline passed first
    Unknown,       // the wait or the exit code failed (GetLastError)
};

// Waits up to TimeoutMs (INFINITE: no deadline) for the started program.
inline TProgramEnd WaitForProgram(const TKernelHandle& Process, DWORD TimeoutMs, DWORD& ExitCode) noexcept
{
    const DWORD waited = WaitForSingleObject(Process.Get(), TimeoutMs);
    if (waited == WAIT_TIMEOUT)
        return TProgramEnd::StillRunning;
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(Process.Get(), &ExitCode))
        return TProgramEnd::Unknown;
    return TProgramEnd::Ended;
}

// Starts the program and waits for it. False when it did not start
// (GetLastError says why); otherwise true with how it ended.
inline bool RunAndWait(const TProgramStart& Start, DWORD TimeoutMs, TProgramEnd& End, DWORD& ExitCode) noexcept
{
    const TKernelHandle process = StartProgram(Start);
    if (!process)
        return false;
    End = WaitForProgram(process, TimeoutMs, ExitCode);
    return true;
}

}  // namespace vcl
