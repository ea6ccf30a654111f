// File name and file system routines on UTF-8 paths (Windows names: '\'
// separates folders, '/' is accepted too, "C:" is a drive).
//   ExtractFilePath, ExtractFileDir, ExtractFileName, ExtractFileExt, ChangeFileExt,
//   IncludeTrailingPathDelimiter, ExcludeTrailingPathDelimiter
//   FileExists, DirectoryExists, ForceDirectories, MissingFolders, DeleteFile, RenameFile, FileSize,
//   MoveFileReplacing, FileModifiedTime, SetFileModifiedTime, TemporaryNameBeside
//   SystemErrorText
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// "C:\dir\name.ext": path "C:\dir\", dir "C:\dir", name "name.ext", ext ".ext".
std::string ExtractFilePath(std::string_view fileName);
std::string ExtractFileDir(std::string_view fileName);
std::string ExtractFileName(std::string_view fileName);
std::string ExtractFileExt(std::string_view fileName);
// Replaces (or adds, or with "" removes) the extension of the name part.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);

bool FileExists(std::string_view fileName);  // a file, not a folder
bool DirectoryExists(std::string_view dirName);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(std::string_view dirName);
// The folders ForceDirectories would make for dirName: dirName itself and
// each of its parents that does not exist, from dirName up.
std::vector<std::string> MissingFolders(std::string_view dirName);
// <windows.h> defines DeleteFile as a macro (DeleteFileW or DeleteFileA);
// whichever name the macro gives at the call site, this function is meant.
#pragma push_macro("DeleteFile")
#undef DeleteFile
bool DeleteFile(std::string_view fileName);
inline bool DeleteFileW(std::string_view fileName) { return DeleteFile(fileName); }
inline bool DeleteFileA(std::string_view fileName) { return DeleteFile(fileName); }
#pragma pop_macro("DeleteFile")
bool RenameFile(std::string_view oldName, std::string_view newName);
// Size in bytes, or -1 when the file does not exist.
std::int64_t FileSize(std::string_view fileName);
// Renames a file, replacing a file of the new name in one step. On failure
// returns false and, when `reason` is given, puts the system's reason there.
bool MoveFileReplacing(std::string_view oldName, std::string_view newName, std::string* reason = nullptr);
// A name in the file's own folder, "~<name>.<number>.tmp", that no file or
// folder has yet: where a new copy is written before it replaces the file.
std::string TemporaryNameBeside(std::string_view fileName);
// The system's own text for one of its error codes (Windows: GetLastError's
// codes, as Windows words them; elsewhere errno's), without a final line break.
std::string SystemErrorText(std::uint32_t code);
// The file's last-write time in seconds since 1970 (UTC), to the second.
std::optional<std::time_t> FileModifiedTime(std::string_view fileName);
bool SetFileModifiedTime(std::string_view fileName, std::time_t time);

}  // namespace rtl
