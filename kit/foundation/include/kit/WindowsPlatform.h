// The kit's Windows platform code, from the facts GetVersionEx reports.
//
//   TWindowsVersion     platform id and version numbers
//   PlatformCodeOf      0 Win32s, 1 the 95 family, 2 NT, 3 NT 3.5x, 4 other
#pragma once

#include <cstdint>

namespace kit {

struct TWindowsVersion {
    std::uint32_t PlatformId = 0;  // VER_PLATFORM_WIN32s 0, _WINDOWS 1, _NT 2
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
};

// 0 for platform id 0; 1 for id 1; for id 2, 3 when the text "major.minor"
// contains "3.5" and 2 otherwise; 4 for any other id.
int PlatformCodeOf(const TWindowsVersion& Version);

}  // namespace kit
