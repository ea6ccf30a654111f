#include "kit/exceptions_Tarvel.h"

#include "kit/TranslateText.h"

namespace kit {
namespace {

std::string FormatTranslated(std::string_view Fmt, std::initializer_list<rtl::FormatArg> Args)
{
    const std::string translated = TranslateText(Fmt);
    if (translated != Fmt) {
        // A table entry whose placeholders do not match the arguments must not
        // cost the user the message: fall back to the English template.
        try {
            return rtl::Format(translated, Args);
        } catch (const rtl::EConvertError&) {}
    }
    return rtl::Format(Fmt, Args);
}

}  // namespace

IException::IException(std::string_view Msg) : ECustomTarvelAbnormal(TranslateText(Msg)) {}

IException::IException(TFormatTag, std::string_view Fmt, std::initializer_list<rtl::FormatArg> Args)
    : ECustomTarvelAbnormal(FormatTranslated(Fmt, Args))
{}

}  // namespace kit
