// The picture on the left of the engine's pages.
#pragma once

#include <vcl/Picture.h>

namespace engine {

// A night sky over a screen: drawn once, then the same picture every call.
const vcl::TPicture& SetupThemePicture();

}  // namespace engine
