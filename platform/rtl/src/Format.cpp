// The checked message formatter and the Exception helpers.
#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "rtl/Exception.h"

namespace rtl {

namespace {

// Every template fault throws EConvertError naming the template and the reason.
[[noreturn]] void FormatFault(std::string_view tmpl, std::string_view why)
{
    std::string msg = "Format '";
    msg.append(tmpl);
    msg.append("' invalid or incompatible with argument list (");
    msg.append(why);
    msg.append(")");
    throw EConvertError(std::move(msg));
}

std::string UnsignedToDigits(std::uint64_t v, int base)
{
    // 32 bytes hold the longest result, 20 decimal digits of a 64-bit value; hex letters come out
    // upper case.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Pads `digits` with zeros to at least `precision` characters.
std::string MinDigits(std::string digits, int precision)
{
    // Example: MinDigits("7", 3) gives "007"; longer text is kept whole.
    if (precision <= 0 || static_cast<int>(digits.size()) >= precision)
        return digits;
    std::string padded(static_cast<std::size_t>(precision) - digits.size(), '0');
    padded += digits;
    return padded;
}

}  // namespace

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> argList)
{
    // Pointers let the directives index the initializer_list in any order.
    const std::vector<const FormatArg*> args = [&] {
        std::vector<const FormatArg*> v;
        for (const FormatArg& a : argList)
            v.push_back(&a);
        return v;
    }();
    std::string out;
    // Index of the next argument; it carries across directives, so "%1:s %0:s %s" with "a", "b"
    // gives "b a b".
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        char c = tmpl[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        // A lone '%' at the end is a fault; "%%" writes one '%'.
        if (i >= tmpl.size())
            FormatFault(tmpl, "'%' at the end");
        if (tmpl[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        auto readNumber = [&](int& value) {
            bool any = false;
            value = 0;
            while (i < tmpl.size() && tmpl[i] >= '0' && tmpl[i] <= '9') {
                // Checked before each digit, so a value stays at most 1000009 and cannot overflow
                // int.
                if (value > 100000)
                    FormatFault(tmpl, "number too large");
                value = value * 10 + (tmpl[i] - '0');
                ++i;
                any = true;
            }
            return any;
        };
        // [index:]
        int number = 0;
        std::size_t save = i;
        // Digits not followed by ':' are the width: the position is restored and they are read
        // again below, so "%5d" pads to 5.
        if (readNumber(number) && i < tmpl.size() && tmpl[i] == ':') {
            next = static_cast<std::size_t>(number);
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < tmpl.size() && tmpl[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < tmpl.size() && tmpl[i] == '.') {
            ++i;
            // A '.' needs digits; with no '.' precision stays -1, meaning none.
            if (!readNumber(precision))
                FormatFault(tmpl, "precision without digits");
        }
        if (i >= tmpl.size())
            FormatFault(tmpl, "directive without type");
        // OR with 0x20 lowers an ASCII capital, so "%S" and "%s" are the same; the check below
        // rejects anything outside the set.
        char type = static_cast<char>(tmpl[i++] | 0x20);  // case-insensitive
        if (std::string_view("sduxfegn").find(type) == std::string_view::npos)
            FormatFault(tmpl, std::string("unknown directive '%") + tmpl[i - 1] + "'");
        // Each directive takes one argument; arguments left over are ignored.
        if (next >= args.size())
            FormatFault(tmpl, "too few arguments");
        const FormatArg& a = *args[next++];
        using K = FormatArg::Kind;
        auto needInteger = [&] {
            if (a.kind() != K::Signed && a.kind() != K::Unsigned)
                FormatFault(tmpl, std::string("'%") + type + "' needs an integer argument");
        };
        auto needDouble = [&] {
            if (a.kind() != K::Double)
                FormatFault(tmpl, std::string("'%") + type + "' needs a floating-point argument");
        };
        std::string text;
        switch (type) {
        case 's':
            if (a.kind() != K::String)
                FormatFault(tmpl, "'%s' needs a string argument");
            text = std::string(a.text());
            if (precision >= 0 && text.size() > static_cast<std::size_t>(precision))
                text.resize(static_cast<std::size_t>(precision));
            break;
        case 'd':
            needInteger();
            if (a.kind() == K::Signed && a.signedValue() < 0) {
                text = "-";
                // Negated in unsigned arithmetic so the most negative 64-bit value works too;
                // precision pads the digits after the sign: "%.3d" with -5 gives "-005".
                text += MinDigits(UnsignedToDigits(0 - static_cast<std::uint64_t>(a.signedValue()), 10), precision);
            } else
                text = MinDigits(UnsignedToDigits(a.kind() == K::Signed ? static_cast<std::uint64_t>(a.signedValue())
                                                                        : a.unsignedValue(),
                                                  10),
                                 precision);
            break;
        case 'u':
            needInteger();
            if (a.kind() == K::Signed && a.signedValue() < 0)
                FormatFault(tmpl, "'%u' with a negative argument");
            text = MinDigits(UnsignedToDigits(a.kind() == K::Signed ? static_cast<std::uint64_t>(a.signedValue())
                                                                    : a.unsignedValue(),
                                              10),
                             precision);
            break;
        case 'x': {
            needInteger();
            // Example: -1 gives "FFFFFFFF"; a value below the 32-bit range shows its 64-bit
            // pattern.
            std::uint64_t v = a.unsignedValue();
            if (a.kind() == K::Signed) {
                std::int64_t s = a.signedValue();
                // A negative 32-bit value shows as its 32-bit pattern.
                v = (s < 0 && s >= std::numeric_limits<std::int32_t>::min())
                        ? static_cast<std::uint32_t>(static_cast<std::int32_t>(s))
                        : static_cast<std::uint64_t>(s);
            }
            text = MinDigits(UnsignedToDigits(v, 16), precision);
            break;
        }
        case 'f':
        case 'n':
        case 'e':
        case 'g':
            needDouble();
            // The formatter travels with the argument, so this file does not name it.
            text = a.floatText()(type, precision, a.doubleValue());
            break;
        }
        // Width pads with spaces on the left, or on the right after '-'; longer text is never cut.
        if (static_cast<int>(text.size()) < width) {
            std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

void Abort() { throw EAbort(); }

}  // namespace rtl
