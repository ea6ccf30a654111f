#include "kit/WindowsPlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(KitWindowsPlatform, CodeByPlatformAndVersion)
{
    const struct {
        kit::TWindowsVersion version;
        int code;
    } cases[] = {
        {{0, 3, 1}, 0},   // Win32s
        {{1, 4, 0}, 1},   // Windows 95
        {{1, 4, 90}, 1},  // Windows Me
        {{2, 3, 51}, 3},  // NT 3.51
        {{2, 3, 50}, 3},  // NT 3.5
        {{2, 3, 1}, 2},   // NT 3.1
        {{2, 4, 0}, 2},   // NT 4.0
        {{2, 6, 1}, 2},   // Windows 7
        {{2, 13, 5}, 3},  // "13.5" holds "3.5": the rule is by text
        {{3, 10, 0}, 4},  // any other platform
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::PlatformCodeOf(c.version), c.code)
            << c.version.PlatformId << " " << c.version.Major << "." << c.version.Minor;
}

}  // namespace
