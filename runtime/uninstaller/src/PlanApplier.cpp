#include "PlanApplier.h"

#include "MachineRecords.h"
#include "UserFolderRemoval.h"

#include <kit/routines_Registry.h>
#include <rtl/FileUtils.h>
#include <rtl/ScopeExit.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <vcl/IniFiles.h>
#include <vcl/Registry.h>
#include <vcl/StartProgram.h>

#include <ole2.h>
#include <windows.h>

namespace uninstaller {

namespace {

// How long a program server may take to unregister itself.
constexpr DWORD kServerTimeoutMs = 30000;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ErrorText(DWORD code) { return " (error " + rtl::IntToStr(code) + ")"; }

// Runs `work` with the file's folder as the current directory, so that a
// server finds the libraries beside it; the directory is restored after.
template <typename Work>
bool InFolderOf(const std::wstring& path, Work work)
{
    std::wstring previous(GetCurrentDirectoryW(0, nullptr), L'\0');
    previous.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()));
    rtl::ScopeExit restore([&] { SetCurrentDirectoryW(previous.c_str()); });
    auto slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        SetCurrentDirectoryW(path.substr(0, slash).c_str());
    return work();
}

bool UnregisterLibrary(const std::wstring& path)
{
    const HRESULT ole = OleInitialize(nullptr);
    rtl::ScopeExit uninitialize([&] {
        if (SUCCEEDED(ole))
            OleUninitialize();
    });
    return InFolderOf(path, [&] {
        HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!library)
            return false;
        rtl::ScopeExit release([&] { FreeLibrary(library); });
        using Unregister = HRESULT(STDAPICALLTYPE*)();
        auto unregister =
            reinterpret_cast<Unregister>(reinterpret_cast<void*>(GetProcAddress(library, "DllUnregisterServer")));
        return unregister && SUCCEEDED(unregister());
    });
}

bool UnregisterProgram(const std::wstring& path)
{
    return InFolderOf(path, [&] {
        std::wstring commandLine = L"\"" + path + L"\" /UNREGSERVER";
        vcl::TProgramStart start;
        start.Program = path.c_str();
        start.CommandLine = commandLine.data();
        start.Show = SW_HIDE;
        vcl::TProgramEnd end{};
        DWORD exitCode = 1;
        return vcl::RunAndWait(start, kServerTimeoutMs, end, exitCode) && end == vcl::TProgramEnd::Ended &&
               exitCode == 0;
    });
}

// Empty when the file is gone (or was never there), else the reason.
std::string DeleteListedFile(const std::wstring& path)
{
    if (!Exists(path))
        return {};
    if (DeleteFileW(path.c_str()))
        return {};
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        // A read-only file the installation put there is still ours to remove.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileW(path.c_str()))
            return {};
        error = GetLastError();
    }
    return Exists(path) ? ErrorText(error) : std::string();
}

bool WriteSharedCounter(const Action& action)
{
    vcl::TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(kSharedDllsKey, false))
        return false;
    if (action.Kind == ActionKind::DeleteSharedCounter)
        return reg.DeleteValue(action.Path) || !reg.ValueExists(action.Path);
    reg.WriteInteger(action.Path, action.Count);
    return true;
}

// The folder the uninstaller lies in, when the plan removes that folder once
// empty; else nothing: no other folder goes with the uninstaller's file.
std::string FolderPlannedToGo(const std::vector<Action>& plan, const std::string& ownPath)
{
    const std::string folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFileDir(ownPath));
    for (const Action& action : plan)
        if (action.Kind == ActionKind::RemoveEmptyFolder &&
            rtl::SameText(rtl::ExcludeTrailingPathDelimiter(action.Path), folder))
            return folder;
    return {};
}

void ClearDesktopSaver(const vcl::TDesktopAccount& desktop)
{
    const auto settings = vcl::DesktopSettingsOf(desktop);
    if (!settings)
        return;
    vcl::TRegistry user;
    user.SetRootKey(settings->Root);
    if (user.OpenKey(settings->Path, false))
        user.DeleteValue(kSaverValue);
}

}  // namespace

std::vector<std::string> ApplyPlan(const std::vector<Action>& plan, const std::string& productName,
                                   TOwnFileRemoval& ownFile, const vcl::TDesktopAccount& desktop)
{
    std::vector<std::string> notRemoved;
    for (const Action& action : plan) {
        const std::wstring path = rtl::Utf8ToWide(action.Path);
        try {
            switch (action.Kind) {
            case ActionKind::UnregisterLibrary:
            case ActionKind::UnregisterProgram: {
                if (!Exists(path))
                    break;
                bool done =
                    action.Kind == ActionKind::UnregisterLibrary ? UnregisterLibrary(path) : UnregisterProgram(path);
                if (!done)
                    notRemoved.push_back("The registration of " + action.Path + " could not be removed.");
                break;
            }
            case ActionKind::RemoveFile:
                if (std::string reason = DeleteListedFile(path); !reason.empty())
                    notRemoved.push_back("The file " + action.Path + " could not be removed" + reason + ".");
                break;
            case ActionKind::WriteSharedCounter:
            case ActionKind::DeleteSharedCounter:
                if (!WriteSharedCounter(action))
                    notRemoved.push_back("The shared-file count " + action.Path + " could not be lowered.");
                break;
            case ActionKind::RemoveEmptyFolder:
                RemoveDirectoryW(path.c_str());  // fails, as it should, while the folder holds anything
                break;
            case ActionKind::RemoveEmptyUserFolders:
                RemoveEmptyUserFolders(action.Path);
                break;
            case ActionKind::ClearWinIniSaver:
                vcl::TIniFile("win.ini").DeleteKey("boot", kSaverValue);
                break;
            case ActionKind::ClearSystemIniSaver:
                vcl::TIniFile("system.ini").DeleteKey("boot", kSaverValue);
                break;
            case ActionKind::ClearDesktopSaver:
                ClearDesktopSaver(desktop);
                break;
            case ActionKind::DeleteOwnFileAfterExit:
                if (std::string reason = ownFile.Arrange(action.Path, FolderPlannedToGo(plan, action.Path));
                    !reason.empty())
                    notRemoved.push_back("The file " + action.Path + " could not be removed" + reason + ".");
                break;
            case ActionKind::DeleteUninstallKey: {
                const std::string key = ProductKeyPath(productName);
                kit::RegDeleteKeyTree(4, key);
                vcl::TRegistry reg(KEY_READ);
                reg.SetRootKey(HKEY_LOCAL_MACHINE);
                if (reg.KeyExists(key))
                    notRemoved.push_back("The uninstall information in the registry could not be removed.");
                break;
            }
            }
        } catch (const std::exception& error) {
            notRemoved.push_back(Describe(action) + ": " + error.what());
        }
    }
    return notRemoved;
}

}  // namespace uninstaller
