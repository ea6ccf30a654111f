// The install step of shortcuts: a .lnk file through the shell, a .URL file
// as an INI file, or a Program Manager item; and the uninstall entry.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include "kit/InstallDriver.h"
#include "kit/InstallJournal.h"
#include "kit/TranslateText.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TInstallShellLink.h"
#include "kit/cmp_TProgramManager.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_ExpandPaths.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"
#include "vcl/ComRef.h"
#include "vcl/IniFiles.h"

namespace kit {

namespace {

// The shell's path buffers hold 260 characters with the terminating zero.
constexpr std::size_t ShellPathLimit = MAX_PATH;

// Notes a shortcut file the run made where none stood, so that a failed run
// removes it again.
void NoteNewShortcut(const std::string& Path, bool ExistedBefore)
{
    if (TInstallJournal* journal = CurrentInstall ? CurrentInstall->RunJournal() : nullptr;
        journal && !ExistedBefore && rtl::FileExists(Path))
        journal->NoteNewFile(Path);
}

std::string SystemErrorText(HRESULT Code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(Code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? rtl::Trim(rtl::WideToUtf8(std::wstring_view(buffer, length))) : std::string{};
    if (buffer)
        LocalFree(buffer);
    return text.empty() ? rtl::Format("OLE error %.8X", {static_cast<std::uint32_t>(Code)}) : text;
}

void OleCheck(HRESULT Code)
{
    if (FAILED(Code))
        throw EOleSysError(SystemErrorText(Code), Code);
}

// The text that explains a failing shell call.
std::string OleErrorText(const EOleSysError& Error)
{
    switch (static_cast<HRESULT>(Error.ErrorCode())) {
    case E_OUTOFMEMORY:
        return TranslateText("Out of memory");
    case E_UNEXPECTED:
        return TranslateText("Indicates an unexpected error occurred");
    case CLASS_E_NOAGGREGATION:
        return TranslateText("Indicates this class cannot be created as part of an aggregate");
    case REGDB_E_CLASSNOTREG:
        return TranslateText("Indicates that a specified class is not registered in the registration database");
    case E_INVALIDARG:
        return TranslateText("Indicates one or more arguments are invalid");
    case S_OK:
        return {};
    default:
        return Error.Message();
    }
}

// The folder of a target path, for a working folder: without its trailing
// backslash, except at a drive root ("C:\"), which without it would mean the
// drive's current folder.
std::string TargetFolder(const std::string& Target)
{
    const std::string folder = rtl::ExtractFilePath(Target);
    if (folder.size() == 3 && folder[1] == ':' && folder[2] == '\\')
        return folder;
    return StripBackslash(folder);
}

// The last component of a folder path.
std::string LastComponent(const std::string& Folder)
{
    const std::string path = StripBackslash(Folder);
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Raised for a path the shell's buffers cannot hold whole.
void CheckShellPathLength(const std::string& Path, const std::string& Name)
{
    if (rtl::Utf8ToWide(Path).size() >= ShellPathLimit)
        throw IEInstallShellLink(fmt,
                                 "The TCustomInstallShellLink %s name could not be installed. The following error was "
                                 "reported %s",
                                 {Name, "The path " + Path + " is longer than 259 characters"});
}

}  // namespace

// --- the step --------------------------------------------------------------------------------------

void TCustomInstallShellLink::CheckLinkName() const
{
    const std::string& name = linkName_;
    bool escapes = name.starts_with('\\') || name.starts_with('/') || (name.size() > 1 && name[1] == ':');
    std::size_t start = 0;
    while (!escapes && start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
        if (rtl::Trim(name.substr(start, end - start)) == "..")
            escapes = true;
        start = end + 1;
    }
    if (escapes)
        throw IEInstallShellLink(fmt, "The LinkName %s of %s leaves its folder and therefore could not be installed",
                                 {name, Name()});
}

void TCustomInstallShellLink::DoInstall()
{
    if (rtl::Trim(linkName_).empty())
        throw IEInstallShellLink(fmt, "The LinkName is blank for %s and therefore could not be installed", {Name()});
    CheckLinkName();
    if (objectLink_) {
        if (!objectLink_->Processed())
            return;
        if (dynamic_cast<const TUninstallEXE*>(objectLink_)) {
            if (!CurrentInstall)
                throw IEInstallShellLink(fmt, "%s cannot perform operation because there is no TInstall component",
                                         {Name()});
            parameters_ = CurrentInstall->ProductName();
        }
        if (dynamic_cast<const TCustomShellLinkGroup*>(objectLink_))
            MakeFolders(objectLink_->GetDestPath());
    }
    if (IsInternetShortcut())
        InstallInternetShortcut();
    else if (method_ == mtShellLinkInterface)
        InstallViaShellLink();
    else if (method_ == mtProgramManager)
        InstallViaProgramManager();
    else {
        const int platform = GetWindowsPlatform();
        if (platform == 1 || platform == 2)
            InstallViaShellLink();
        else
            InstallViaProgramManager();
    }
    TInstallObject::DoInstall();
}

void TCustomInstallShellLink::RecordUninstall(const std::string& Key) { RecordUninstallFileEntry(Key, LinkFilePath()); }

void TCustomInstallShellLink::InitializeCOM()
{
    if (comInitialized_)
        return;
    const HRESULT result = CoInitialize(nullptr);
    if (result != S_OK && result != S_FALSE)
        throw IEInstallShellLink(fmt, "Could not initialize IShellLink with following error code returned: %d",
                                 {static_cast<long long>(result)});
    comInitialized_ = true;
}

// --- the three ways ------------------------------------------------------------------------------------

void TCustomInstallShellLink::InstallViaShellLink()
{
    comInitialized_ = true;  // COM is the program's, from its start-up
    MakeFolders(StripBackslash(GetDestPath()));
    const std::string arguments = ExpandMetaPath(parameters_, this);
    const std::string target = GetObjectPath();
    const std::string linkPath = LinkFilePath();
    CheckShellPathLength(target, Name());
    CheckShellPathLength(linkPath, Name());
    const bool existed = rtl::FileExists(linkPath);

    vcl::TComRef<IShellLinkW> link;
    OleCheck(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Out())));
    try {
        OleCheck(link->SetPath(rtl::Utf8ToWide(target).c_str()));
        OleCheck(link->SetHotkey(hotKey_));
        OleCheck(link->SetArguments(rtl::Utf8ToWide(arguments).c_str()));
        OleCheck(link->SetWorkingDirectory(rtl::Utf8ToWide(TargetFolder(target)).c_str()));
        vcl::TComRef<IPersistFile> persist;
        OleCheck(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(persist.Out())));
        OleCheck(persist->Save(rtl::Utf8ToWide(linkPath).c_str(), TRUE));
        NoteNewShortcut(linkPath, existed);
    } catch (const EOleSysError& error) {
        throw IEInstallShellLink(fmt,
                                 "The TCustomInstallShellLink %s name could not be installed. The following error was "
                                 "reported %s. Error code %d",
                                 {Name(), OleErrorText(error), static_cast<long long>(error.ErrorCode())});
    } catch (const std::exception& error) {
        throw IEInstallShellLink(fmt,
                                 "The TCustomInstallShellLink %s name could not be installed. The following error was "
                                 "reported %s",
                                 {Name(), std::string(error.what())});
    }
}

void TCustomInstallShellLink::InstallViaProgramManager()
{
    if (!dynamic_cast<const TpsProgramMenu*>(DestDirType()))
        return;
    const std::string group = LastComponent(GetDestPath());
    if (rtl::Trim(group).empty())
        throw IEInstallShellLink(fmt, "The LinkName is blank for %s and therefore could not be installed", {Name()});
    TProgramManager& manager = ProgramManager();
    manager.CreateGroup(group, CurrentInstall && CurrentInstall->AllUsersShellFolders());
    const std::string item = rtl::ChangeFileExt(linkName_, "");
    if (manager.FindItem(item) >= 0)
        manager.ReplaceItem(item);
    const std::string arguments = ExpandMetaPath(parameters_, this);
    const std::string target = GetObjectPath();
    const std::string folder = StripBackslash(rtl::ExtractFilePath(target));
    manager.AddItem("\"" + target + "\" " + arguments, item, "", 0, "\"" + folder + "\"", "");
}

void TCustomInstallShellLink::InstallInternetShortcut()
{
    MakeFolders(StripBackslash(GetDestPath()));
    const std::string path = LinkFilePath();
    CheckShellPathLength(path, Name());
    const bool existed = rtl::FileExists(path);
    try {
        vcl::WriteIniEntry(path, "InternetShortcut", "URL", objectLocation_);
        NoteNewShortcut(path, existed);
    } catch (const std::exception& error) {
        // A shortcut that was not written must not count as made.
        throw IEInstallShellLink(fmt,
                                 "The TCustomInstallShellLink %s name could not be installed. The following error was "
                                 "reported %s",
                                 {Name(), std::string(error.what())});
    }
}

}  // namespace kit
