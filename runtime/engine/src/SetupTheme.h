// The picture on the left of the engine's pages.
#pragma once

#include <vcl/Picture.h>

#include <memory>

namespace engine {

// A night sky over a screen.
std::unique_ptr<vcl::TPicture> SetupThemePicture();

}  // namespace engine
