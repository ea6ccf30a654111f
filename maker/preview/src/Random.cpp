/*
 * Hands out uniform random numbers from an engine seeded by mixing the steady and system clocks.
 */
#include "preview/Random.h"

#include <chrono>

namespace preview {

ClockRandomSource::ClockRandomSource()
    : engine_(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{}

std::uint32_t ClockRandomSource::Below(std::uint32_t bound)
{
    // A bound of 0 or 1 has one answer, 0; for 0, bound - 1 would also wrap.
    if (bound <= 1)
        return 0;
    std::uniform_int_distribution<std::uint32_t> pick(0, bound - 1);
    return pick(engine_);
}

}  // namespace preview
