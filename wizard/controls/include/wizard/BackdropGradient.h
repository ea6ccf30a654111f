// The backdrop's gradient as a list of bands, with no drawing: what a backdrop
// of a given size, direction and colours paints, band by band.
//   MulDivRound        a × b / c rounded to the nearest, halves away from zero
//   TDirection         the eight directions of a backdrop
//   TRgb               one colour as its red, green and blue bytes
//   TGradientPlan      the fill a direction asks for (from, to, orientation)
//   GradientPlanFor    the plan of a direction
//   TGradientBand      one band: a span along the gradient and its colour
//   GradientBands      the bands of a fill, in painting order
#pragma once

#include <cstdint>
#include <vector>

namespace wizard {

// a × b / c rounded to the nearest integer, halves away from zero, computed
// in 64 bits: the system's MulDiv. -1 when c is 0 or the result does not fit
// in 32 bits (as the system answers).
int MulDivRound(int a, int b, int c) noexcept;

// Where the start colour lies: bdUp paints it at the top, bdLeft at the left;
// the "In" and "Out" kinds mirror the fill about the middle.
enum TDirection : int { bdUp, bdDown, bdLeft, bdRight, bdHorzIn, bdHorzOut, bdVertIn, bdVertOut };

struct TRgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend constexpr bool operator==(const TRgb&, const TRgb&) = default;
};

// A fill from `From` (first band) to `To` (last band, or the middle when
// mirrored). Vertical bands run across the width (each band is a column
// span); horizontal bands run down the height (each band is a row span).
struct TGradientPlan {
    TRgb From;
    TRgb To;
    bool Vertical = false;
    bool Mirrored = false;
};

// The plan of `direction` for a backdrop going from `start` to `end`. A value
// beyond bdVertOut is painted as bdVertOut.
TGradientPlan GradientPlanFor(TDirection direction, TRgb start, TRgb end) noexcept;

// One band: [Begin, End) along the gradient (rows or columns), painted in
// Colour across the whole other dimension. A band may be empty when the
// length is short.
struct TGradientBand {
    int Begin = 0;
    int End = 0;
    TRgb Colour;
    friend constexpr bool operator==(const TGradientBand&, const TGradientBand&) = default;
};

// The bands of a fill over `length` pixels: 256 bands from `from` to `to`, or
// 128 mirrored pairs (band i and band 255 − i share a colour) that meet in the
// middle with `to`. In painting order: band i, then its mirror.
std::vector<TGradientBand> GradientBands(TRgb from, TRgb to, int length, bool mirrored);

}  // namespace wizard
