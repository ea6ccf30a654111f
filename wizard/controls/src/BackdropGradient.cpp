/*
 * Computes the colour bands of a gradient backdrop. GradientPlanFor maps each direction to an
 * ordered colour pair and two flags. GradientBands cuts a length into 256 bands, each with a
 * colour stepped between two colours by rounded integer scaling through MulDivRound.
 */
#include <wizard/BackdropGradient.h>

#include <cstdint>
#include <limits>

namespace wizard {

// Returns a*b/c rounded with halves away from zero, using a 64-bit product: (3,1,2) gives 2 and
// (-3,1,2) gives -2. It returns -1 on a zero divisor or a result beyond int.
int MulDivRound(int a, int b, int c) noexcept
{
    if (c == 0)
        return -1;
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Adding half the divisor away from zero before the truncating division
    // rounds halves away from zero.
    const std::int64_t half = divisor / 2;
    const std::int64_t result = (product < 0 ? product - half : product + half) / divisor;
    if (result > std::numeric_limits<int>::max() || result < -std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(result);
}

TGradientPlan GradientPlanFor(TDirection direction, TRgb start, TRgb end) noexcept
{
    switch (direction) {
    case bdUp:
        return {start, end, false, false};
    case bdDown:
        return {end, start, false, false};
    case bdLeft:
        return {start, end, true, false};
    case bdRight:
        return {end, start, true, false};
    case bdHorzIn:
        return {end, start, false, true};
    case bdHorzOut:
        return {start, end, false, true};
    case bdVertIn:
        return {start, end, true, true};
    case bdVertOut:
    // Any value outside the listed directions is handled as bdVertOut.
    default:
        return {end, start, true, true};
    }
}

namespace {

// One channel, i steps of `steps` from `from` toward `to`: i=0 gives from and i=steps gives to.
// From 0 to 255 over 255 steps, i=100 gives 100.
std::uint8_t Step(std::uint8_t from, std::uint8_t to, int i, int steps)
{
    return static_cast<std::uint8_t>(from + MulDivRound(i, to - from, steps));
}

}  // namespace

std::vector<TGradientBand> GradientBands(TRgb from, TRgb to, int length, bool mirrored)
{
    // Mirrored uses 128 colours, each for band i and band 255-i, so `to` lies in the middle;
    // otherwise there are 256 colours. Either way there are 256 bands: with length 512, band 0
    // spans 0 to 2 and its mirror 510 to 512.
    const int steps = mirrored ? 127 : 255;
    std::vector<TGradientBand> bands;
    bands.reserve(256);
    for (int i = 0; i <= steps; ++i) {
        const TRgb colour{Step(from.R, to.R, i, steps), Step(from.G, to.G, i, steps), Step(from.B, to.B, i, steps)};
        bands.push_back({MulDivRound(i, length, 256), MulDivRound(i + 1, length, 256), colour});
        if (mirrored)
            bands.push_back({MulDivRound(255 - i, length, 256), MulDivRound(256 - i, length, 256), colour});
    }
    return bands;
}

}  // namespace wizard
