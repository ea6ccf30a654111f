// Windows-1252 <-> UTF-8 by a fixed table.
#include "rtl/AnsiText.h"

#include "Utf8Codec.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"

namespace rtl {

namespace {

// Code points of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr unsigned short kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

long ByteToCodePoint(unsigned char b) noexcept { return (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : b; }

// The code-page byte of `cp`, or -1 when the code page has none.
int CodePointToByte(long cp) noexcept
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == cp)
            return 0x80 + k;
    return -1;
}

// Converts, or returns false at the first character without a byte.
bool Convert(std::string_view utf8, std::string* out) noexcept
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        long cp = detail::DecodeUtf8(utf8, i);
        if (cp < 0)
            return false;
        int b = CodePointToByte(cp);
        if (b < 0)
            return false;
        if (out)
            out->push_back(static_cast<char>(b));
    }
    return true;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        detail::EncodeUtf8(ByteToCodePoint(static_cast<unsigned char>(c)), out);
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    if (!Convert(utf8, &out))
        throw EConvertError("The text \"%s\" holds characters the ANSI code page (Windows-1252) cannot store",
                        {SanitizeUtf8(utf8)});
    return out;
}

bool IsAnsiRepresentable(std::string_view utf8) noexcept { return Convert(utf8, nullptr); }

}  // namespace rtl
