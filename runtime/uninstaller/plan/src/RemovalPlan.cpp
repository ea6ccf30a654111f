#include "uninstaller/RemovalPlan.h"

#include <engine/SetupFilesInf.h>
#include <kit/UninstallLayout.h>
#include <rtl/StrUtils.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace uninstaller {

namespace {

namespace layout = kit::uninstall_layout;

std::string WithoutTrailingBackslash(std::string_view path)
{
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return std::string(path);
}

std::string FolderOf(std::string_view path)
{
    auto slash = path.find_last_of('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path)
{
    auto slash = path.find_last_of('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

struct ListedFile {
    std::string Path;
    bool Server = false;         // listed under "ActiveX"
    bool ProgramServer = false;  // an .EXE server
    int Times = 0;               // how often the installations listed it
};

class Planner {
public:
    Planner(const RecordedKey& key, const MachineFacts& facts) : key_(key), facts_(facts)
    {
        for (const auto& text : facts.OtherUninstallStrings) {
            std::string path = UninstallerPathOf(text);
            if (!path.empty())
                otherUninstallers_.push_back(std::move(path));
        }
    }

    std::vector<Action> Plan()
    {
        CollectListedFiles();
        for (const auto& file : listed_)
            PlanFile(file);
        PlanOwnUninstaller();
        PlanShortcutFolders();
        PlanListedFolders();
        PlanSaverSettings();
        actions_.push_back({ActionKind::DeleteUninstallKey, {}, 0});
        return std::move(actions_);
    }

private:
    std::string ShortOf(const std::string& path) const
    {
        auto found = facts_.ShortPaths.find(path);
        return found == facts_.ShortPaths.end() ? path : found->second;
    }

    bool SamePath(const std::string& a, const std::string& b) const
    {
        return rtl::SameText(a, b) || rtl::SameText(ShortOf(a), ShortOf(b));
    }

    bool NamedByOtherProduct(const std::string& path) const
    {
        return std::any_of(otherUninstallers_.begin(), otherUninstallers_.end(),
                           [&](const std::string& other) { return SamePath(path, other); });
    }

    void AddListed(std::string path, bool server, bool programServer)
    {
        path = rtl::Trim(path);
        if (!layout::IsFullPath(path))
            return;  // a relative path would name whatever lies in the current folder
        for (auto& file : listed_) {
            if (SamePath(file.Path, path)) {
                ++file.Times;
                return;
            }
        }
        listed_.push_back({std::move(path), server, programServer, 1});
    }

    void CollectListedFiles()
    {
        for (auto& entry : layout::ListedEntries(key_.Subkeys)) {
            if (entry.Kind == layout::ListKind::Folder)
                listedFolders_.push_back(WithoutTrailingBackslash(rtl::Trim(entry.Path)));
            else
                AddListed(std::move(entry.Path), entry.Kind == layout::ListKind::Server, entry.ProgramServer);
        }
    }

    // The SharedDLLs value that counts `path`: the short name first, as the
    // installer looks it up.
    const SharedCounter* CounterOf(const std::string& path) const
    {
        const std::string shortPath = ShortOf(path);
        for (const auto& counter : facts_.SharedCounters)
            if (rtl::SameText(counter.Name, shortPath))
                return &counter;
        for (const auto& counter : facts_.SharedCounters)
            if (rtl::SameText(counter.Name, path))
                return &counter;
        return nullptr;
    }

    void PlanFile(const ListedFile& file)
    {
        if (NamedByOtherProduct(file.Path) || SamePath(file.Path, facts_.OwnPath))
            return;  // the uninstaller itself is handled after all other files
        if (const SharedCounter* counter = CounterOf(file.Path)) {
            const int left = counter->Count - file.Times;
            if (left > 0) {
                actions_.push_back({ActionKind::WriteSharedCounter, counter->Name, left});
                return;
            }
            actions_.push_back({ActionKind::DeleteSharedCounter, counter->Name, 0});
        }
        if (file.Server)
            actions_.push_back(
                {file.ProgramServer ? ActionKind::UnregisterProgram : ActionKind::UnregisterLibrary, file.Path, 0});
        Delete(file.Path);
    }

    void Delete(const std::string& path)
    {
        actions_.push_back({ActionKind::RemoveFile, path, 0});
        removed_.push_back(path);
    }

    void PlanOwnUninstaller()
    {
        const std::string named = UninstallerPathOf(key_.UninstallString);
        if (named.empty() || NamedByOtherProduct(named))
            return;
        if (!facts_.OwnPath.empty() && SamePath(named, facts_.OwnPath)) {
            actions_.push_back({ActionKind::DeleteOwnFileAfterExit, facts_.OwnPath, 0});
            removed_.push_back(facts_.OwnPath);
        }
    }

    bool IsProtectedFolder(const std::string& folder) const
    {
        const std::string bare = WithoutTrailingBackslash(folder);
        if (bare.empty() || bare.back() == ':')
            return true;
        return std::any_of(facts_.ProtectedFolders.begin(), facts_.ProtectedFolders.end(),
                           [&](const std::string& p) { return SamePath(WithoutTrailingBackslash(p), bare); });
    }

    void PlanShortcutFolders()
    {
        std::vector<std::string> folders;
        for (const auto& path : removed_) {
            if (!rtl::EndsText(".lnk", path) && !rtl::EndsText(".url", path))
                continue;
            std::string folder = FolderOf(path);
            if (IsProtectedFolder(folder))
                continue;
            if (std::none_of(folders.begin(), folders.end(), [&](auto& f) { return rtl::SameText(f, folder); }))
                folders.push_back(std::move(folder));
        }
        for (auto& folder : folders)
            actions_.push_back({ActionKind::RemoveEmptyFolder, std::move(folder), 0});
    }

    // The folders the installation listed, each once, a folder before the
    // one that holds it (a longer path first); only full paths, and never a
    // folder of the shell's own.
    void PlanListedFolders()
    {
        std::vector<std::string> folders;
        for (const auto& folder : listedFolders_) {
            if (!layout::IsFullPath(folder) || IsProtectedFolder(folder))
                continue;
            if (std::none_of(folders.begin(), folders.end(), [&](auto& f) { return SamePath(f, folder); }))
                folders.push_back(folder);
        }
        std::stable_sort(folders.begin(), folders.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
        for (auto& folder : folders) {
            actions_.push_back({ActionKind::RemoveEmptyUserFolders, folder, 0});
            actions_.push_back({ActionKind::RemoveEmptyFolder, std::move(folder), 0});
        }
    }

    bool NamesRemovedFile(std::string_view setting, bool bareName, bool systemAlias) const
    {
        const std::string value = rtl::Trim(setting);
        if (value.empty())
            return false;
        for (const auto& path : removed_) {
            if (bareName && rtl::SameText(value, FileNameOf(path)))
                return true;
            if (!bareName && SamePath(value, path))
                return true;
            // The setup engine names a saver it put into the system folder
            // by an alias of its own making.
            if (systemAlias && rtl::EndsText(".scr", path) && rtl::SameText(FolderOf(path), facts_.SystemDir)) {
                std::string name = FileNameOf(path);
                name.resize(name.size() - 4);
                if (rtl::SameText(value, facts_.SystemDir + "\\" + engine::ComputedSaverAlias(name)))
                    return true;
            }
        }
        return false;
    }

    void PlanSaverSettings()
    {
        if (NamesRemovedFile(facts_.WinIniSaver, true, false))
            actions_.push_back({ActionKind::ClearWinIniSaver, {}, 0});
        if (NamesRemovedFile(facts_.SystemIniSaver, false, true))
            actions_.push_back({ActionKind::ClearSystemIniSaver, {}, 0});
        if (NamesRemovedFile(facts_.DesktopSaver, false, false))
            actions_.push_back({ActionKind::ClearDesktopSaver, {}, 0});
    }

    const RecordedKey& key_;
    const MachineFacts& facts_;
    std::vector<std::string> otherUninstallers_;
    std::vector<ListedFile> listed_;
    std::vector<std::string> listedFolders_;
    std::vector<std::string> removed_;
    std::vector<Action> actions_;
};

}  // namespace

bool NamesThisUninstaller(const RecordedKey& key, const MachineFacts& facts)
{
    const std::string named = UninstallerPathOf(key.UninstallString);
    auto shortOf = [&](const std::string& path) {
        auto found = facts.ShortPaths.find(path);
        return found == facts.ShortPaths.end() ? path : found->second;
    };
    return !named.empty() && !facts.OwnPath.empty() &&
           (rtl::SameText(named, facts.OwnPath) || rtl::SameText(shortOf(named), shortOf(facts.OwnPath)));
}

std::vector<Action> PlanRemoval(const RecordedKey& key, const MachineFacts& facts)
{
    return Planner(key, facts).Plan();
}

bool IsUserFolderName(std::string_view name)
{
    constexpr std::size_t kFreshDigits = 16;
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        const std::string_view fresh = name.substr(dot + 1);
        if (fresh.size() != kFreshDigits || !std::ranges::all_of(fresh, [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            }))
            return false;
        name = name.substr(0, dot);
    }
    if (name.size() < 4 || (name[0] != 'S' && name[0] != 's') || name.substr(1, 3) != "-1-")
        return false;
    // The authority, then at least one sub-authority: numbers joined by "-".
    int numbers = 0;
    std::size_t digits = 0;
    for (const char c : name.substr(4)) {
        if (c >= '0' && c <= '9') {
            ++digits;
            continue;
        }
        if (c != '-' || digits == 0)
            return false;
        ++numbers;
        digits = 0;
    }
    return digits > 0 && numbers >= 1;
}

std::string Describe(const Action& action)
{
    switch (action.Kind) {
    case ActionKind::UnregisterLibrary:
        return "unregister library " + action.Path;
    case ActionKind::UnregisterProgram:
        return "unregister program " + action.Path;
    case ActionKind::RemoveFile:
        return "delete " + action.Path;
    case ActionKind::WriteSharedCounter:
        return "shared count " + action.Path + " = " + rtl::IntToStr(action.Count);
    case ActionKind::DeleteSharedCounter:
        return "delete shared count " + action.Path;
    case ActionKind::RemoveEmptyFolder:
        return "remove folder if empty " + action.Path;
    case ActionKind::RemoveEmptyUserFolders:
        return "remove empty user folders in " + action.Path;
    case ActionKind::ClearWinIniSaver:
        return "clear WIN.INI [boot] SCRNSAVE.EXE";
    case ActionKind::ClearSystemIniSaver:
        return "clear SYSTEM.INI [boot] SCRNSAVE.EXE";
    case ActionKind::ClearDesktopSaver:
        return "clear Desktop SCRNSAVE.EXE";
    case ActionKind::DeleteOwnFileAfterExit:
        return "delete after exit " + action.Path;
    case ActionKind::DeleteUninstallKey:
        return "delete uninstall key";
    }
    return {};
}

}  // namespace uninstaller
