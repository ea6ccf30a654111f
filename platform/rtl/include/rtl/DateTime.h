// Date and time as TDateTime: days since 1899-12-30 00:00 in a double, the
// fraction being the time of day. Before 1899-12-30 the value is negative and
// the fraction still counts the time of day (-1.25 is 1899-12-29 06:00).
// Calendar: proleptic Gregorian, years 1..9999.
//   EncodeDate, EncodeTime, EncodeDateTime, ComposeDateTime, TryEncodeDate, TryEncodeTime
//   DecodeDate, DecodeTime, DecodeDateTime
//   DateTimeToFileDate, FileDateToDateTime, TryFileDateToDateTime   (DOS/FAT packed)
//   DateTimeToFileTime, FileTimeToDateTime   (100-ns ticks since 1601-01-01 UTC)
#pragma once

#include <cstdint>
#include <optional>

namespace rtl {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;
// Days from 1899-12-30 to 1970-01-01.
inline constexpr int UnixDateDelta = 25569;

bool TryEncodeDate(int year, int month, int day, TDateTime& result) noexcept;
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) noexcept;
// Throw EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// Date part + time of day, with the sign convention for days before 1899-12-30.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept;

struct DateTimeParts {
    int year, month, day, hour, minute, second, msec;
    int dayOfWeek;  // 1 = Sunday .. 7 = Saturday
};
// Rounds to the nearest millisecond (23:59:59.9996 becomes the next day).
// Throws EConvertError for values outside years 1..9999 or not finite.
DateTimeParts DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

// DOS date-time: high word = (year-1980)<<9 | month<<5 | day, low word =
// hour<<11 | minute<<5 | second/2. Years outside 1980..2107 give 0; odd
// seconds are rounded down.
std::uint32_t DateTimeToFileDate(TDateTime value);
std::optional<TDateTime> TryFileDateToDateTime(std::uint32_t fileDate) noexcept;
// Throws EConvertError for a packed value that is not a valid date and time.
TDateTime FileDateToDateTime(std::uint32_t fileDate);

// FILETIME as one 64-bit count of 100-ns ticks since 1601-01-01, to the
// millisecond. Throws EConvertError for dates before 1601 or not encodable.
std::uint64_t DateTimeToFileTime(TDateTime value);
TDateTime FileTimeToDateTime(std::uint64_t ticks);

}  // namespace rtl
