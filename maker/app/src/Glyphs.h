// Small pictures drawn in code for the maker's picture buttons.
#pragma once

#include <vcl/Buttons.h>

namespace maker {

enum class TGlyphKind { Add, Play, Stop, Delete, Palette, Folder, ArrowLeft, ArrowRight };

// Draws a 16 x 16 glyph of `kind` into `glyph` (its bottom-left pixel is the
// transparent colour).
void DrawGlyph(vcl::TButtonGlyph& glyph, TGlyphKind kind);

}  // namespace maker
