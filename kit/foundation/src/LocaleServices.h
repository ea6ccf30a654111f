// What the translator asks of the system's locale services. The Windows build
// asks Windows; the portable build (tests on the build machine) answers with
// plain rules.
//   UserDefaultLangID     the user's default language identifier
//   SameTextIgnoringCase  whole texts equal apart from letter case
#pragma once

#include <cstdint>
#include <string_view>

namespace kit::locale {

// Windows: GetUserDefaultLangID. Portable: US English (0x0409).
std::uint16_t UserDefaultLangID();

// Windows: CompareString of the user's locale with NORM_IGNORECASE, so any
// script's letter case is ignored. Portable: ASCII letters only.
bool SameTextIgnoringCase(std::string_view A, std::string_view B);

}  // namespace kit::locale
