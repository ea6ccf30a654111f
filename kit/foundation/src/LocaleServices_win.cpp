// Locale services of the Windows build.
#include <windows.h>

#include "LocaleServices.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"

namespace kit::locale {

std::uint16_t UserDefaultLangID() { return GetUserDefaultLangID(); }

bool SameTextIgnoringCase(std::string_view A, std::string_view B)
{
    std::wstring wideA, wideB;
    try {
        wideA = rtl::Utf8ToWide(A);
        wideB = rtl::Utf8ToWide(B);
    } catch (const rtl::EConvertError&) {
        // Bytes that are no UTF-8 (a table file in another encoding) are
        // compared as bytes, ignoring the case of ASCII letters only.
        return rtl::SameText(A, B);
    }
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.c_str(), -1, wideB.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace kit::locale
