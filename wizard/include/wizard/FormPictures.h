// The small pictures the kit's windows show, drawn in code.
//   DrawUnzipPicture      a box with a page: files being processed
//   DrawTransferPicture   two screens and an arrow: a download
//   DrawStatusPicture     an hourglass: please wait
#pragma once

#include <vcl/Picture.h>

namespace wizard {

void DrawUnzipPicture(vcl::TPicture& Picture);
void DrawTransferPicture(vcl::TPicture& Picture);
void DrawStatusPicture(vcl::TPicture& Picture);

}  // namespace wizard
