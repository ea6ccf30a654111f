// TDateTime against a table of known days, including dates before
// 1899-12-30, and the DOS and FILETIME conversions.
#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

TEST(DateTime, KnownDays)
{
    struct Case {
        int y, m, d;
        double days;
    };
    const Case cases[] = {
        {1899, 12, 30, 0},       {1899, 12, 31, 1},     {1900, 1, 1, 2},        {2000, 1, 1, 36526},
        {1970, 1, 1, 25569},     {2024, 2, 29, 45351},  {1899, 12, 29, -1},     {1800, 1, 1, -36522},
        {1752, 9, 14, -53797},   {1601, 1, 1, -109205}, {1600, 2, 29, -109512}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        rtl::DecodeDate(c.days, y, m, d);
        EXPECT_EQ((y * 100 + m) * 100 + d, (c.y * 100 + c.m) * 100 + c.d) << c.days;
    }
    EXPECT_EQ(rtl::DecodeDateTime(0).dayOfWeek, 7);      // Saturday
    EXPECT_EQ(rtl::DecodeDateTime(-1).dayOfWeek, 6);     // Friday
    EXPECT_EQ(rtl::DecodeDateTime(36526).dayOfWeek, 7);  // 2000-01-01, Saturday
    EXPECT_THROW(rtl::EncodeDate(1900, 2, 29), rtl::EConvertError);
    EXPECT_THROW(rtl::EncodeDate(2023, 13, 1), rtl::EConvertError);
    EXPECT_THROW(rtl::EncodeDate(0, 1, 1), rtl::EConvertError);
    EXPECT_THROW(rtl::EncodeTime(24, 0, 0, 0), rtl::EConvertError);
}

TEST(DateTime, TimeOfDayBeforeTheEpochKeepsItsSign)
{
    EXPECT_EQ(rtl::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(rtl::EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
    EXPECT_EQ(rtl::EncodeDateTime(1899, 12, 28, 18, 0, 0, 0), -2.75);
    EXPECT_EQ(rtl::EncodeDateTime(1900, 1, 1, 12, 0, 0, 0), 2.5);
    struct Case {
        double value;
        int y, mo, d, h, mi, s, ms;
    };
    const Case cases[] = {
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},  // day 0 either way: the fraction is the time
        {-36522.75, 1800, 1, 1, 18, 0, 0, 0},
        {36526.5 + 1.0 / 86400, 2000, 1, 1, 12, 0, 1, 0},
        {rtl::EncodeDateTime(1776, 7, 4, 23, 59, 59, 999), 1776, 7, 4, 23, 59, 59, 999},
        {2.0 - 1e-10, 1900, 1, 1, 0, 0, 0, 0},            // rounds up to midnight of the next day
        {-2.0 - 0.9999999999, 1899, 12, 29, 0, 0, 0, 0},  // 12-28 24:00
    };
    for (const auto& c : cases) {
        rtl::DateTimeParts p = rtl::DecodeDateTime(c.value);
        EXPECT_EQ(std::vector<int>({p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec}),
                  std::vector<int>({c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}))
            << c.value;
    }
    EXPECT_THROW(rtl::DecodeDateTime(1e300), rtl::EConvertError);
    EXPECT_THROW(rtl::DecodeDateTime(-1e300), rtl::EConvertError);
}

TEST(DateTime, DosFileDate)
{
    // 2020-02-29 13:45:30 -> date 0x505D, time 0x6DAF.
    const rtl::TDateTime t = rtl::EncodeDateTime(2020, 2, 29, 13, 45, 30, 0);
    EXPECT_EQ(rtl::DateTimeToFileDate(t), 0x505D6DAFu);
    EXPECT_EQ(rtl::FileDateToDateTime(0x505D6DAFu), t);
    // Odd seconds round down; years outside the DOS range give 0.
    EXPECT_EQ(rtl::DateTimeToFileDate(rtl::EncodeDateTime(2020, 2, 29, 13, 45, 31, 0)), 0x505D6DAFu);
    EXPECT_EQ(rtl::DateTimeToFileDate(rtl::EncodeDate(1979, 12, 31)), 0u);
    EXPECT_EQ(rtl::DateTimeToFileDate(rtl::EncodeDate(2108, 1, 1)), 0u);
    EXPECT_EQ(rtl::DateTimeToFileDate(rtl::EncodeDate(1980, 1, 1)), 0x00210000u);
    EXPECT_EQ(rtl::FileDateToDateTime(0x00210000u), rtl::EncodeDate(1980, 1, 1));
    // Month 0, day 0, hour 24 or 62 seconds are not dates.
    for (std::uint32_t bad : {0u, 0x00200000u, 0x00210000u | (24u << 11), 0x00210000u | 31u})
        EXPECT_FALSE(rtl::TryFileDateToDateTime(bad).has_value()) << std::hex << bad;
    EXPECT_THROW(rtl::FileDateToDateTime(0), rtl::EConvertError);
}

TEST(DateTime, FileTime)
{
    EXPECT_EQ(rtl::DateTimeToFileTime(rtl::EncodeDate(1601, 1, 1)), 0u);
    EXPECT_EQ(rtl::DateTimeToFileTime(25569), 116444736000000000ULL);  // 1970-01-01
    EXPECT_EQ(rtl::DateTimeToFileTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 0)), 133536879300000000ULL);
    EXPECT_EQ(rtl::FileTimeToDateTime(116444736000000000ULL), 25569.0);
    EXPECT_EQ(rtl::FileTimeToDateTime(0), -109205.0);
    // Round trips at millisecond precision, before and after 1899-12-30.
    for (std::uint64_t ticks :
         {0ULL, 10000ULL, 116444736000000000ULL, 133536879300000000ULL + 1234 * 10000ULL,
          94354848000000000ULL + 6 * 36000000000ULL + 10000ULL, 94352472000000000ULL /* 1899-12-29 06:00 */}) {
        EXPECT_EQ(rtl::DateTimeToFileTime(rtl::FileTimeToDateTime(ticks)), ticks);
    }
    // Sub-millisecond ticks are dropped.
    EXPECT_EQ(rtl::DateTimeToFileTime(rtl::FileTimeToDateTime(116444736000009999ULL)), 116444736000000000ULL);
    EXPECT_THROW(rtl::DateTimeToFileTime(rtl::EncodeDate(1600, 12, 31)), rtl::EConvertError);
    EXPECT_THROW(rtl::FileTimeToDateTime(UINT64_MAX), rtl::EConvertError);
}
