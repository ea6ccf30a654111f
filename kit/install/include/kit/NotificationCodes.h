// The codes by which install objects tell each other what happens.
//
//   nm…   broadcast by an object to its dialog children (-999 to -973; -985 unused)
//   ic…   reported by a child to its container (1001 to 1016)
//   NotificationCodeName   the name of a code, for logs and test failures
//
// The parameter each code carries is listed beside it; the parameter objects
// are in NotificationParameters.h.
#pragma once

#include <cstdint>

namespace kit {

using TNotificationCode = std::int32_t;

// --- object to dialogs ---------------------------------------------------------
inline constexpr TNotificationCode nmProcessStart = -999;           // none
inline constexpr TNotificationCode nmFileStatus = -998;             // TFileStatusParameter
inline constexpr TNotificationCode nmReplacing = -997;              // the install file
inline constexpr TNotificationCode nmOperationDone = -996;          // none
inline constexpr TNotificationCode nmGoodInstall = -995;            // none
inline constexpr TNotificationCode nmBadInstall = -994;             // none
inline constexpr TNotificationCode nmChangeDisk = -993;             // [install file, TDiskParameter]
inline constexpr TNotificationCode nmInstallObjects = -992;         // none
inline constexpr TNotificationCode nmLinkGroup = -991;              // none
inline constexpr TNotificationCode nmBeforeProcess = -990;          // none
inline constexpr TNotificationCode nmAfterProcess = -989;           // none
inline constexpr TNotificationCode nmDownloadStatus = -988;         // TDownloadStatusParameter
inline constexpr TNotificationCode nmReboot = -987;                 // none
inline constexpr TNotificationCode nmAfterInitialized = -986;       // none
inline constexpr TNotificationCode nmBeforeReadArchiveInfo = -984;  // none
inline constexpr TNotificationCode nmAfterReadArchiveInfo = -983;   // none
inline constexpr TNotificationCode nmWelcome = -982;                // none
inline constexpr TNotificationCode nmRunStep981 = -981;             // none
inline constexpr TNotificationCode nmBeforeInstall = -980;          // none
inline constexpr TNotificationCode nmAfterGoodInstall = -979;       // none
inline constexpr TNotificationCode nmAfterBadInstall = -978;        // none
inline constexpr TNotificationCode nmRunStep977 = -977;             // none
inline constexpr TNotificationCode nmRunStep976 = -976;             // none
inline constexpr TNotificationCode nmRunStep975 = -975;             // none
inline constexpr TNotificationCode nmPushStatus = -974;             // TMessageParameter
inline constexpr TNotificationCode nmPopStatus = -973;              // none

// --- child to container --------------------------------------------------------
inline constexpr TNotificationCode icAfterInstall = 1001;          // the install file
inline constexpr TNotificationCode icBeforeInstall = 1002;         // the install file
inline constexpr TNotificationCode icReplacing = 1003;             // the install file
inline constexpr TNotificationCode icBeforeCompress = 1004;        // the install file
inline constexpr TNotificationCode icAfterCompress = 1005;         // the install file
inline constexpr TNotificationCode icBeforeCopy = 1006;            // the install file
inline constexpr TNotificationCode icAfterCopy = 1007;             // the install file
inline constexpr TNotificationCode icInstallStatus = 1008;         // [install file, TFileStatusParameter]
inline constexpr TNotificationCode icCompressStatus = 1009;        // [install file, TFileStatusParameter]
inline constexpr TNotificationCode icCopyStatus = 1010;            // [install file, TFileStatusParameter]
inline constexpr TNotificationCode icChangeDisk = 1011;            // [install file, TDiskParameter]
inline constexpr TNotificationCode icBeforeInstallObjects = 1012;  // the sending container
inline constexpr TNotificationCode icAfterInstallObjects = 1013;   // the sending container
inline constexpr TNotificationCode icDownloadStatus = 1014;        // TDownloadStatusParameter
inline constexpr TNotificationCode icInstallAborted = 1015;        // the install file
inline constexpr TNotificationCode icInstallSkipped = 1016;        // the install file

// The constant's name ("nmWelcome"), or nullptr for a value that is no code.
const char* NotificationCodeName(TNotificationCode Code);

}  // namespace kit
