// String routines with the classic run-time library semantics.
#include "rtl/StrUtils.h"

#include <limits>

#include "rtl/Exception.h"

namespace rtl {

namespace {

// Folds only ASCII a-z; bytes 128 and above pass through unchanged, so case-insensitive
// comparisons ignore case only for ASCII letters.
unsigned char UpperAscii(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
unsigned char LowerAscii(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
// Every byte up to and including the space counts as blank, so control characters and NUL are
// trimmed too.
bool IsBlank(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

int CompareText(std::string_view a, std::string_view b) noexcept
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes are compared as unsigned values after upper-folding, and the raw difference is
        // returned rather than -1/0/1. "a" against "_" gives 'A' (65) minus '_' (95) = -30, so
        // letters sort as their uppercase forms.
        int ca = UpperAscii(static_cast<unsigned char>(a[i]));
        int cb = UpperAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // When one string is a prefix of the other, the shorter one sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) noexcept
{
    // The size test short-circuits, so strings of different lengths are never scanned.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b) noexcept
{
    // The comparison is case-sensitive and, through char_traits<char>, bytewise unsigned. Unlike
    // CompareText, the result is normalised to -1, 0 or 1.
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string UpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
    return r;
}

std::string LowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
    return r;
}

std::string TrimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string IntToStr(std::int64_t value) { return Format("%d", {value}); }

std::string IntToHex(std::uint64_t value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string r;
    // The do-while loop makes zero produce "0". Padding only widens the result: IntToHex(255, 4)
    // gives "FF" and then "00FF", while IntToHex(0x1234, 2) stays "1234".
    do {
        r.insert(r.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(r.size()) < digits)
        r.insert(0, static_cast<std::size_t>(digits) - r.size(), '0');
    return r;
}

bool TryStrToInt64(std::string_view s, std::int64_t& value) noexcept
{
    std::size_t i = 0;
    std::size_t n = s.size();
    // Blanks on both sides are skipped, so " 42 " parses as 42, while "4 2" fails at the inner
    // space.
    while (i < n && IsBlank(s[i]))
        ++i;
    while (n > i && IsBlank(s[n - 1]))
        --n;
    bool negative = false;
    // At most one sign is accepted, and it must come before any hex prefix: "-$10" gives -16, but
    // "$-10" fails.
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Empty input, a lone sign or a bare prefix such as "0x" leaves no digits and is rejected.
    if (i >= n)
        return false;
    std::uint64_t acc = 0;
    // Hex may use the full 64-bit pattern; decimal stays within the signed range.
    const std::uint64_t limit =
        base == 16 ? std::numeric_limits<std::uint64_t>::max()
                   : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    for (; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && UpperAscii(c) >= 'A' && UpperAscii(c) <= 'F')
            d = UpperAscii(c) - 'A' + 10u;
        else
            return false;
        // acc * base + d stays within limit exactly when acc <= (limit - d) / base, so overflow is
        // caught before it happens. For negative decimals the limit is 2^63, which lets
        // "-9223372036854775808" parse.
        if (acc > (limit - d) / base)
            return false;
        acc = acc * base + d;
    }
    // The negation is done in unsigned arithmetic and then cast, so the two's-complement pattern
    // is kept: "$FFFFFFFFFFFFFFFF" yields -1.
    value = negative ? static_cast<std::int64_t>(0 - acc) : static_cast<std::int64_t>(acc);
    return true;
}

std::int64_t StrToInt64(std::string_view s)
{
    std::int64_t v;
    if (!TryStrToInt64(s, v))
        throw EConvertError("'%s' is not a valid integer value", {s});
    return v;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t fallback) noexcept
{
    std::int64_t v;
    return TryStrToInt64(s, v) ? v : fallback;
}

namespace {
bool TryStrToInt32(std::string_view s, std::int32_t& out) noexcept
{
    std::int64_t v;
    if (!TryStrToInt64(s, v))
        return false;
    // Hex literals may give the 32-bit pattern ($FFFFFFFF is -1).
    bool hex = s.find('$') != std::string_view::npos || s.find('x') != std::string_view::npos ||
               s.find('X') != std::string_view::npos;
    // Hex values from 0 to 0xFFFFFFFF are read as 32-bit patterns, so "$80000000" gives INT32_MIN.
    // "-$1" is already -1 and falls through to the range check below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    // Decimal values outside the int32 range fail here instead of wrapping.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}
}  // namespace

std::int32_t StrToInt(std::string_view s)
{
    std::int32_t v;
    if (!TryStrToInt32(s, v))
        throw EConvertError("'%s' is not a valid integer value", {s});
    return v;
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback) noexcept
{
    std::int32_t v;
    return TryStrToInt32(s, v) ? v : fallback;
}

std::size_t Pos(std::string_view sub, std::string_view s) noexcept
{
    // The result is 1-based, and 0 means not found. An empty substring also returns 0.
    if (sub.empty())
        return 0;
    auto p = s.find(sub);
    return p == std::string_view::npos ? 0 : p + 1;
}

bool StartsText(std::string_view prefix, std::string_view s) noexcept
{
    // The prefix is matched case-insensitively for ASCII letters only, and an over-long prefix is
    // rejected before substr is called.
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) noexcept
{
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, unsigned flags)
{
    // An empty pattern would match at every position without advancing i.
    if (from.empty())
        return std::string(s);
    std::string out;
    std::size_t i = 0;
    bool done = false;
    while (i < s.size()) {
        // Once `done` is set, no later position matches, so only the first occurrence is replaced.
        // Scanning resumes after the replaced text, so matches never overlap: replacing every "aa"
        // with "b" in "aaa" gives "ba".
        bool match =
            !done && s.size() - i >= from.size() &&
            ((flags & rfIgnoreCase) ? SameText(s.substr(i, from.size()), from) : s.substr(i, from.size()) == from);
        if (match) {
            out.append(to);
            i += from.size();
            if (!(flags & rfReplaceAll))
                done = true;
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

std::string QuotedStr(std::string_view s)
{
    std::string r = "'";
    for (char c : s) {
        r.push_back(c);
        // Embedded quotes are doubled, so it's becomes 'it''s'.
        if (c == '\'')
            r.push_back('\'');
    }
    r.push_back('\'');
    return r;
}

}  // namespace rtl
