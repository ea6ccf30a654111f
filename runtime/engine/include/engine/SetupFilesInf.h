// What the setup engine reads from files.inf and the names it derives from it.
//
//   TFilesInfLine        one line split into its folder part and file-name part
//   TFilesInf            the three lines: screensaver, media file, uninstaller
//   ParseFilesInf        the file's text checked and split (error text on refusal)
//   IsInstallableName    whether a file-name part may become a destination name
//   MakeShortSaverName   the computed 8.3 stem of a screensaver name
//   SaverNameOf, ComputedSaverAlias, DisplayPageParameters
//
// Portable: no <windows.h>.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

inline constexpr std::string_view FilesInfFileName = "files.inf";
inline constexpr std::string_view FilesInfMissingMessage = "files.inf file not found";
inline constexpr std::string_view NoFilesMessage = "There is no files to install";
// The alias names a file in SYSTEM.INI and on the Display page: 8.3 at most.
inline constexpr std::size_t SaverAliasLimit = 12;
// The parameter text of the Display page's call, alias included.
inline constexpr std::size_t DisplayParametersLimit = 40;

struct TFilesInfLine {
    std::string Folder;    // up to and including the last backslash
    std::string FileName;  // behind the last backslash
    bool operator==(const TFilesInfLine&) const = default;
};

struct TFilesInf {
    TFilesInfLine Saver;        // line 1: "<name>.scr"
    TFilesInfLine Media;        // line 2: the media file
    TFilesInfLine Uninstaller;  // line 3: uninstall.exe
};

// The folder part (with its backslash) and the file-name part of a line. Only
// the backslash separates: "/" and ":" stay in the name, where
// IsInstallableName refuses them.
TFilesInfLine SplitFilesInfLine(std::string_view Line);

// A file-name part that stays inside the folder it is installed to and is
// fit for a registry key name and INI text: valid UTF-8, not empty, not "."
// or "..", no "/", ":" or control characters (C0 or C1).
bool IsInstallableName(std::string_view FileName);

// The name a file is installed under: its file-name part without the blanks
// at its start and end. WIN.INI drops a value's outer blanks and command
// lines split at blanks, so a file whose name began with one could be named
// by neither; setups that older makers built from such a title carry them.
std::string InstalledFileName(std::string_view FileName);

// The text of a refused line's name, in the engine's words.
std::string RefusedNameMessage(std::string_view FileName);

// Text is the file's content decoded from Windows-1252, the code page it is
// written in. Lines are ended by CR LF, LF or CR; a final line break adds no
// empty line. Fewer than three lines give NoFilesMessage; a name whose
// InstalledFileName IsInstallableName refuses gives RefusedNameMessage. Lines
// after the third are not read.
std::variant<TFilesInf, std::string> ParseFilesInf(std::string_view Text);

// The screensaver's name: the file name less its last four characters (".scr").
std::string SaverNameOf(std::string_view SaverFileName);

// The characters of Name with a code above 32, in order; once six have been
// taken, "~1" follows and the rest is ignored. Fewer than six: those alone.
std::string MakeShortSaverName(std::string_view Name);

// MakeShortSaverName(Name) without trailing blanks, ".scr" added, cut to
// SaverAliasLimit characters (whole characters, not bytes). The uninstaller
// finds SYSTEM.INI's entry by this same rule.
std::string ComputedSaverAlias(std::string_view Name);

// "desk.cpl,InstallScreenSaver " and Alias, cut to DisplayParametersLimit
// characters.
std::string DisplayPageParameters(std::string_view Alias);

}  // namespace engine
