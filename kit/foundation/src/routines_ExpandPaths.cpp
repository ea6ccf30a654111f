#include "kit/routines_ExpandPaths.h"

#include <windows.h>
// <windows.h> first: it needs its types.
#include <shlobj.h>

#include <vector>

#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "kit/routines_Strings.h"
#include "rtl/Unicode.h"

namespace kit {
namespace {

constexpr int kCurrentUser = 2;
constexpr int kLocalMachine = 4;

std::string ShellFolder(const char* name, const std::string& fallback)
{
    return StripBackslash(RegReadString(kCurrentUser, ShellFoldersKey, name, fallback));
}

// A folder of all users (a CSIDL_COMMON_ value); the user's own (Fallback)
// when the shell names none.
std::string CommonShellFolder(int Csidl, std::string (*Fallback)())
{
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, Csidl, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK || !folder[0])
        return Fallback();
    return StripBackslash(rtl::WideToUtf8(folder));
}

std::string CurrentDrive()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0)
            return {};
        if (n < buffer.size())
            return ExtractDrive(rtl::WideToUtf8(std::wstring_view(buffer.data(), n)));
        buffer.resize(n + 1);
    }
}

std::string MachineFolder(const char* name, const char* underDrive)
{
    return StripBackslash(
        RegReadString(kLocalMachine, CurrentVersionKey, name, AppendBackslash(CurrentDrive()) + underDrive));
}

class WindowsFolders : public TMetaFolders {
public:
    std::string Folder(char Letter) override
    {
        switch (Letter) {
        case 'b':
            return GetProgramsDir();
        case 'd':
            return GetDesktopDir();
        case 'f':
            return GetCommonFilesDir();
        case 'm':
            return GetStartMenuDir();
        case 'p':
            return GetProgramFilesDir();
        case 's':
            return GetSystemDir();
        case 'w':
            return GetWindowsDir();
        }
        return {};
    }
};

}  // namespace

std::string GetStartMenuDir() { return ShellFolder("Start Menu", AppendBackslash(GetWindowsDir()) + "Startmen"); }

std::string GetProgramsDir() { return ShellFolder("Programs", AppendBackslash(GetStartMenuDir()) + "Programs"); }

std::string GetDesktopDir() { return ShellFolder("Desktop", AppendBackslash(GetWindowsDir()) + "Desktop"); }

std::string GetStartupDir() { return ShellFolder("Startup", AppendBackslash(GetWindowsDir()) + "Startup"); }

std::string GetCommonStartMenuDir() { return CommonShellFolder(CSIDL_COMMON_STARTMENU, &GetStartMenuDir); }

std::string GetCommonProgramsDir() { return CommonShellFolder(CSIDL_COMMON_PROGRAMS, &GetProgramsDir); }

std::string GetCommonDesktopDir() { return CommonShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY, &GetDesktopDir); }

std::string GetCommonStartupDir() { return CommonShellFolder(CSIDL_COMMON_STARTUP, &GetStartupDir); }

std::string GetProgramFilesDir() { return MachineFolder("ProgramFilesDir", "Program Files"); }

std::string GetCommonFilesDir() { return MachineFolder("CommonFilesDir", "Program Files\\Common Files"); }

std::string ExpandMetaPath(std::string_view Text, const TMetaPathObject* Object)
{
    WindowsFolders folders;
    return ExpandMetaPathWith(Text, Object, folders);
}

}  // namespace kit
