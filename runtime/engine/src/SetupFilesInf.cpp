/*
 * Turns files.inf's text into the three files to install. The text is cut into lines, and the
 * first three name the saver, its media file and the uninstaller. Each line is split at its last
 * backslash into folder and name, and each name is checked after trimming outer blanks. The file
 * also derives the saver's name, a short alias and the rundll32 arguments for the Display page.
 */
#include "engine/SetupFilesInf.h"

#include <vector>

#include <rtl/CodePage.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>

namespace engine {

namespace {

// Breaks at \r, \n or \r\n. Empty lines inside are kept, a final break adds no empty line, and
// empty text gives none: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view Text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < Text.size()) {
        std::size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(Text.substr(start));
            break;
        }
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
        if (Text[end] == '\r' && start < Text.size() && Text[start] == '\n')
            ++start;
    }
    return lines;
}

// C0 and C1 control characters: the bytes Windows-1252 leaves undefined read
// as C1 controls, so a name holding them was never written by the maker.
bool IsControlCharacter(std::string_view Text, std::size_t At)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(Text[k]); };
    if (byte(At) < 32 || byte(At) == 127)
        return true;
    // Also the two-byte UTF-8 form of U+0080 to U+009F, whose lead byte is 0xC2.
    return byte(At) == 0xC2 && At + 1 < Text.size() && byte(At + 1) >= 0x80 && byte(At + 1) <= 0x9F;
}

}  // namespace

TFilesInfLine SplitFilesInfLine(std::string_view Line)
{
    const std::size_t slash = Line.rfind('\\');
    if (slash == std::string_view::npos)
        return {std::string(), std::string(Line)};
    return {std::string(Line.substr(0, slash + 1)), std::string(Line.substr(slash + 1))};
}

bool IsInstallableName(std::string_view FileName)
{
    if (FileName.empty() || FileName == "." || FileName == "..")
        return false;
    // Sanitizing changes any text that is not valid UTF-8, so any change refuses the name.
    if (rtl::SanitizeUtf8(FileName) != FileName)
        return false;
    for (std::size_t i = 0; i < FileName.size(); ++i)
        if (FileName[i] == '/' || FileName[i] == ':' || IsControlCharacter(FileName, i))
            return false;
    return true;
}

std::string InstalledFileName(std::string_view FileName)
{
    while (!FileName.empty() && FileName.front() == ' ')
        FileName.remove_prefix(1);
    while (!FileName.empty() && FileName.back() == ' ')
        FileName.remove_suffix(1);
    return std::string(FileName);
}

std::string RefusedNameMessage(std::string_view FileName)
{
    const std::string text = rtl::SanitizeUtf8(FileName);
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsControlCharacter(text, i)) {
            shown += '?';
            // A C1 control is two bytes; skipping the second shows it as a single '?'.
            if (static_cast<unsigned char>(text[i]) == 0xC2)
                ++i;
        } else {
            shown += text[i];
        }
    }
    return "files.inf names a file that cannot be installed: \"" + shown + "\"";
}

std::variant<TFilesInf, std::string> ParseFilesInf(std::string_view Text)
{
    const std::vector<std::string_view> lines = SplitLines(Text);
    // Lines after the third are ignored.
    if (lines.size() < 3)
        return std::string(NoFilesMessage);
    TFilesInf parsed{SplitFilesInfLine(lines[0]), SplitFilesInfLine(lines[1]), SplitFilesInfLine(lines[2])};
    for (const TFilesInfLine* line : {&parsed.Saver, &parsed.Media, &parsed.Uninstaller})
        if (!IsInstallableName(InstalledFileName(line->FileName)))
            return RefusedNameMessage(line->FileName);
    return parsed;
}

std::string SaverNameOf(std::string_view SaverFileName)
{
    // Drops the last four bytes: "Aurora.scr" gives "Aurora", and four bytes or fewer give an
    // empty name.
    return std::string(SaverFileName.substr(0, SaverFileName.size() > 4 ? SaverFileName.size() - 4 : 0));
}

std::string MakeShortSaverName(std::string_view Name)
{
    // Names are UTF-8: a character is its lead byte with the continuation
    // bytes behind it, and only whole characters are counted and taken.
    auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::string result;
    int taken = 0;
    for (std::size_t i = 0; i < Name.size(); ++i) {
        const char c = Name[i];
        // Spaces, controls and stray continuation bytes are skipped. "Night Sky Deluxe" yields N,
        // i, g, h, t, S and returns "NightS~1"; a name with fewer than six such characters comes
        // back whole, without "~1".
        if (static_cast<unsigned char>(c) <= 32 || continues(c))
            continue;
        result += c;
        while (i + 1 < Name.size() && continues(Name[i + 1]))
            result += Name[++i];
        if (++taken == 6)
            return result + "~1";
    }
    return result;
}

std::string ComputedSaverAlias(std::string_view Name)
{
    // "Night Sky Deluxe" gives "NightS~1.scr", which Utf8Left then cuts to SaverAliasLimit.
    return rtl::Utf8Left(rtl::TrimRight(MakeShortSaverName(Name)) + ".scr", SaverAliasLimit);
}

std::string DisplayPageParameters(std::string_view Alias)
{
    return rtl::Utf8Left("desk.cpl,InstallScreenSaver " + std::string(Alias), DisplayParametersLimit);
}

}  // namespace engine
