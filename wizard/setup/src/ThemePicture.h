// The picture beside the setup's wizard pages: a night sky over a dark
// hill, drawn in code at the size of the pages' picture panel.
#pragma once

#include <vcl/Picture.h>

namespace setup {

void DrawThemePicture(vcl::TPicture& Picture);

}  // namespace setup
