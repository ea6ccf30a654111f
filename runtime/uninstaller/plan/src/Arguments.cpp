#include "uninstaller/Arguments.h"

#include <rtl/StrUtils.h>

namespace uninstaller {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text after the program's name (quoted or not) and the blanks after it.
std::string_view TailAfterProgram(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && IsBlank(line[i]))
            break;
    }
    return line.substr(i);
}

// The product name in the rest of the line: between the quotes when it is
// quoted, exactly as it stands there (the UninstallString quotes it, so that
// any name survives); otherwise the whole rest without its outer blanks (as
// older UninstallStrings and shortcuts pass it).
std::string ProductNameOf(std::string_view rest)
{
    const std::string trimmed = rtl::Trim(rest);
    if (trimmed.empty() || trimmed.front() != '"')
        return trimmed;
    const std::size_t close = trimmed.rfind('"');
    if (close == 0)
        return trimmed.substr(1);
    return trimmed.substr(1, close - 1);
}

}  // namespace

Arguments ParseArguments(std::string_view commandLine)
{
    Arguments result;
    std::string tail = rtl::Trim(TailAfterProgram(commandLine));
    if (tail == "--list") {
        result.RunMode = Mode::List;
        return result;
    }
    constexpr std::string_view quietSwitch = "/quiet";
    if (rtl::StartsText(quietSwitch, tail) &&
        (tail.size() == quietSwitch.size() || IsBlank(tail[quietSwitch.size()]))) {
        result.Quiet = true;
        tail = rtl::Trim(std::string_view(tail).substr(quietSwitch.size()));
    }
    result.ProductName = ProductNameOf(tail);
    result.RunMode = IsUsableProductName(result.ProductName) ? Mode::Remove : Mode::Usage;
    return result;
}

bool IsUsableProductName(std::string_view name)
{
    return !rtl::Trim(name).empty() && name.find('\\') == std::string_view::npos;
}

}  // namespace uninstaller
