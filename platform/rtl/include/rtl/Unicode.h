// UTF-8 <-> wide text for the boundary with wide-character APIs.
//   Utf8ToWide, WideToUtf8, Utf8Length, Utf8Left
// wchar_t is UTF-16 on Windows (surrogate pairs) and UTF-32 elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Throws EConvertError naming the text when it is not valid UTF-8.
std::wstring Utf8ToWide(std::string_view utf8);
// Unpaired surrogates (possible in Windows file names) become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// The number of characters (code points) of UTF-8 text; a malformed byte
// counts as one character.
std::size_t Utf8Length(std::string_view utf8) noexcept;
// The first `characters` characters of UTF-8 text: never a part of one.
std::string Utf8Left(std::string_view utf8, std::size_t characters);

}  // namespace rtl
