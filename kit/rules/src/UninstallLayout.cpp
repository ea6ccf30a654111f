#include "kit/UninstallLayout.h"

#include "rtl/StrUtils.h"

#include <algorithm>

namespace kit::uninstall_layout {

namespace {

// The decimal number after `prefix` (compared without case); an empty rest
// is `empty`. Nine digits at most, so the number fits an int.
std::optional<int> NumberAfter(std::string_view prefix, std::string_view name, std::optional<int> empty)
{
    if (name.size() < prefix.size() || !rtl::StartsText(prefix, name))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty())
        return empty;
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::string FilesSubkey(int index) { return index == 0 ? std::string("Files") : "Files" + std::to_string(index); }

std::optional<int> FilesSubkeyIndex(std::string_view name) { return NumberAfter("Files", name, 0); }

std::string EntryValue(int number) { return "File" + std::to_string(number); }

std::optional<int> EntryNumber(std::string_view name)
{
    auto n = NumberAfter("File", name, std::nullopt);
    if (n && *n > 0)
        return n;
    return std::nullopt;
}

bool IsProgramServer(std::string_view path) { return rtl::EndsText(".exe", rtl::Trim(path)); }

std::string ActiveXEntry(std::string_view path, bool programServer)
{
    std::string text(path);
    text += programServer ? ";1" : ";0";
    return text;
}

ActiveXFile ParseActiveXEntry(std::string_view text)
{
    const auto semicolon = text.find_last_of(';');
    if (semicolon != std::string_view::npos) {
        const std::string mark = rtl::Trim(text.substr(semicolon + 1));
        if (mark == "0" || mark == "1")
            return {std::string(text.substr(0, semicolon)), mark == "1"};
    }
    return {std::string(text), IsProgramServer(text)};
}

}  // namespace kit::uninstall_layout
