// The one route by which a kit message is translated.
//
//   TranslateText      English text -> the current translator's target language
//   FormatTranslated   a message template translated first, then formatted
//   SamePlaceholders   whether two templates take the same arguments
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace kit {

// Text translated from English through CurrentTranslator (cmp_TTranslator),
// or Text unchanged when there is no current translator or no entry for it.
std::string TranslateText(std::string_view Text);

// rtl::Format of the translated template with Args. A translated template
// that does not take the same arguments as the English one (another count,
// another kind, another argument in a place) is not used: the English
// template is formatted instead, so the user never sees a message built from
// the wrong arguments.
std::string FormatTranslated(std::string_view Fmt, std::initializer_list<rtl::FormatArg> Args);

// True when both templates are well formed and use the same arguments with
// the same directive letters (the order in the text may differ, as through
// "%1:s"); width and precision do not matter.
bool SamePlaceholders(std::string_view A, std::string_view B);

}  // namespace kit
