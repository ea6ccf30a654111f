// Code page <-> UTF-8: Windows-1252 and UTF-8 by our own tables, the rest
// through the system's.
#include "rtl/CodePage.h"

#include "Utf8Codec.h"
#include "rtl/AnsiText.h"
#include "rtl/Exception.h"
#include "system/SystemCodePage.h"

namespace rtl {

namespace {

// The Unicode replacement character, written in place of each byte that does not begin a
// well-formed UTF-8 sequence.
constexpr long kReplacement = 0xFFFD;

[[noreturn]] void ThrowUnknownCodePage(TCodePage codePage)
{
    throw EConvertError("The code page %d is not known on this computer", {static_cast<int>(codePage)});
}

// Empty text counts as valid; the decoder advances `i` past each sequence and returns a negative
// value at the first malformed one.
bool IsValidUtf8(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size())
        if (detail::DecodeUtf8(text, i) < 0)
            return false;
    return true;
}

}  // namespace

std::string SanitizeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const long cp = detail::DecodeUtf8(text, i);
        // Decoding resumes one byte after the bad start rather than where the decoder stopped, so
        // each bad byte gets its own replacement: two stray continuation bytes become two U+FFFD.
        if (cp < 0) {
            detail::EncodeUtf8(kReplacement, out);
            i = start + 1;
        } else {
            // Well-formed sequences are copied from the input as they are, not re-encoded.
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

std::string CodePageToUtf8(TCodePage codePage, std::string_view bytes)
{
    if (codePage == cpWindows1252)
        return AnsiToUtf8(bytes);
    if (codePage == cpUtf8)
        return SanitizeUtf8(bytes);
    if (auto text = detail::SystemCodePageToUtf8(codePage, bytes))
        return *std::move(text);
    ThrowUnknownCodePage(codePage);
}

std::string Utf8ToCodePage(TCodePage codePage, std::string_view utf8)
{
    if (codePage == cpWindows1252)
        return Utf8ToAnsi(utf8);
    // Checked before the UTF-8 case so that invalid input throws instead of being copied; the
    // message shows the sanitized text so that it is itself valid UTF-8.
    if (!IsValidUtf8(utf8))
        throw EConvertError("The text \"%s\" is not valid UTF-8", {SanitizeUtf8(utf8)});
    if (codePage == cpUtf8)
        return std::string(utf8);
    if (auto bytes = detail::SystemUtf8ToCodePage(codePage, utf8))
        return *std::move(bytes);
    // The system rejected the text; a probe with empty text tells a code page the system does not
    // know from one that merely cannot hold some character.
    if (!detail::SystemCodePageToUtf8(codePage, {}))
        ThrowUnknownCodePage(codePage);
    throw EConvertError("The text \"%s\" holds characters the code page %d cannot store",
                        {std::string(utf8), static_cast<int>(codePage)});
}

std::optional<std::string> TryUtf8ToCodePage(TCodePage codePage, std::string_view utf8) noexcept
{
    try {
        return Utf8ToCodePage(codePage, utf8);
    } catch (...) {
        return std::nullopt;
    }
}

bool IsCodePageRepresentable(TCodePage codePage, std::string_view utf8) noexcept
{
    return TryUtf8ToCodePage(codePage, utf8).has_value();
}

}  // namespace rtl
