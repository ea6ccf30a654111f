/*
 * Splits an unfinished-entry string at its last semicolon into a path and an integer kind, so a
 * path holding semicolons stays whole: "C:\a;b.txt;+3" gives "C:\a;b.txt" and 3, while "x;" or
 * "x;3a" give nullopt.
 */
#include "kit/UnfinishedEntry.h"

#include <charconv>

namespace kit {

std::optional<TUnfinishedEntry> SplitUnfinishedEntry(std::string_view Entry)
{
    const std::size_t semicolon = Entry.rfind(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    std::string_view kindText = Entry.substr(semicolon + 1);
    // from_chars takes no leading plus sign, so it is dropped first.
    if (!kindText.empty() && kindText.front() == '+')
        kindText.remove_prefix(1);
    int kind = 0;
    const char* first = kindText.data();
    const char* last = first + kindText.size();
    const auto [end, error] = std::from_chars(first, last, kind);
    if (kindText.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return TUnfinishedEntry{std::string(Entry.substr(0, semicolon)), kind};
}

}  // namespace kit
