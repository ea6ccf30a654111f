// Code pages through Win32's own tables.
#include "SystemCodePage.h"

#include <windows.h>

namespace rtl::detail {

std::optional<std::string> SystemCodePageToUtf8(unsigned codePage, std::string_view bytes)
{
    if (!IsValidCodePage(codePage))
        return std::nullopt;
    if (bytes.empty())
        return std::string();
    // Without MB_ERR_INVALID_CHARS a sequence without a character becomes the
    // code page's default character (U+FFFD or "?"): the text is still read.
    const int count = static_cast<int>(bytes.size());
    const int wide = MultiByteToWideChar(codePage, 0, bytes.data(), count, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), count, text.data(), wide);
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), length, nullptr, nullptr);
    return out;
}

std::optional<std::string> SystemUtf8ToCodePage(unsigned codePage, std::string_view utf8)
{
    if (!IsValidCodePage(codePage))
        return std::nullopt;
    if (utf8.empty())
        return std::string();
    const int count = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), count, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), count, text.data(), wide);
    // No best-fit ("é" stored as "e") and no default character: a character
    // without its own byte form makes the conversion fail.
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), wide, out.data(), length, nullptr, &usedDefault);
    // Best-fit can still map a character onto another one that converts back
    // differently: only an exact round trip counts.
    if (usedDefault || SystemCodePageToUtf8(codePage, out) != std::string(utf8))
        return std::nullopt;
    return out;
}

}  // namespace rtl::detail
