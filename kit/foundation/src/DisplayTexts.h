// The display texts of the layer's components, as the translator sees them
// (Windows build). The layer has no run-time property lists, so this one
// place knows which texts of which kind of component a user reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rtl/Component.h"
#include "rtl/StringList.h"

namespace kit::texts {

using TTextMap = std::function<std::string(std::string_view)>;
using TLinesMap = std::function<rtl::TStringList(const rtl::TStringList&)>;

// Replaces each display text of Component (not of the components it owns)
// with Text(text), and a memo's lines as one block with Lines(lines). A text
// is set again only when it changed, so no change event runs for nothing.
void TranslateDisplayTexts(rtl::TComponent& Component, const TTextMap& Text, const TLinesMap& Lines);

}  // namespace kit::texts
