#include "MachineRecords.h"

#include <engine/SetupFilesInf.h>
#include <kit/routines_API.h>
#include <rtl/CodePage.h>
#include <rtl/FileUtils.h>
#include <rtl/StringList.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <vcl/IniFiles.h>
#include <vcl/Registry.h>

#include <shlobj.h>
#include <windows.h>

#include <variant>

namespace uninstaller {

namespace {

std::string ReadText(vcl::TRegistry& reg, const std::string& name)
{
    vcl::TRegDataType type = reg.GetDataType(name);
    return type == vcl::rdString || type == vcl::rdExpandString ? reg.ReadString(name) : std::string();
}

// Every path a value of `key` may name, for the short-name table.
std::vector<std::string> PathsNamedBy(const RecordedKey& key)
{
    std::vector<std::string> paths{UninstallerPathOf(key.UninstallString)};
    for (const auto& subkey : key.Subkeys)
        for (const auto& [name, text] : subkey.Values) {
            auto semicolon = text.find_last_of(';');
            paths.push_back(rtl::Trim(semicolon == std::string::npos ? text : text.substr(0, semicolon)));
        }
    return paths;
}

std::string ShortPathOrSame(const std::string& path)
{
    try {
        return kit::GetShortPath(path);
    } catch (const std::exception&) {
        return path;
    }
}

std::string ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return rtl::WideToUtf8(path);
}

}  // namespace

// The folder's files.inf when its text reads as the list of files a
// screensaver setup's loader writes (Windows-1252 text); else empty.
std::string SetupListIn(const std::string& SystemDir)
{
    const std::string path = SystemDir + "\\" + std::string(engine::FilesInfFileName);
    if (!rtl::FileExists(path))
        return {};
    try {
        rtl::TStringList lines;
        lines.LoadFromFile(path, rtl::cpWindows1252);
        return std::holds_alternative<engine::TFilesInf>(engine::ParseFilesInf(lines.Text())) ? path : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::string OwnProgramPath()
{
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return rtl::WideToUtf8(path);
}

std::string ProductKeyPath(const std::string& productName) { return std::string(kUninstallRoot) + "\\" + productName; }

std::vector<std::string> InstalledProducts()
{
    vcl::TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kUninstallRoot))
        return {};
    return reg.GetKeyNames();
}

std::optional<RecordedKey> ReadProductKey(const std::string& productName)
{
    vcl::TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    const std::string path = ProductKeyPath(productName);
    if (!reg.OpenKeyReadOnly(path))
        return std::nullopt;
    RecordedKey key;
    key.UninstallString = ReadText(reg, "UninstallString");
    const std::vector<std::string> subkeyNames = reg.GetKeyNames();
    for (const auto& subkeyName : subkeyNames) {
        RecordedSubkey subkey{subkeyName, {}};
        if (reg.OpenKeyReadOnly(path + "\\" + subkeyName))
            for (const auto& valueName : reg.GetValueNames())
                subkey.Values.emplace_back(valueName, ReadText(reg, valueName));
        key.Subkeys.push_back(std::move(subkey));
    }
    return key;
}

MachineFacts GatherFacts(const std::string& productName, const RecordedKey& key, const vcl::TDesktopAccount& desktop)
{
    MachineFacts facts;
    facts.OwnPath = OwnProgramPath();
    facts.SystemDir = kit::GetSystemDir();

    vcl::TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    for (const auto& product : InstalledProducts()) {
        if (rtl::SameText(product, productName))
            continue;
        if (reg.OpenKeyReadOnly(ProductKeyPath(product)))
            facts.OtherUninstallStrings.push_back(ReadText(reg, "UninstallString"));
    }
    if (reg.OpenKeyReadOnly(kSharedDllsKey))
        for (const auto& name : reg.GetValueNames())
            if (reg.GetDataType(name) == vcl::rdInteger)
                facts.SharedCounters.push_back({name, reg.ReadInteger(name)});
    reg.CloseKey();

    std::vector<std::string> paths = PathsNamedBy(key);
    paths.push_back(facts.OwnPath);
    for (const auto& other : facts.OtherUninstallStrings)
        paths.push_back(UninstallerPathOf(other));
    for (const auto& path : paths)
        if (!path.empty())
            facts.ShortPaths.emplace(path, ShortPathOrSame(path));

    facts.WinIniSaver = vcl::ReadIniEntry("", "boot", kSaverValue, "");
    facts.SystemIniSaver = vcl::ReadIniEntry("system.ini", "boot", kSaverValue, "");
    if (const auto settings = vcl::DesktopSettingsOf(desktop)) {
        vcl::TRegistry user(KEY_READ);
        user.SetRootKey(settings->Root);
        if (user.OpenKeyReadOnly(settings->Path))
            facts.DesktopSaver = ReadText(user, kSaverValue);
    }


    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU,
                      CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTUP, CSIDL_COMMON_STARTUP, CSIDL_PERSONAL,
                      CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON}) {
        std::string folder = ShellFolder(csidl);
        if (!folder.empty())
            facts.ProtectedFolders.push_back(std::move(folder));
    }
    return facts;
}

}  // namespace uninstaller
