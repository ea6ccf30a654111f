#include "player/SaverCommandLine.h"

#include <limits>

namespace player {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal handle, or 0 when the text is not one or does not fit.
std::uintptr_t ParseHandle(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.empty())
        return 0;
    std::uintptr_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        const auto digit = static_cast<std::uintptr_t>(c - '0');
        if (value > (std::numeric_limits<std::uintptr_t>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

SaverCommand ParseSaverCommandLine(std::string_view tail)
{
    tail = TrimBlanks(tail);
    if (tail.size() < 2 || (tail[0] != '/' && tail[0] != '-'))
        return {};
    std::string_view rest = tail.substr(2);
    if (!rest.empty() && rest.front() == ':')
        rest.remove_prefix(1);
    switch (tail[1]) {
    case 's':
    case 'S':
        return {SaverMode::Show, 0};
    case 'p':
    case 'P':
    case 'l':
    case 'L':
        return {SaverMode::Preview, ParseHandle(rest)};
    case 'a':
    case 'A':
        return {SaverMode::Password, ParseHandle(rest)};
    case 'c':
    case 'C':
        return {SaverMode::Settings, ParseHandle(rest)};
    default:
        return {};
    }
}

}  // namespace player
