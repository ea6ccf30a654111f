// Conversion between UTF-8 (text in memory) and the Windows-1252 ANSI code
// page of the 8-bit string fields in record formats. A fixed table: the
// result never depends on the machine's code page settings.
//   AnsiToUtf8, Utf8ToAnsi, IsAnsiRepresentable
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Every byte has a character (the five bytes Windows-1252 leaves undefined map
// to the control characters U+0081, U+008D, U+008F, U+0090, U+009D, as
// Windows itself maps them), so this never fails.
std::string AnsiToUtf8(std::string_view ansi);

// Throws EConvertError naming the text when it is not valid UTF-8 or holds a
// character the code page cannot hold: such text is refused, never stored wrong.
std::string Utf8ToAnsi(std::string_view utf8);

// True when Utf8ToAnsi would succeed.
bool IsAnsiRepresentable(std::string_view utf8) noexcept;

}  // namespace rtl
