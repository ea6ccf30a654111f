/*
 * Maps the uninstall key's subkey and value names to numbers and back, builds and splits "ActiveX"
 * entry texts, checks paths, and gathers the lists read back from the registry into one ordered
 * sequence. Every name parser rests on NumberAfter, so each accepts a prefix in any case followed
 * by plain decimal digits and nothing else. ListedEntries combines FilesSubkeyIndex, EntryNumber,
 * FolderNumber and ParseActiveXEntry to pick and order the entries.
 */
#include "kit/UninstallLayout.h"

#include "rtl/StrUtils.h"

#include <algorithm>

namespace kit::uninstall_layout {

namespace {

// The decimal number after `prefix` (compared without case); an empty rest
// is `empty`. Nine digits at most, so the number fits an int.
std::optional<int> NumberAfter(std::string_view prefix, std::string_view name, std::optional<int> empty)
{
    // The size check comes first, so a name shorter than the prefix, such as "Fil", is rejected
    // before comparing.
    if (name.size() < prefix.size() || !rtl::StartsText(prefix, name))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    // The bare prefix returns the caller's choice: 0 for "Files", nothing for "File" and "Folder".
    if (digits.empty())
        return empty;
    // Only digits count, so a sign or blank ("File-1", "File 1") is refused, while leading zeros
    // pass and "File007" gives 7; ten digits, as in "File1234567890", are refused.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int n = 0;
    // For "Files12" the rest "12" builds 1, then 1 * 10 + 2 = 12.
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// The number after `prefix` when it is 1 or more: an entry's number.
std::optional<int> NumberFromOneAfter(std::string_view prefix, std::string_view name)
{
    const auto n = NumberAfter(prefix, name, std::nullopt);
    // Zero is refused along with a missing number, so "File0" and "File" both give nothing.
    return n && *n > 0 ? n : std::nullopt;
}

}  // namespace

// "Files0" also parses back as 0, so two subkey names can share index 0.
std::string FilesSubkey(int index) { return index == 0 ? std::string("Files") : "Files" + std::to_string(index); }

std::optional<int> FilesSubkeyIndex(std::string_view name) { return NumberAfter("Files", name, 0); }

std::string EntryValue(int number) { return "File" + std::to_string(number); }

std::optional<int> EntryNumber(std::string_view name) { return NumberFromOneAfter("File", name); }

std::string FolderValue(int number) { return "Folder" + std::to_string(number); }

std::optional<int> FolderNumber(std::string_view name) { return NumberFromOneAfter("Folder", name); }

// Trimming first keeps blanks after ".exe" from hiding the ending.
bool IsProgramServer(std::string_view path) { return rtl::EndsText(".exe", rtl::Trim(path)); }

std::string ActiveXEntry(std::string_view path, bool programServer)
{
    std::string text(path);
    text += programServer ? ";1" : ";0";
    return text;
}

ActiveXFile ParseActiveXEntry(std::string_view text)
{
    // The split is at the last semicolon, so a path with its own semicolons, like
    // "C:\odd;name\lib.dll;0", keeps them.
    const auto semicolon = text.find_last_of(';');
    if (semicolon != std::string_view::npos) {
        const std::string mark = rtl::Trim(text.substr(semicolon + 1));
        // Only a trimmed "0" or "1" counts as the mark; "C:\a;b.dll" has "b.dll" after its
        // semicolon, so the whole text is the path.
        if (mark == "0" || mark == "1")
            return {std::string(text.substr(0, semicolon)), mark == "1"};
    }
    return {std::string(text), IsProgramServer(text)};
}

bool IsFullPath(std::string_view path)
{
    // Only ASCII letters name a drive, and a backslash must follow the colon, so the
    // drive-relative "C:a.txt" fails.
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && path[2] == '\\';
    // A network path needs something after its two backslashes.
    return drive || (path.size() > 2 && path[0] == '\\' && path[1] == '\\');
}

std::string UninstallerPathOf(std::string_view uninstallString)
{
    std::string_view text = uninstallString;
    // Bytes up to a blank, control characters included, are skipped; the unsigned cast keeps bytes
    // above 127 from counting as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    if (text.empty())
        return {};
    if (text.front() == '"') {
        auto close = text.find('"', 1);
        // Without a closing quote the rest of the text is the path; the result is trimmed.
        return rtl::Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    // Only a space ends an unquoted path; with none, npos takes the whole text.
    auto blank = text.find(' ');
    return std::string(text.substr(0, blank));
}

bool IsListSubkey(std::string_view name)
{
    // The optional counts as true for index 0, so "Files" itself is a list subkey.
    return rtl::SameText(name, ActiveXSubkey) || rtl::SameText(name, FoldersSubkey) || FilesSubkeyIndex(name);
}

std::vector<ListedEntry> ListedEntries(const std::vector<ListSubkey>& subkeys)
{
    // The texts of a subkey's entries in the order of their numbers.
    auto numbered = [](const ListSubkey& subkey, std::optional<int> (*numberOf)(std::string_view)) {
        // Value names that give no number, like "Entries", and texts that trim to nothing are
        // dropped, though kept texts stay untrimmed. Sorting by number puts "File2" before
        // "File10", and the stable sort keeps names with the same number, such as "File2" and
        // "file2", in the order read.
        std::vector<std::pair<int, std::string>> entries;
        for (const auto& [name, text] : subkey.Values)
            if (const auto n = numberOf(name); n && !rtl::Trim(text).empty())
                entries.emplace_back(*n, text);
        std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
        return entries;
    };
    std::vector<ListedEntry> listed;
    for (const auto& subkey : subkeys)
        if (rtl::SameText(subkey.Name, ActiveXSubkey))
            for (const auto& [n, text] : numbered(subkey, EntryNumber)) {
                ActiveXFile server = ParseActiveXEntry(text);
                // Every subkey named "ActiveX" in any case adds its servers, in the order the
                // subkeys are given.
                listed.push_back({ListKind::Server, std::move(server.Path), server.ProgramServer});
            }
    std::vector<std::pair<int, const ListSubkey*>> fileKeys;
    for (const auto& subkey : subkeys)
        if (const auto k = FilesSubkeyIndex(subkey.Name))
            fileKeys.emplace_back(*k, &subkey);
    // Subkeys with the same index, such as "Files" and "Files0", keep their given order.
    std::stable_sort(fileKeys.begin(), fileKeys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (const auto& [k, subkey] : fileKeys)
        for (const auto& [n, text] : numbered(*subkey, EntryNumber))
            listed.push_back({ListKind::File, text, false});
    // Folders come last, after every file.
    for (const auto& subkey : subkeys)
        if (rtl::SameText(subkey.Name, FoldersSubkey))
            for (const auto& [n, text] : numbered(subkey, FolderNumber))
                listed.push_back({ListKind::Folder, text, false});
    return listed;
}

}  // namespace kit::uninstall_layout
