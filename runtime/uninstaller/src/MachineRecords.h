// What the uninstaller reads from the machine: the products under the
// system's Uninstall key, one product's recorded key, and the facts its
// removal plan needs (SharedDLLs counters, short names, the screensaver
// settings, the shell's own folders).
#pragma once

#include "uninstaller/RemovalPlan.h"

#include <vcl/DesktopAccount.h>

#include <optional>
#include <string>
#include <vector>

namespace uninstaller {

// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* kSharedDllsKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// A value of the desktop's account's "Control Panel\Desktop" (vcl::DesktopSettingsOf).
inline constexpr const char* kSaverValue = "SCRNSAVE.EXE";

std::string ProductKeyPath(const std::string& productName);

// The folder's files.inf when its text reads as the list of files a
// screensaver setup's loader writes (Windows-1252 text); else empty.
std::string SetupListIn(const std::string& SystemDir);
// This program's file.
std::string OwnProgramPath();

// The names of the keys under Uninstall.
std::vector<std::string> InstalledProducts();

// The product's key, or nothing when there is no key of that name.
std::optional<RecordedKey> ReadProductKey(const std::string& productName);

// The screensaver settings are the desktop's account's: the user who started
// the uninstaller, also when an administrator's password elevated it.
MachineFacts GatherFacts(const std::string& productName, const RecordedKey& key, const vcl::TDesktopAccount& desktop);

}  // namespace uninstaller
