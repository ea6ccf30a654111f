#include "kit/WindowsPlatform.h"

#include <string>

namespace kit {

int PlatformCodeOf(const TWindowsVersion& Version)
{
    switch (Version.PlatformId) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2: {
        const std::string text = std::to_string(Version.Major) + "." + std::to_string(Version.Minor);
        return text.find("3.5") != std::string::npos ? 3 : 2;
    }
    default:
        return 4;
    }
}

}  // namespace kit
