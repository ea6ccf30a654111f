// The placement rule of the kit's windows.
#include "wizard/DialogPlacement.h"

#include <cmath>

namespace wizard {

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -0.5 (floor -1, low odd)
// gives 0. Other fractions round to the nearest integer.
int RoundHalfEven(double Value) noexcept
{
    const double floor = std::floor(Value);
    const double fraction = Value - floor;
    if (fraction < 0.5)
        return static_cast<int>(floor);
    if (fraction > 0.5)
        return static_cast<int>(floor) + 1;
    const int low = static_cast<int>(floor);
    return (low % 2 == 0) ? low : low + 1;
}

namespace {

enum class TColumn { Left, Centre, Right };
enum class TRow { Top, Centre, Bottom };

// Any position not listed, including the centre ones, counts as the centre column; RowOf treats
// its unlisted positions the same way.
TColumn ColumnOf(TTarvelDialogPosition Position) noexcept
{
    switch (Position) {
    case tdpCenterLeft:
    case tdpBottomLeft:
    case tdpTopLeft:
        return TColumn::Left;
    case tdpCenterRight:
    case tdpBottomRight:
    case tdpTopRight:
        return TColumn::Right;
    default:
        return TColumn::Centre;
    }
}

TRow RowOf(TTarvelDialogPosition Position) noexcept
{
    switch (Position) {
    case tdpBottomLeft:
    case tdpBottomCenter:
    case tdpBottomRight:
        return TRow::Bottom;
    case tdpTopLeft:
    case tdpTopCenter:
    case tdpTopRight:
        return TRow::Top;
    default:
        return TRow::Centre;
    }
}

}  // namespace

TDialogBounds PlaceDialog(TTarvelDialogPosition Position, const TPlacementInput& In) noexcept
{
    // Centre coordinates use half-even rounding, e.g. a screen 800 wide and a window 301 wide give
    // 249.5, which becomes 250.
    const int cx = RoundHalfEven(In.ScreenWidth * 0.5 - In.Width * 0.5);
    const int cy = RoundHalfEven(In.ScreenHeight * 0.5 - In.Height * 0.5);
    TDialogBounds bounds{0, 0, In.Width, In.Height};
    switch (ColumnOf(Position)) {
    case TColumn::Left:
        bounds.Left = In.LeftOffset;
        break;
    case TColumn::Centre:
        bounds.Left = cx + In.LeftOffset;
        break;
    case TColumn::Right:
        // Right-hand placement measures the offset inward from the right edge of the screen.
        bounds.Left = In.ScreenWidth - In.Width - In.LeftOffset;
        break;
    }
    switch (RowOf(Position)) {
    case TRow::Centre:
        bounds.Top = cy + In.TopOffset;
        break;
    case TRow::Bottom:
        // Bottom placement also subtracts the caption height, so the offset counts upward from
        // above the caption.
        bounds.Top = In.ScreenHeight - In.CaptionHeight - In.Height - In.TopOffset;
        break;
    case TRow::Top:
        bounds.Top = In.TopOffset;
        break;
    }
    return bounds;
}

// A window as wide as the screen or wider is clamped to the full width at x 0; otherwise it is
// centred, e.g. text 500 plus extra 100 on a screen of 800 gives left 100 and width 600.
TStatusSpan StatusWindowSpan(int TextWidth, int Extra, int ScreenWidth) noexcept
{
    const int width = TextWidth + Extra;
    if (width >= ScreenWidth)
        return TStatusSpan{0, ScreenWidth};
    return TStatusSpan{RoundHalfEven(ScreenWidth * 0.5 - width * 0.5), width};
}

}  // namespace wizard
