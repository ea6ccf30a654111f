// Internal: conversions for code pages that have no table of our own, through
// the operating system's tables (Win32 on Windows, iconv elsewhere).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtl::detail {

// Bytes of `codePage` as UTF-8, undecodable sequences as U+FFFD; nothing when
// the system has no such code page.
std::optional<std::string> SystemCodePageToUtf8(unsigned codePage, std::string_view bytes);

// UTF-8 (valid) as bytes of `codePage`; nothing when a character has no
// exact byte form or the system has no such code page.
std::optional<std::string> SystemUtf8ToCodePage(unsigned codePage, std::string_view utf8);

}  // namespace rtl::detail
