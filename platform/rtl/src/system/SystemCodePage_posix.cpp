// Code pages through iconv's tables.
#include "SystemCodePage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace rtl::detail {

namespace {

struct IconvClose {
    void operator()(iconv_t handle) const noexcept { iconv_close(handle); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose>;

Converter Open(const std::string& to, const std::string& from)
{
    iconv_t handle = iconv_open(to.c_str(), from.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return Converter(handle);
}

std::string Name(unsigned codePage) { return "CP" + std::to_string(codePage); }

// Runs the conversion; on a sequence it cannot convert, `onBad` decides:
// it returns false to fail, or appends a replacement and returns true.
template <class OnBad>
bool Run(iconv_t handle, std::string_view in, std::string& out, OnBad&& onBad)
{
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dest = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = iconv(handle, &source, &left, &dest, &room);
        out.append(buffer, static_cast<std::size_t>(dest - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            if (!onBad(out))
                return false;
            ++source;
            --left;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> SystemCodePageToUtf8(unsigned codePage, std::string_view bytes)
{
    Converter converter = Open("UTF-8", Name(codePage));
    if (!converter)
        return std::nullopt;
    std::string out;
    Run(converter.get(), bytes, out, [](std::string& text) {
        text += "\xEF\xBF\xBD";
        return true;
    });
    return out;
}

std::optional<std::string> SystemUtf8ToCodePage(unsigned codePage, std::string_view utf8)
{
    Converter converter = Open(Name(codePage), "UTF-8");
    if (!converter)
        return std::nullopt;
    std::string out;
    if (!Run(converter.get(), utf8, out, [](std::string&) { return false; }))
        return std::nullopt;
    return out;
}

}  // namespace rtl::detail
