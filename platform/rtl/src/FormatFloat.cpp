// The floating-point directives of Format (f, n, e, g). Format reaches them
// only through the function a floating-point argument carries
// (FormatArg::floatText), so that a program that never formats a number of
// that kind does not carry them, nor the C run-time's printf behind them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rtl/Exception.h"

namespace rtl {

namespace {

// `v` converted by printf's %.*f, %.*e or %.*g: in the C locale, which the
// programs never leave, the same digits as std::to_chars with a precision,
// without linking the C++ run-time's table-driven float formatter (170 KB)
// into every program. Empty when the text does not fit.
std::string PrintfText(char conversion, int precision, double v)
{
    const char format[] = {'%', '.', '*', conversion, '\0'};
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, format, precision, v);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

// FixedText, ScientificText and GeneralText take a finite value.
std::string FixedText(double v, int decimals)
{
    std::string s = PrintfText('f', decimals, v);
    if (s.empty())
        return "0";
    // "-0.00" reads as a fault to users; the classic output has no sign here.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Exponent written as E+ddd / E-ddd (scientific) or as E+d / E-d trimmed (general).
std::string ScientificText(double v, int precision)
{
    if (precision < 1)
        precision = 15;
    if (precision > 18)
        precision = 18;
    std::string s = PrintfText('e', precision - 1, v);
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp = std::atoi(s.c_str() + e + 1);
    std::string ed = std::to_string(std::abs(exp));
    std::string out = mant;
    out += exp < 0 ? "E-" : "E+";
    out.append(ed.size() < 3 ? 3 - ed.size() : 0, '0');
    out += ed;
    return out;
}

std::string GeneralText(double v, int precision)
{
    if (precision < 1 || precision > 15)
        precision = 15;
    if (v == 0)
        return "0";
    std::string s = PrintfText('g', precision, v);
    auto e = s.find('e');
    if (e == std::string::npos)
        return s;
    std::string mant = s.substr(0, e);
    int exp = std::atoi(s.c_str() + e + 1);
    return mant + "E" + std::to_string(exp);
}

std::string WithThousands(const std::string& fixed)
{
    std::size_t start = fixed[0] == '-' ? 1 : 0;
    std::size_t dot = fixed.find('.');
    std::size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string out = fixed.substr(0, start);
    for (std::size_t i = start; i < intEnd; ++i) {
        out.push_back(fixed[i]);
        std::size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            out.push_back(',');
    }
    out.append(fixed, intEnd, std::string::npos);
    return out;
}

}  // namespace

std::string FormatFloatText(char type, int precision, double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    switch (type) {
    case 'f':
        return FixedText(v, precision < 0 ? 2 : precision);
    case 'n':
        return WithThousands(FixedText(v, precision < 0 ? 2 : precision));
    case 'e':
        return ScientificText(v, precision < 0 ? 15 : precision);
    default:
        return GeneralText(v, precision < 0 ? 15 : precision);
    }
}

}  // namespace rtl
