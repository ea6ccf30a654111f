// routines_ExpandPaths: the user's shell folders, those of all users, the
// machine's Program Files and Common Files folders, and the %-meta expansion
// of paths. Every folder comes without a trailing backslash.
//
//   GetStartMenuDir, GetProgramsDir, GetDesktopDir, GetStartupDir
//   GetCommonStartMenuDir, GetCommonProgramsDir, GetCommonDesktopDir,
//   GetCommonStartupDir
//   GetProgramFilesDir, GetCommonFilesDir
//   ExpandMetaPath
#pragma once

#include <string>
#include <string_view>

#include "kit/MetaPath.h"

namespace kit {

// Where the folders are read: Shell Folders under HKEY_CURRENT_USER, the
// Program Files values under HKEY_LOCAL_MACHINE.
inline constexpr const char* ShellFoldersKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* CurrentVersionKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Shell Folders "Start Menu", else the Windows folder + "\Startmen".
std::string GetStartMenuDir();
// Shell Folders "Programs", else GetStartMenuDir() + "\Programs".
std::string GetProgramsDir();
// Shell Folders "Desktop", else the Windows folder + "\Desktop".
std::string GetDesktopDir();
// Shell Folders "Startup", else the Windows folder + "\Startup".
std::string GetStartupDir();
// The folders every user of the machine shares, as the shell names them
// (for 32-bit and 64-bit programs alike). A machine that has none (the
// Windows 95 family without user profiles) has one set of folders for all
// its users: the user's folder above is the answer there.
std::string GetCommonStartMenuDir();
std::string GetCommonProgramsDir();
std::string GetCommonDesktopDir();
std::string GetCommonStartupDir();
// "ProgramFilesDir", else the current directory's drive + "\Program Files".
std::string GetProgramFilesDir();
// "CommonFilesDir", else the current directory's drive + "\Program Files\Common Files".
std::string GetCommonFilesDir();

// Text with its meta variables expanded (see ExpandMetaPathWith): %b %d %f %m
// %p %s %w are the folders above and the system and Windows folders, %a and
// %c the destinations of Object and its container, %i the install driver's.
std::string ExpandMetaPath(std::string_view Text, const TMetaPathObject* Object);

}  // namespace kit
