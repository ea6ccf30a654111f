// Text in a code page <-> UTF-8, for the text files and 8-bit fields of the
// system's formats. In memory every text is UTF-8; these two routines are the
// one place where a file's bytes become text and text becomes bytes again.
//   TCodePage, cpWindows1252, cpUtf8
//   CodePageToUtf8, Utf8ToCodePage, TryUtf8ToCodePage, IsCodePageRepresentable
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// A Windows code page number.
using TCodePage = unsigned;
// The ANSI code page of every format of the system.
inline constexpr TCodePage cpWindows1252 = 1252;
// Text that is already UTF-8 (checked when read).
inline constexpr TCodePage cpUtf8 = 65001;

// Decodes bytes of `codePage`. Windows-1252 decodes every byte (see
// AnsiToUtf8); in other code pages a byte sequence without a character, and
// malformed UTF-8 for cpUtf8, becomes U+FFFD: what a file holds is always
// read, and a text check behind it sees the replacement, never raw bytes.
// A code page this machine has no table for throws EConvertError.
std::string CodePageToUtf8(TCodePage codePage, std::string_view bytes);

// Encodes UTF-8 text in `codePage`. Throws EConvertError naming the text when
// it is not valid UTF-8 or holds a character the code page cannot hold: such
// text is refused, never stored wrong (no best-fit or "?" substitutes).
std::string Utf8ToCodePage(TCodePage codePage, std::string_view utf8);

// Utf8ToCodePage's result, or nothing where it would throw.
std::optional<std::string> TryUtf8ToCodePage(TCodePage codePage, std::string_view utf8) noexcept;

// True when Utf8ToCodePage would succeed.
bool IsCodePageRepresentable(TCodePage codePage, std::string_view utf8) noexcept;

// Valid UTF-8 as it stands; every malformed sequence becomes U+FFFD. For
// showing text whose origin is not trusted (an error message quoting a file).
std::string SanitizeUtf8(std::string_view text);

}  // namespace rtl
