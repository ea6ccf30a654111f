// The small pictures the kit's windows show, drawn in code.
//   DrawUnzipPicture      a box with a page: files being processed
//   DrawTransferPicture   two screens and an arrow: a download
//   DrawStatusPicture     an hourglass: please wait
//   DrawCancelGlyph       a cross, normal and greyed: a Cancel button's two glyphs
//   DrawDiskPicture       a floppy disk: the next-disk form
#pragma once

#include <vcl/Bitmap.h>
#include <vcl/Picture.h>

namespace wizard {

void DrawUnzipPicture(vcl::TPicture& Picture);
void DrawTransferPicture(vcl::TPicture& Picture);
void DrawStatusPicture(vcl::TPicture& Picture);
void DrawCancelGlyph(vcl::TBitmap& Glyph);
void DrawDiskPicture(vcl::TPicture& Picture);

}  // namespace wizard
