// Locale services of the portable build: fixed answers, no system calls.
#include "LocaleServices.h"

#include "rtl/StrUtils.h"

namespace kit::locale {

std::uint16_t UserDefaultLangID() { return 0x0409; }

bool SameTextIgnoringCase(std::string_view A, std::string_view B) { return rtl::SameText(A, B); }

}  // namespace kit::locale
