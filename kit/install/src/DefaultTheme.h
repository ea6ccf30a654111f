// The kit's own theme picture: what the wizard pages show beside their text
// when a setup program gives no picture of its own. Windows only.
#pragma once

#include <vcl/Picture.h>

namespace kit {

inline constexpr int DefaultThemeWidth = 117;
inline constexpr int DefaultThemeHeight = 290;

// Picture receives the kit's theme picture, DefaultThemeWidth by
// DefaultThemeHeight pixels: a box of setup disks under a fading sky.
void DrawDefaultTheme(vcl::TPicture& Picture);

}  // namespace kit
