#include "kit/TranslateText.h"

namespace kit {

TTextTranslation CurrentTextTranslation = nullptr;

std::string TranslateText(std::string_view Text)
{
    if (CurrentTextTranslation)
        return CurrentTextTranslation(Text);
    return std::string(Text);
}

}  // namespace kit
