// The name of the file the compressor writes beside its destination until
// the file is complete:
//   FreshTempFileName  a new name nobody can guess, "~tvl", sixteen hex
//                      digits, ".tmp"
//   IsTempFileName     whether a file name has exactly that form: what a run
//                      that was killed left behind, to be swept away
// Portable, and without Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace kit {

namespace tempname {

inline constexpr std::string_view Prefix = "~tvl";
inline constexpr std::string_view Extension = ".tmp";
inline constexpr std::size_t Digits = 16;

// ASCII only: no locale decides what the name is.
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameNoCase(std::string_view text, std::string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Lower(text[i]) != lowerWord[i])
            return false;
    return true;
}

constexpr bool IsHexDigit(char c)
{
    const char l = Lower(c);
    return (l >= '0' && l <= '9') || (l >= 'a' && l <= 'f');
}

}  // namespace tempname

// A fresh name in `folder`, which stands in front of it as given (with its
// path delimiter; empty: the current folder). Its digits come from the
// system's random source, so another program cannot put a file of its own
// there in advance.
inline std::string FreshTempFileName(std::string_view folder)
{
    std::random_device random;
    const std::uint64_t value =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(random())) << 32) | static_cast<std::uint32_t>(random());
    static constexpr char hex[] = "0123456789abcdef";
    std::string name(folder);
    name += tempname::Prefix;
    for (int shift = static_cast<int>(tempname::Digits) * 4 - 4; shift >= 0; shift -= 4)
        name += hex[(value >> shift) & 15];
    name += tempname::Extension;
    return name;
}

// True for a bare file name "~tvl" + 16 hex digits + ".tmp", without regard
// to case; every other name (a folder in front, another prefix, fewer
// digits) is not one.
constexpr bool IsTempFileName(std::string_view name)
{
    using namespace tempname;
    if (name.size() != Prefix.size() + Digits + Extension.size())
        return false;
    if (!SameNoCase(name.substr(0, Prefix.size()), Prefix) ||
        !SameNoCase(name.substr(Prefix.size() + Digits), Extension))
        return false;
    for (char c : name.substr(Prefix.size(), Digits))
        if (!IsHexDigit(c))
            return false;
    return true;
}

}  // namespace kit
