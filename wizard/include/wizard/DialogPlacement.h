// Where the kit's windows go on the screen. Portable: plain arithmetic.
//
//   TTarvelDialogPosition   the nine screen anchors, a row and a column each
//   TPlacementInput         the screen, the window and the offsets
//   TDialogBounds           a window's place and size
//   RoundHalfEven           a value to the nearest integer, halves to the even one
//   PlaceDialog             the placement rule of the wizard and the copy windows
//   StatusWindowSpan        the status window's Left and Width for a text
#pragma once

#include <cstdint>

namespace wizard {

enum TTarvelDialogPosition : std::uint8_t {
    tdpCenterLeft = 0,
    tdpCenter = 1,
    tdpCenterRight = 2,
    tdpBottomLeft = 3,
    tdpBottomCenter = 4,
    tdpBottomRight = 5,
    tdpTopLeft = 6,
    tdpTopCenter = 7,
    tdpTopRight = 8,
};

struct TPlacementInput {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int Width = 0;  // the window's outer size
    int Height = 0;
    int LeftOffset = 0;
    int TopOffset = 0;
    int CaptionHeight = 0;  // one caption bar (SM_CYCAPTION)
};

struct TDialogBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TDialogBounds&) const = default;
};

// 102.5 gives 102 and 103.5 gives 104: the centre of an odd difference goes to
// the even pixel, so a window centres the same way on every screen.
int RoundHalfEven(double Value) noexcept;

// The anchor's column gives Left (left: the offset; centre: centred plus the
// offset; right: the offset from the right edge), its row gives Top (centre:
// centred plus the offset; bottom: the offset and one caption bar above the
// bottom edge; top: the offset). Width and Height are the window's own.
TDialogBounds PlaceDialog(TTarvelDialogPosition Position, const TPlacementInput& Input) noexcept;

struct TStatusSpan {
    int Left = 0;
    int Width = 0;
    bool operator==(const TStatusSpan&) const = default;
};

// The status window is as wide as its text plus its frame (Extra) and centred
// across the screen. A text too wide for the screen makes the window as wide
// as the screen, at Left 0: it never reaches past either edge.
TStatusSpan StatusWindowSpan(int TextWidth, int Extra, int ScreenWidth) noexcept;

}  // namespace wizard
