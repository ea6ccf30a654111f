// TDateTime: calendar arithmetic on days since 1899-12-30.
#include "rtl/DateTime.h"

#include <cmath>

#include "rtl/Exception.h"

namespace rtl {

namespace {

// Whole milliseconds per day, for integer arithmetic in place of the floating MSecsPerDay.
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kMinDay = -693593;  // 0001-01-01
constexpr std::int64_t kMaxDay = 2958465;  // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date (any year).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept
{
    // Counts years from March so that the leap day falls at the end of the year: January and
    // February belong to the year before.
    y -= m <= 2;
    // Floor division by 400, so negative years land in the era before zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: April (shifted month 1) gives (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The offset makes 1970-01-01 give 0: there era is 4 and doe is 135080, and 4 * 146097 +
    // 135080 = 719468.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr void CivilFromDays(std::int64_t z, int& year, int& month, int& day) noexcept
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the era's leap days from the day count before dividing by 365, giving the year of
    // the era, 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, undoing the shift of DaysFromCivil.
    year = static_cast<int>(y + (month <= 2));
}

// Days from 1899-12-30 to 1601-01-01 (negative).
constexpr std::int64_t kFileTimeDay = DaysFromCivil(1601, 1, 1) + UnixDateDelta;
static_assert(kFileTimeDay == -109205);
static_assert(DaysFromCivil(1899, 12, 30) + UnixDateDelta == 0);

bool IsLeap(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) noexcept
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` must be 1..12; TryEncodeDate checks it before calling.
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A moment as whole days plus milliseconds of the day, from a TDateTime.
struct Moment {
    std::int64_t days;
    std::int64_t ms;
};

Moment ToMoment(TDateTime value)
{
    // One day of margin on each side lets the fraction of the last day pass; the whole-day range
    // is checked again after rounding.
    if (!std::isfinite(value) || value < static_cast<double>(kMinDay) - 1 || value > static_cast<double>(kMaxDay) + 1)
        throw EConvertError("Invalid date and time value %g", {value});
    double dayPart = std::trunc(value);
    std::int64_t days = static_cast<std::int64_t>(dayPart);
    // The fraction is taken by magnitude, since a negative value keeps its time of day as a
    // positive fraction: -1.25 gives day -1 at 06:00.
    std::int64_t ms = std::llround(std::fabs(value - dayPart) * MSecsPerDay);
    // A fraction that rounds to a full day carries into the next day.
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
    if (days < kMinDay || days > kMaxDay)
        throw EConvertError("Invalid date and time value %g", {value});
    return {days, ms};
}

TDateTime FromMoment(std::int64_t days, std::int64_t ms) noexcept
{
    double time = static_cast<double>(ms) / MSecsPerDay;
    // Mirrors ToMoment: for negative days the time is subtracted, so FromMoment(-1, 21600000)
    // gives -1.25.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) noexcept
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // Example: 1899-12-30 gives 0, and 1900-01-01 gives 2.
    result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 UnixDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) noexcept
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // Example: 12:00:00.000 is 43200000 ms, half of 86400000, so 0.5.
    result = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

// Before day zero the time is subtracted so that the fraction's magnitude still reads as the time
// of day.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) noexcept { return date < 0 ? date - time : date + time; }

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    Moment m = ToMoment(value);
    DateTimeParts p{};
    // Subtracting UnixDateDelta turns days since 1899-12-30 into days since 1970-01-01.
    CivilFromDays(m.days - UnixDateDelta, p.year, p.month, p.day);
    p.hour = static_cast<int>(m.ms / 3600000);
    p.minute = static_cast<int>(m.ms / 60000 % 60);
    p.second = static_cast<int>(m.ms / 1000 % 60);
    p.msec = static_cast<int>(m.ms % 1000);
    // 1899-12-30 was a Saturday (7).
    p.dayOfWeek = static_cast<int>(((m.days + 6) % 7 + 7) % 7) + 1;
    return p;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    DateTimeParts p = DecodeDateTime(value);
    year = p.year;
    month = p.month;
    day = p.day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    DateTimeParts p = DecodeDateTime(value);
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    msec = p.msec;
}

std::uint32_t DateTimeToFileDate(TDateTime value)
{
    DateTimeParts p = DecodeDateTime(value);
    // The packed form holds years 1980..2107 only; outside them the result is 0.
    if (p.year < 1980 || p.year > 2107)
        return 0;
    // Date word: 7 bits of years since 1980, 4 of month, 5 of day; time word: 5 of hour, 6 of
    // minute, 5 of two-second units, so an odd second loses one. 1980-01-01 00:00:00 gives
    // 0x00210000.
    std::uint32_t date = static_cast<std::uint32_t>(((p.year - 1980) << 9) | (p.month << 5) | p.day);
    std::uint32_t time = static_cast<std::uint32_t>((p.hour << 11) | (p.minute << 5) | (p.second / 2));
    return (date << 16) | time;
}

std::optional<TDateTime> TryFileDateToDateTime(std::uint32_t fileDate) noexcept
{
    const std::uint32_t date = fileDate >> 16;
    const std::uint32_t time = fileDate & 0xFFFF;
    TDateTime d, t;
    // A zero month or day, an hour over 23, a minute over 59 or a seconds field over 29 gives
    // nullopt, so 0 itself is rejected.
    if (!TryEncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15),
                       static_cast<int>(date & 31), d))
        return std::nullopt;
    if (!TryEncodeTime(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63),
                       static_cast<int>((time & 31) * 2), 0, t))
        return std::nullopt;
    return d + t;
}

TDateTime FileDateToDateTime(std::uint32_t fileDate)
{
    auto r = TryFileDateToDateTime(fileDate);
    if (!r)
        throw EConvertError("Invalid file date %x", {fileDate});
    return *r;
}

std::uint64_t DateTimeToFileTime(TDateTime value)
{
    Moment m = ToMoment(value);
    if (m.days < kFileTimeDay)
        throw EConvertError("The date is before 1601 and has no file time");
    // Counts 100-nanosecond ticks from 1601-01-01: whole days past kFileTimeDay plus the
    // milliseconds, times 10000.
    std::uint64_t ms = static_cast<std::uint64_t>(m.days - kFileTimeDay) * kMsPerDay + static_cast<std::uint64_t>(m.ms);
    return ms * 10000;
}

TDateTime FileTimeToDateTime(std::uint64_t ticks)
{
    // Ticks below a millisecond are dropped; `days` cannot fall below kFileTimeDay since `ticks`
    // is unsigned, so only the upper bound is checked.
    const std::uint64_t ms = ticks / 10000;
    const std::int64_t days = static_cast<std::int64_t>(ms / kMsPerDay) + kFileTimeDay;
    if (days > kMaxDay)
        throw EConvertError("Invalid file time %u", {ticks});
    return FromMoment(days, static_cast<std::int64_t>(ms % kMsPerDay));
}

}  // namespace rtl
