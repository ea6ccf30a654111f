// UTF-8 <-> wide text.
#include "rtl/Unicode.h"

#include "Utf8Codec.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"

namespace rtl {

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A negative result marks invalid UTF-8, and then the whole input is rejected. The message
        // shows a sanitised copy of the text.
        long cp = detail::DecodeUtf8(utf8, i);
        if (cp < 0)
            throw EConvertError("The text \"%s\" is not valid UTF-8", {SanitizeUtf8(utf8)});
        if constexpr (sizeof(wchar_t) == 2) {
            // Where wchar_t is 16 bits, code points above U+FFFF become surrogate pairs. For
            // U+1F600: 0x1F600 - 0x10000 = 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(cp));
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // wchar_t is cast through its unsigned type first, so a signed wchar_t cannot give a
        // negative code point.
        long cp = static_cast<long>(static_cast<std::make_unsigned_t<wchar_t>>(wide[i]));
        // A pair is combined only when a high surrogate is directly followed by a low one. Lone
        // surrogates and values above 0x10FFFF become U+FFFD, so this conversion never throws.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
            long lo = static_cast<long>(static_cast<std::make_unsigned_t<wchar_t>>(wide[i + 1]));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = 0xFFFD;
        detail::EncodeUtf8(cp, out);
    }
    return out;
}

namespace {

// The byte position behind `characters` characters from the start.
std::size_t Utf8Position(std::string_view utf8, std::size_t characters) noexcept
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < utf8.size(); ++n) {
        const std::size_t start = i;
        // An invalid sequence counts as one character per byte, so length and position functions
        // never fail on bad input.
        if (detail::DecodeUtf8(utf8, i) < 0)
            i = start + 1;
    }
    return i;
}

}  // namespace

std::size_t Utf8Length(std::string_view utf8) noexcept
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n) {
        const std::size_t start = i;
        if (detail::DecodeUtf8(utf8, i) < 0)
            i = start + 1;
    }
    return n;
}

std::string Utf8Left(std::string_view utf8, std::size_t characters)
{
    // The cut falls on a character boundary. Asking for more characters than there are returns the
    // whole string.
    return std::string(utf8.substr(0, Utf8Position(utf8, characters)));
}

}  // namespace rtl
