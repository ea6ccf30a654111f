// COM servers that register themselves: a library through its exported
// DllRegisterServer, a program started with "/REGSERVER".
#include "kit/FileRegistration.h"

#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "RegistrationScope.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/ScopeExit.h"
#include "rtl/StrUtils.h"
#include "vcl/Application.h"
#include "vcl/StartProgram.h"

namespace kit {

namespace {

using registration::AbsolutePath;
using registration::TCurrentDirectoryScope;
using registration::TOleScope;

// The server's full path; raises when there is no file to register.
std::string ServerPath(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName)
{
    const std::string path = AppendBackslash(DestFolder) + std::string(DestName);
    // A blank folder-plus-name and a file that is not there raise the same error, so callers never
    // reach LoadLibrary or a program start with nothing to run.
    if (rtl::Trim(std::string(DestFolder) + std::string(DestName)).empty() || !rtl::FileExists(path))
        throw IECustomInstallFile(fmt,
                                  "Cannot compress,copy, or install the following file because it's destination "
                                  "directory is blank. File is :%s",
                                  {ComponentName});
    return path;
}

// GetLastError belongs to the calling thread and later calls can overwrite it, so each failure
// reads it at once, before the message text is built.
std::int32_t LastError() { return static_cast<std::int32_t>(GetLastError()); }

// Seconds for a message: a part of a second counts as a whole one.
std::int64_t WholeSeconds(std::chrono::milliseconds Time) { return (Time.count() + 999) / 1000; }

}  // namespace

// Loads the library, calls its DllRegisterServer and raises IECustomInstallFile on each failure;
// locals are destroyed in reverse order, so the library is freed before folder and ole go out of
// scope.
void RegisterDLLServer(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName)
{
    const std::string path = ServerPath(DestFolder, DestName, ComponentName);
    const std::wstring file = AbsolutePath(path);
    TOleScope ole;
    TCurrentDirectoryScope folder(DestFolder);

    // The libraries the server needs are looked for beside it first.
    HMODULE library = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        const std::int32_t error = LastError();
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the LoadLibrary(%s) "
                                  "procedure returned a value of 0. The file component is %s. The following value "
                                  "is the value of the GetLastError function: %d",
                                  {path, path, ComponentName, error});
    }
    // From here on every throw, the two below included, still frees the library.
    rtl::ScopeExit release([library] { FreeLibrary(library); });

    using TDllRegisterServer = HRESULT(STDAPICALLTYPE*)();
    // GetProcAddress's generic pointer is turned into the no-argument STDAPI signature by way of
    // void*.
    auto registerServer =
        reinterpret_cast<TDllRegisterServer>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    if (!registerServer) {
        const std::int32_t error = LastError();
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the DllRegisterServer "
                                  "function could not be found. The file component is %s. The following value is "
                                  "the value of the GetLastError function: %d",
                                  {path, ComponentName, error});
    }
    const HRESULT result = registerServer();
    // Only S_OK passes: any other code, success codes such as S_FALSE included, raises with the
    // HRESULT shown as a signed number.
    if (result != S_OK)
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the DllRegisterServer "
                                  "function returned a value of %d. The file component is %s",
                                  {path, static_cast<std::int32_t>(result), ComponentName});
}

// Uses EXEServerTimeout as the wait.
void RegisterEXEServer(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName)
{
    RegisterEXEServer(DestFolder, DestName, ComponentName, EXEServerTimeout);
}

// Starts the program hidden with /REGSERVER, waits for it while messages are pumped, and takes
// exit code 0 as success; every other outcome raises IECustomInstallFile.
void RegisterEXEServer(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName,
                       std::chrono::milliseconds Timeout)
{
    const std::string path = ServerPath(DestFolder, DestName, ComponentName);
    const std::wstring file = AbsolutePath(path);
    TCurrentDirectoryScope folder(DestFolder);

    // The program is named on its own as well as in quotes on the command
    // line, so no blank in its path can make another program start or turn
    // part of the path into an argument.
    std::wstring commandLine = L"\"" + file + L"\" /REGSERVER";
    vcl::TProgramStart start;
    start.Program = file.c_str();
    // start keeps only pointers into file and commandLine, so both must stay alive until
    // StartProgram returns.
    start.CommandLine = commandLine.data();
    start.Show = SW_HIDE;
    const vcl::TKernelHandle process = vcl::StartProgram(start);
    // A false handle means the program never started; its error is read before anything else runs.
    if (!process) {
        const std::int32_t error = LastError();
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the WinExec(%s,SW_HIDE) "
                                  "function returned a value < 32. The file component is %s. The following value "
                                  "is the value of the GetLastError function: %d",
                                  {path, path, ComponentName, error});
    }

    // The windows go on painting while the server registers itself.
    const auto waitMs = static_cast<DWORD>(std::clamp<std::int64_t>(Timeout.count(), 0, INFINITE - 1));
    // waitMs clamps Timeout into 0 to INFINITE - 1, so a negative timeout means no wait and a huge
    // one never becomes an endless wait; a false result is taken as the program still running, and
    // the message rounds up, so 90500 ms reads as 91 seconds.
    if (!vcl::Application->WaitWithMessages(process.Get(), waitMs))
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the program was still "
                                  "registering itself %d seconds after it was started. The file component is %s",
                                  {path, WholeSeconds(Timeout), ComponentName});
    DWORD exitCode = 0;
    // The wait has ended, so the exit code read here is the finished program's.
    if (!GetExitCodeProcess(process.Get(), &exitCode)) {
        const std::int32_t error = LastError();
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the result of its "
                                  "registration could not be read. The file component is %s. The following value "
                                  "is the value of the GetLastError function: %d",
                                  {path, ComponentName, error});
    }
    // Any nonzero exit code fails; codes above INT32_MAX print as negative numbers through the
    // cast.
    if (exitCode != 0)
        throw IECustomInstallFile(fmt,
                                  "Could not register the ActiveX component, %s, because the program ended its "
                                  "registration with the exit code %d. The file component is %s",
                                  {path, static_cast<std::int32_t>(exitCode), ComponentName});
}

}  // namespace kit
