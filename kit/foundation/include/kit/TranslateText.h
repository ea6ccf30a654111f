// The one route by which a kit message is translated.
//
//   TranslateText          English text -> the current language
//   TTextTranslation       the translator's entry point
//   CurrentTextTranslation hook: set by the translator that becomes current
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Translates an English text into the current translator's target language,
// or returns it unchanged. The translator sets this while it is the current
// one and clears it when it goes; until a translator exists it is empty and
// every text stays English.
using TTextTranslation = std::string (*)(std::string_view EnglishText);
extern TTextTranslation CurrentTextTranslation;

// Text translated from English, or Text unchanged when there is no current
// translator or no entry for it.
std::string TranslateText(std::string_view Text);

}  // namespace kit
