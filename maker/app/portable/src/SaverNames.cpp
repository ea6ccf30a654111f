// What Create derives from the project, and its checks.
#include "maker/SaverNames.h"

#include "maker/LumNames.h"

#include <rtl/AnsiText.h>
#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace maker {

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The parts of a path between separators, with "." dropped and ".." taking
// back the part before it; a leading "\\" (a network path) is a part of its own.
std::vector<std::string> PathParts(std::string_view path)
{
    std::vector<std::string> parts;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        parts.emplace_back("\\\\");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            const bool atRoot =
                parts.empty() || parts.back() == "\\\\" || (parts.size() == 1 && parts.back().ends_with(':'));
            if (!atRoot)
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string TrimSaverTitle(std::string_view title)
{
    while (!title.empty() && IsBlankOrControl(title.back()))
        title.remove_suffix(1);
    while (!title.empty() && IsBlankOrControl(title.front()))
        title.remove_prefix(1);
    return std::string(title);
}

std::string FullSaverTitle(std::string_view title) { return TrimSaverTitle(title) + " Screen Saver"; }

std::optional<std::string> SaverTitleProblem(std::string_view title)
{
    const std::string trimmed = TrimSaverTitle(title);
    if (!rtl::IsAnsiRepresentable(trimmed))
        return "The title \"" + trimmed +
               "\" holds characters that a screen saver setup cannot store. Please use letters of Western European "
               "languages only.";
    if (trimmed.find(';') != std::string::npos)
        return "The title \"" + trimmed +
               "\" holds a \";\", which a screen saver's file names cannot hold in its setup. Please use another "
               "character, such as \",\" or \"-\".";
    if (rtl::Utf8ToAnsi(trimmed).size() > kMaxSaverTitleLength)
        return "The title \"" + trimmed + "\" is too long. A screen saver title may have at most " +
               std::to_string(kMaxSaverTitleLength) + " characters.";
    return std::nullopt;
}

std::string ResultFileOf(std::string_view chosenPath)
{
    return rtl::ExtractFilePath(chosenPath) + StripBlanks(rtl::ExtractFileName(chosenPath));
}

std::string ResultFolderOf(std::string_view chosenPath) { return rtl::ExtractFileDir(chosenPath); }

std::string QuotedArgument(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsInFolderTree(std::string_view path, std::string_view folder)
{
    const std::vector<std::string> inner = PathParts(path);
    const std::vector<std::string> outer = PathParts(folder);
    if (outer.empty() || inner.size() < outer.size())
        return false;
    return std::equal(outer.begin(), outer.end(), inner.begin(),
                      [](const std::string& a, const std::string& b) { return rtl::SameText(a, b); });
}

std::string UserBuildFolder(std::string_view userSid)
{
    return std::string(kWorkFolder) + std::string(userSid) + "\\";
}

std::string FreshBuildFolder(std::string_view userSid, std::string_view freshPart)
{
    return std::string(kWorkFolder) + std::string(userSid) + "." + std::string(freshPart) + "\\";
}

std::vector<std::string> BuildOutputNames(std::string_view saverName)
{
    const std::string s(saverName);
    return {s + ".scr", "Setup.exe", "Instavo.exe", "UnInstall.exe", s + ".smf", "setup.1", "files.1", "filelist.lst"};
}

std::vector<std::string> FilesCreateWrote(std::string_view saverName, const std::vector<std::string>& before,
                                          const std::vector<std::string>& after)
{
    const std::vector<std::string> outputs = BuildOutputNames(saverName);
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::ranges::any_of(names, [&](const std::string& n) { return rtl::SameText(n, name); });
    };
    std::vector<std::string> wrote;
    for (const std::string& name : after)
        if (listed(outputs, name) || !listed(before, name))
            wrote.push_back(name);
    return wrote;
}

bool HasSelfExtractTrailer(std::span<const std::uint8_t> lastBytes)
{
    constexpr std::size_t kTrailerSize = 136;
    constexpr std::string_view kSignature = "SELFEXTRACTING";
    if (lastBytes.size() < kTrailerSize)
        return false;
    const std::span<const std::uint8_t> block = lastBytes.last(kTrailerSize);
    return block[0] == kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), block.begin() + 1,
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace maker
