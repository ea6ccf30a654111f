// String routines with the classic run-time library semantics.
//   SameText, CompareText, CompareStr, UpperCase, LowerCase   (ASCII letters only)
//   Trim, TrimLeft, TrimRight    (remove characters <= ' ')
//   IntToStr, IntToHex, StrToInt, StrToIntDef, StrToInt64, StrToInt64Def, TryStrToInt64
//   Pos, StartsText, EndsText, StringReplace, QuotedStr
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// Compares ignoring the case of ASCII letters; other bytes compare by value.
// CompareText returns <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b) noexcept;
bool SameText(std::string_view a, std::string_view b) noexcept;
// Case-sensitive byte comparison: <0, 0 or >0.
int CompareStr(std::string_view a, std::string_view b) noexcept;

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string IntToStr(std::int64_t value);
// Upper-case hex, at least `digits` digits.
std::string IntToHex(std::uint64_t value, int digits);

// Accepts optional surrounding blanks, a sign and decimal digits, or a hex
// number written $1F / 0x1F. Throws EConvertError
// "'text' is not a valid integer value" otherwise or on overflow.
std::int32_t StrToInt(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback) noexcept;
std::int64_t StrToInt64(std::string_view s);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t fallback) noexcept;
bool TryStrToInt64(std::string_view s, std::int64_t& value) noexcept;

// 1-based position of `sub` in `s`, 0 when absent (as the classic Pos).
std::size_t Pos(std::string_view sub, std::string_view s) noexcept;
bool StartsText(std::string_view prefix, std::string_view s) noexcept;
bool EndsText(std::string_view suffix, std::string_view s) noexcept;

enum ReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, unsigned flags);

// 'text' with inner quotes doubled.
std::string QuotedStr(std::string_view s);

}  // namespace rtl
