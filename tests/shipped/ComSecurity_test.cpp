// Every program that runs as administrator and uses COM sets the process's
// COM security at its start, before it makes or reaches any object: custom
// marshalling off, identify-level impersonation, only SYSTEM and
// Administrators calling in (vcl/ComSecurity.h). Wine accepts the call and
// applies nothing, but its trace of the COM library names each call with
// its arguments in the order they were made: the programs are started with
// that trace on, and what the trace shows of the program's own process is
// read until the program waits for the user (or ends).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/Process.h"
#include "testsupport/Window.h"

namespace {

using namespace std::chrono_literals;

// An environment variable for the programs this process starts; the old
// value comes back when it goes.
class EnvironmentSetting {
public:
    EnvironmentSetting(const wchar_t* Name, const wchar_t* Value) : name_(Name)
    {
        wchar_t old[1024];
        const DWORD length = GetEnvironmentVariableW(Name, old, 1024);
        if (length > 0 && length < 1024)
            old_ = old;
        SetEnvironmentVariableW(Name, Value);
    }
    ~EnvironmentSetting() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// Appends whatever the pipe holds now, without waiting for more.
void Drain(HANDLE Pipe, std::string& Text)
{
    char buffer[4096];
    DWORD available = 0;
    while (PeekNamedPipe(Pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        DWORD read = 0;
        if (!ReadFile(Pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr) ||
            read == 0)
            return;
        Text.append(buffer, read);
    }
}

// Starts Program with Arguments and the COM library's trace on; returns the
// trace lines of its own process (their process prefix taken off) once it
// has ended or shows a window of its own, when it is ended.
std::vector<std::string> ComTraceOfStart(const std::wstring& Program, const std::wstring& Arguments)
{
    const EnvironmentSetting trace(L"WINEDEBUG", L"-all,+pid,+ole");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16))
        return {};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine = L"\"" + Program + L"\" " + Arguments;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(Program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string text;
    if (started) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            const bool ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
            Drain(readEnd, text);
            if (ended)
                break;
            if (testsupport::FindTopLevel(process.dwProcessId, L"") ||
                std::chrono::steady_clock::now() > deadline) {
                // It waits for the user: everything of its start has run.
                TerminateProcess(process.hProcess, 1);
                WaitForSingleObject(process.hProcess, 5000);
                Drain(readEnd, text);
                break;
            }
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    EXPECT_TRUE(started);

    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(process.dwProcessId));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line.substr(std::string_view(prefix).size()));
    return lines;
}

std::size_t FirstLineWith(const std::vector<std::string>& Lines, std::string_view Text)
{
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].find(Text) != std::string::npos)
            return i;
    return Lines.size();
}

struct ElevatedProgram {
    const wchar_t* file;
    const wchar_t* arguments;  // a start that ends, or waits for the user, without changing anything
};

class ElevatedProgramStart : public testing::TestWithParam<ElevatedProgram> {};

TEST_P(ElevatedProgramStart, SetsComSecurityBeforeItMakesAnyObject)
{
    const std::vector<std::string> lines =
        ComTraceOfStart(testsupport::BuiltProgram(GetParam().file), GetParam().arguments);
    const std::size_t joined = FirstLineWith(lines, ":ole:CoInitializeEx ");
    const std::size_t security = FirstLineWith(lines, ":ole:CoInitializeSecurity ");
    const std::size_t firstObject = FirstLineWith(lines, ":ole:CoCreateInstance");
    ASSERT_LT(security, lines.size()) << "no CoInitializeSecurity";
    EXPECT_LT(joined, security) << "security set before the thread joined COM";
    EXPECT_LT(security, firstObject) << lines[firstObject];
    EXPECT_EQ(FirstLineWith(std::vector<std::string>(lines.begin() + security + 1, lines.end()),
                            ":ole:CoInitializeSecurity "),
              lines.size() - security - 1)
        << "set more than once";

    // Its arguments: a descriptor; every authentication service, none
    // listed; authentication level 0 (RPC_C_AUTHN_LEVEL_DEFAULT);
    // impersonation 2 (RPC_C_IMP_LEVEL_IDENTIFY); capabilities 8192
    // (EOAC_NO_CUSTOM_MARSHAL).
    const std::string& call = lines[security];
    const std::string arguments = call.substr(call.find("CoInitializeSecurity ") + 21);
    EXPECT_FALSE(arguments.starts_with("0000000000000000,")) << "no descriptor: " << call;
    EXPECT_NE(arguments.find(", -1, 0000000000000000, 0000000000000000, 0, 2, 0000000000000000, 8192, "
                             "0000000000000000"),
              std::string::npos)
        << call;
}

INSTANTIATE_TEST_SUITE_P(Programs, ElevatedProgramStart,
                         testing::Values(ElevatedProgram{L"Instavo.exe", L"-x"},
                                         ElevatedProgram{L"SetupLumora.exe", L"-x"},
                                         ElevatedProgram{L"UnInstall.exe", L"--list"}),
                         [](const testing::TestParamInfo<ElevatedProgram>& Info) {
                             const std::wstring file = Info.param.file;
                             return std::string(file.begin(), file.end() - 4);
                         });

}  // namespace
