// The names Windows keeps for devices, in every folder.
//
//   IsDeviceName   CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9, LPT0-LPT9
//                  and COM¹ COM² COM³ LPT¹ LPT² LPT³, with or without an extension
//
// Portable: the name is UTF-8 text and only its ASCII letters are folded.
#pragma once

#include <string_view>

namespace kit {

// True when a file or folder of this name would open a device instead: the
// part before the first dot, without the blanks that end it, is a device name
// (in any case). "nul.txt", "Com1.log" and "aux .txt" are devices; "COM10"
// and "CONSOLE" are not.
bool IsDeviceName(std::string_view name);

}  // namespace kit
