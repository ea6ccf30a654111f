#include "kit/exceptions_Tarvel.h"

#include "kit/TranslateText.h"

namespace kit {

IException::IException(std::string_view Msg) : ECustomTarvelAbnormal(TranslateText(Msg)) {}

IException::IException(TFormatTag, std::string_view Fmt, std::initializer_list<rtl::FormatArg> Args)
    : ECustomTarvelAbnormal(FormatTranslated(Fmt, Args))
{}

}  // namespace kit
