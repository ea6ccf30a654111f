// Install types: which kinds of installation include an object.
//
//   TInstallType      itFull, itDefault, itCompact, itAlways, itCustom (ordinals 0 to 4)
//   TInstallTypeSet   a set of them, one byte with bit n for ordinal n
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kit {

enum TInstallType : std::uint8_t {
    itFull = 0,
    itDefault = 1,
    itCompact = 2,
    itAlways = 3,
    itCustom = 4,
};

// Stored as its byte, so the value of [itAlways] is 8.
class TInstallTypeSet {
public:
    constexpr TInstallTypeSet() noexcept = default;
    constexpr TInstallTypeSet(std::initializer_list<TInstallType> Types) noexcept
    {
        for (TInstallType t : Types)
            bits_ = static_cast<std::uint8_t>(bits_ | Bit(t));
    }

    // The set whose byte is Value; bits above itCustom are dropped.
    static constexpr TInstallTypeSet FromByte(std::uint8_t Value) noexcept
    {
        TInstallTypeSet s;
        s.bits_ = static_cast<std::uint8_t>(Value & AllBits);
        return s;
    }
    constexpr std::uint8_t Byte() const noexcept { return bits_; }

    constexpr bool Empty() const noexcept { return bits_ == 0; }
    constexpr bool Contains(TInstallType Type) const noexcept { return (bits_ & Bit(Type)) != 0; }
    constexpr TInstallTypeSet With(TInstallType Type) const noexcept { return FromByte(bits_ | Bit(Type)); }
    constexpr TInstallTypeSet Without(TInstallType Type) const noexcept
    {
        return FromByte(static_cast<std::uint8_t>(bits_ & ~Bit(Type)));
    }

    friend constexpr bool operator==(TInstallTypeSet, TInstallTypeSet) noexcept = default;

private:
    static constexpr std::uint8_t AllBits = 0x1F;
    static constexpr std::uint8_t Bit(TInstallType Type) noexcept
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(Type));
    }

    std::uint8_t bits_ = 0;
};

static_assert(sizeof(TInstallTypeSet) == 1);
static_assert(TInstallTypeSet{itAlways}.Byte() == 8);

}  // namespace kit
