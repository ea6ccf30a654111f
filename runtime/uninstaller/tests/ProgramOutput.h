// Runs a program with its standard output going into a pipe, and returns
// what it wrote with its exit code.
//
// The output is read until the program itself has ended, never until the
// pipe's last writer has closed it: a process the program starts may inherit
// the pipe and outlive it (under Wine, the desktop process a program starts
// when it is the first to need the desktop does, with the program's standard
// error), and waiting for its end would wait for ever. A program that does
// not end within its time limit is ended, and the test fails saying so.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "rtl/Unicode.h"

namespace uninstallertest {

struct RunResult {
    DWORD ExitCode = 0xFFFFFFFF;
    std::string Output;
    bool Ended = false;  // the program ended by itself within the limit
};

namespace detail {

// Appends whatever the pipe holds now, without waiting for more.
inline void DrainPipe(HANDLE readEnd, std::string& output)
{
    char buffer[4096];
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        DWORD read = 0;
        const DWORD wanted = available < sizeof(buffer) ? available : static_cast<DWORD>(sizeof(buffer));
        if (!ReadFile(readEnd, buffer, wanted, &read, nullptr) || read == 0)
            return;
        output.append(buffer, read);
    }
}

}  // namespace detail

// A program still running after `timeout` is ended; its exit code is then
// the one TerminateProcess gave it.
inline RunResult RunWithOutput(const std::wstring& program, const std::wstring& args,
                               std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return {};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    // Standard error stays the test's own: it is what helper processes of
    // the program are handed.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + program + L"\" " + args;
    PROCESS_INFORMATION process{};
    RunResult result;
    const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            result.Ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
            detail::DrainPipe(readEnd, result.Output);
            if (result.Ended)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                TerminateProcess(process.hProcess, 0xFFFFFFFF);
                WaitForSingleObject(process.hProcess, 5000);
                ADD_FAILURE() << rtl::WideToUtf8(commandLine) << " did not end within " << timeout.count()
                              << " ms and was ended; its output so far: " << result.Output;
                break;
            }
        }
        GetExitCodeProcess(process.hProcess, &result.ExitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return result;
}

}  // namespace uninstallertest
