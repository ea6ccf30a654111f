// SaverNames.h - what Create derives from the project before it writes
// anything, and what it checks afterwards.
//   TrimSaverTitle, FullSaverTitle   the title the build stores, the screensaver's name
//   kMaxSaverTitleLength, SaverTitleProblem   the longest title a setup can carry whole
//   ResultFileOf, ResultFolderOf     the file written for a chosen result path, the folder Explorer opens
//   QuotedArgument                   one command-line argument in double quotes
//   IsInFolderTree                   whether a path lies in a folder or below it
//   UserBuildFolder, FreshBuildFolder    where a user's Create builds, below the shared build folder
//   BuildOutputNames, FilesCreateWrote   which files of the build folder a Create may delete
//   HasSelfExtractTrailer            whether a file's last bytes open with the trailer's signature
//
// No Windows here: the rules are shared by the main window and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace maker {

// The title without the blanks and control characters (codes up to 32) at
// its start and end. The build stores this text in the setup, and every
// name of the screensaver comes from it: a file name that begins with a
// blank does not survive the INI files and command lines that name it.
std::string TrimSaverTitle(std::string_view title);

// TrimSaverTitle(title) + " Screen Saver": the name of the screensaver and of
// its media file.
std::string FullSaverTitle(std::string_view title);

// The setup's trailer holds 80 characters of name: the trimmed title and
// " Screen Saver" fit whole up to this length. A longer name would be cut in
// the setup, which would then look for files it does not carry.
inline constexpr std::size_t kMaxSaverTitleLength = 67;

// Nothing when the trimmed title can name a screensaver setup; otherwise the
// message to show: the title holds characters the ANSI code page cannot
// store, or a ";" (the setup's build reads a file's name only up to a ";"),
// or it is longer than kMaxSaverTitleLength characters of that page.
std::optional<std::string> SaverTitleProblem(std::string_view title);

// The file Create writes for the chosen result path: its folder part followed
// by its file-name part with every blank and control character removed.
std::string ResultFileOf(std::string_view chosenPath);

// The folder part of the chosen result path, without a trailing separator
// unless it is a drive root ("C:\").
std::string ResultFolderOf(std::string_view chosenPath);

// The text in double quotes, so that blanks and commas stay inside one
// argument (a path holds no double quote).
std::string QuotedArgument(std::string_view text);

// True when `path` is `folder` itself or lies inside it or below it. Both
// are compared as written, without regard to case, with '/' read as '\',
// doubled separators read as one and "." and ".." parts resolved.
bool IsInFolderTree(std::string_view path, std::string_view folder);

// The folder below the shared build folder (kWorkFolder) in which the user
// whose security identifier reads `userSid` ("S-1-5-...") builds: that
// text, with a trailing backslash.
std::string UserBuildFolder(std::string_view userSid);
// A folder for that user's Create when that one cannot serve: the
// identifier, a period and `freshPart` (a part nobody can guess), with a
// trailing backslash.
std::string FreshBuildFolder(std::string_view userSid, std::string_view freshPart);

// The files a Create writes into the build folder for the screensaver name
// s: the screensaver, the loader, the setup engine, the uninstaller, the
// media file and the archives the build makes.
std::vector<std::string> BuildOutputNames(std::string_view saverName);

// The files of the build folder that a Create wrote and removes again: those
// of BuildOutputNames found in `after`, and every file of `after` that
// `before` (the folder's files when Create started) did not hold. Names are
// compared without regard to case; they come back as `after` spells them.
// A file the user had there before Create, under another name, stays.
std::vector<std::string> FilesCreateWrote(std::string_view saverName, const std::vector<std::string>& before,
                                          const std::vector<std::string>& after);

// True when `lastBytes`, the last bytes of a file, hold at least the 136 of a
// self-extracting setup's trailer and those open with the length 14 and
// "SELFEXTRACTING". Fewer bytes count as no trailer.
bool HasSelfExtractTrailer(std::span<const std::uint8_t> lastBytes);

}  // namespace maker
