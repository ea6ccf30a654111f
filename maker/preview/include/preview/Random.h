// Random.h - the random source of the show's draws.
//   IRandomSource      : the seam; tests inject a scripted or seeded source
//   ClockRandomSource  : the production source, seeded once from the clock
#pragma once

#include <cstdint>
#include <random>

namespace preview {

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    // A uniformly drawn number in [0, bound); bound is at least 1.
    virtual std::uint32_t Below(std::uint32_t bound) = 0;
};

// Seeded once when made: a fresh seed before every draw would repeat the
// same numbers for draws that come within one tick of the clock.
class ClockRandomSource final : public IRandomSource {
public:
    ClockRandomSource();
    explicit ClockRandomSource(std::uint64_t seed) : engine_(seed) {}
    std::uint32_t Below(std::uint32_t bound) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace preview
