/*
 * Plans how an install brings a product's earlier uninstall lists up to date. EarlierEntries
 * merges the listed entries by kind and path as SameText compares them, counting repeats in Times.
 * PlanListUpdate then skips entries this run lists again, has servers, shared-counted files and
 * other uninstallers' paths listed again, and plans removal of the rest, the earlier uninstaller
 * among them. Steps come out files first, then shortcut folders, then other folders deepest first,
 * then shared-count cuts, so folders are emptied before their removal is tried.
 */
#include "kit/UninstallListUpdate.h"

#include <algorithm>

#include "rtl/StrUtils.h"

namespace kit {

namespace {

using uninstall_layout::ListKind;

std::string WithoutTrailingBackslash(std::string Path)
{
    // At least one character stays, so "\\" becomes "\" and "C:\App\\" becomes "C:\App".
    while (Path.size() > 1 && Path.back() == '\\')
        Path.pop_back();
    return Path;
}

bool AnySame(const std::vector<std::string>& Paths, const std::string& Path)
{
    return std::ranges::any_of(Paths, [&](const std::string& p) {
        return rtl::SameText(WithoutTrailingBackslash(rtl::Trim(p)), Path);
    });
}

std::string FolderOf(const std::string& Path)
{
    const std::size_t slash = Path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : Path.substr(0, slash);
}

bool IsShortcut(const std::string& Path) { return rtl::EndsText(".lnk", Path) || rtl::EndsText(".url", Path); }

// A drive root or a folder of the shell's own: never removed.
bool IsKeptFolder(const std::string& Folder, const TListUpdateFacts& Facts)
{
    return Folder.size() <= 3 || AnySame(Facts.ShellFolders, Folder);
}

}  // namespace

std::vector<TEarlierEntry> EarlierEntries(const std::vector<uninstall_layout::ListSubkey>& Subkeys)
{
    std::vector<TEarlierEntry> entries;
    for (const uninstall_layout::ListedEntry& listed : uninstall_layout::ListedEntries(Subkeys)) {
        std::string path = rtl::Trim(listed.Path);
        if (listed.Kind == ListKind::Folder)
            path = WithoutTrailingBackslash(std::move(path));
        const auto same = std::ranges::find_if(entries, [&](const TEarlierEntry& e) {
            return e.Kind == listed.Kind && rtl::SameText(e.Path, path);
        });
        if (same != entries.end())
            ++same->Times;
        else
            entries.push_back({listed.Kind, std::move(path), listed.ProgramServer, 1});
    }
    return entries;
}

std::vector<TListUpdateStep> PlanListUpdate(const std::vector<TEarlierEntry>& Earlier, const TListUpdateFacts& Facts)
{
    std::vector<TListUpdateStep> files, shortcutFolders, folders, counts;
    auto listedNow = [&](const std::string& Path) {
        return AnySame(Facts.ListedNow, Path) || rtl::SameText(rtl::Trim(Facts.UninstallerNow), Path);
    };
    auto settleFile = [&](const TEarlierEntry& Entry) {
        if (!Facts.Exists(Entry.Path))
            return;
        // Servers, shared-counted files and other uninstallers' files are listed again with their
        // Times rather than removed.
        if (Entry.Kind == ListKind::Server || Facts.SharedCounted(Entry.Path) ||
            AnySame(Facts.OtherUninstallers, Entry.Path)) {
            files.push_back({TListUpdateAction::ListAgain, Entry.Kind, Entry.Path, Entry.ProgramServer, Entry.Times});
            return;
        }
        files.push_back({TListUpdateAction::RemoveFile, ListKind::File, Entry.Path});
        const std::string folder = FolderOf(Entry.Path);
        // Each shortcut's folder is queued once for removal when empty, unless it is a root or a
        // shell folder.
        if (IsShortcut(Entry.Path) && !IsKeptFolder(folder, Facts) &&
            std::ranges::none_of(shortcutFolders, [&](const TListUpdateStep& s) { return rtl::SameText(s.Path, folder); }))
            shortcutFolders.push_back({TListUpdateAction::RemoveEmptyFolder, ListKind::Folder, folder});
    };

    for (const TEarlierEntry& entry : Earlier) {
        if (!uninstall_layout::IsFullPath(entry.Path))
            continue;
        if (listedNow(entry.Path)) {
            // One count of this product's stays for the one listing of this run.
            if (entry.Kind != ListKind::Folder && entry.Times > 1 && Facts.SharedCounted(entry.Path))
                counts.push_back({TListUpdateAction::LowerSharedCount, entry.Kind, entry.Path, false, entry.Times - 1});
            continue;
        }
        if (entry.Kind != ListKind::Folder) {
            settleFile(entry);
            continue;
        }
        if (!IsKeptFolder(entry.Path, Facts) && Facts.Exists(entry.Path))
            folders.push_back({TListUpdateAction::RemoveEmptyFolder, ListKind::Folder, entry.Path, false, 1, true});
    }
    const std::string uninstaller = rtl::Trim(Facts.UninstallerBefore);
    // The earlier uninstaller is removed only when it is a full path, is neither this run's nor
    // another product's, and still exists.
    if (uninstall_layout::IsFullPath(uninstaller) && !listedNow(uninstaller) && !AnySame(Facts.OtherUninstallers, uninstaller) &&
        Facts.Exists(uninstaller))
        files.push_back({TListUpdateAction::RemoveFile, ListKind::File, uninstaller});

    // A folder before the folder that holds it.
    std::ranges::stable_sort(folders, [](const auto& a, const auto& b) { return a.Path.size() > b.Path.size(); });
    std::vector<TListUpdateStep> steps = std::move(files);
    for (auto* part : {&shortcutFolders, &folders, &counts})
        steps.insert(steps.end(), part->begin(), part->end());
    return steps;
}

}  // namespace kit
