/*
 * Checks and shapes folder paths as text. It finds the nearest existing folder through a caller's
 * existence test, shapes a path for selection, and tells absolute paths and plain folder names
 * from others. Only spaces and tabs count as blank, and an empty string is blank.
 */
#include <wizard/FolderPaths.h>

#include <algorithm>

namespace wizard {

namespace {

bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Cuts only at backslashes: for C:\a\b it tests C:\a\b, then C:\a, then C:. A candidate that is
// not a folder and has no backslash left yields "".
std::string NearestExistingFolder(std::string_view Path, const TFolderExists& folderExists)
{
    if (IsBlank(Path))
        return {};
    std::string_view candidate = Path;
    while (!candidate.empty()) {
        if (folderExists(candidate))
            return std::string(candidate);
        const auto cut = candidate.rfind('\\');
        if (cut == std::string_view::npos)
            return {};
        candidate = candidate.substr(0, cut);
    }
    return {};
}

std::string SelectionPath(std::string_view folder)
{
    std::string path(folder);
    if (path.size() > 3) {
        if (path.back() == '\\')
            path.pop_back();
    } else if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    return path;
}

bool IsAbsoluteFolderPath(std::string_view path)
{
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]))
        return true;
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\')
        return false;
    // "\\server\share": a server name, a separator, a share name.
    std::string_view rest = path.substr(2);
    const auto separator = rest.find_first_of("\\/");
    if (separator == 0 || separator == std::string_view::npos)
        return false;
    std::string_view share = rest.substr(separator + 1);
    const auto shareEnd = share.find_first_of("\\/");
    share = share.substr(0, shareEnd);
    return !share.empty() && !IsBlank(share);
}

bool IsPlainFolderName(std::string_view name)
{
    if (IsBlank(name) || name == ".")
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || std::string_view("\\/:<>\"|?*").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

}  // namespace wizard
