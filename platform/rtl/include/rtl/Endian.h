// Little-endian field access on byte spans, for record codecs that read and
// write fields at explicit offsets. Bytes are assembled by shifting, so every
// platform and word size gives the same values. An access past the end of the
// span throws EReadError (load) or EWriteError (store).
//   LoadLE8/16/32/64, LoadLEI8/I16/I32/I64, LoadLEDouble
//   StoreLE8/16/32/64, StoreLEI16/I32/I64, StoreLEDouble
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rtl/Exception.h"

namespace rtl {

namespace detail {
// The offset test comes first so that size - offset cannot wrap around as unsigned. With size 4
// and offset 6, the subtraction alone would give a huge value and pass. A 4-byte read at offset 2
// of a 6-byte record passes (6 - 2 = 4); at offset 3 it throws.
inline void CheckLoad(std::size_t size, std::size_t offset, std::size_t width)
{
    if (offset > size || size - offset < width)
        throw EReadError("Read past the end of a record (offset %u, %u bytes, record of %u bytes)",
                         {offset, width, size});
}
// Same bounds rule as CheckLoad; StoreUnsigned calls it before writing anything, so a store that
// throws leaves the span untouched.
inline void CheckStore(std::size_t size, std::size_t offset, std::size_t width)
{
    if (offset > size || size - offset < width)
        throw EWriteError("Write past the end of a record (offset %u, %u bytes, record of %u bytes)",
                          {offset, width, size});
}
template <typename U>
U LoadUnsigned(std::span<const std::uint8_t> b, std::size_t offset)
{
    // The whole width is checked before the loop, so a partial read never produces a value.
    CheckLoad(b.size(), offset, sizeof(U));
    U v = 0;
    // Byte i fills bits 8i..8i+7. Bytes 0x34 0x12 give 0x1234. Narrow types are promoted to int
    // for the shift, so the result is cast back to U.
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<U>(static_cast<U>(b[offset + i]) << (8 * i));
    return v;
}
template <typename U>
void StoreUnsigned(std::span<std::uint8_t> b, std::size_t offset, U v)
{
    CheckStore(b.size(), offset, sizeof(U));
    // Writes bits 8i..8i+7 to byte i, least significant first: 0x1234 becomes 0x34 then 0x12.
    for (std::size_t i = 0; i < sizeof(U); ++i)
        b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace detail

inline std::uint8_t LoadLE8(std::span<const std::uint8_t> b, std::size_t offset)
{
    return detail::LoadUnsigned<std::uint8_t>(b, offset);
}
inline std::uint16_t LoadLE16(std::span<const std::uint8_t> b, std::size_t offset)
{
    return detail::LoadUnsigned<std::uint16_t>(b, offset);
}
inline std::uint32_t LoadLE32(std::span<const std::uint8_t> b, std::size_t offset)
{
    return detail::LoadUnsigned<std::uint32_t>(b, offset);
}
inline std::uint64_t LoadLE64(std::span<const std::uint8_t> b, std::size_t offset)
{
    return detail::LoadUnsigned<std::uint64_t>(b, offset);
}
// Signed loads reinterpret the unsigned bits as two's complement: byte 0xFF gives -1, and bytes FE
// FF give -2 as an int16.
inline std::int8_t LoadLEI8(std::span<const std::uint8_t> b, std::size_t offset)
{
    return static_cast<std::int8_t>(LoadLE8(b, offset));
}
inline std::int16_t LoadLEI16(std::span<const std::uint8_t> b, std::size_t offset)
{
    return static_cast<std::int16_t>(LoadLE16(b, offset));
}
inline std::int32_t LoadLEI32(std::span<const std::uint8_t> b, std::size_t offset)
{
    return static_cast<std::int32_t>(LoadLE32(b, offset));
}
inline std::int64_t LoadLEI64(std::span<const std::uint8_t> b, std::size_t offset)
{
    return static_cast<std::int64_t>(LoadLE64(b, offset));
}
// An IEEE 754 double stored as its 8 bytes, least significant first.
inline double LoadLEDouble(std::span<const std::uint8_t> b, std::size_t offset)
{
    // std::bit_cast keeps the stored 64-bit pattern as the double's exact bits, with no numeric
    // conversion.
    return std::bit_cast<double>(LoadLE64(b, offset));
}

inline void StoreLE8(std::span<std::uint8_t> b, std::size_t offset, std::uint8_t v)
{
    detail::StoreUnsigned<std::uint8_t>(b, offset, v);
}
inline void StoreLE16(std::span<std::uint8_t> b, std::size_t offset, std::uint16_t v)
{
    detail::StoreUnsigned<std::uint16_t>(b, offset, v);
}
inline void StoreLE32(std::span<std::uint8_t> b, std::size_t offset, std::uint32_t v)
{
    detail::StoreUnsigned<std::uint32_t>(b, offset, v);
}
inline void StoreLE64(std::span<std::uint8_t> b, std::size_t offset, std::uint64_t v)
{
    detail::StoreUnsigned<std::uint64_t>(b, offset, v);
}
// Signed stores go through the unsigned form: -1 becomes 0xFFFF and is written as FF FF, which
// LoadLEI16 reads back as -1.
inline void StoreLEI16(std::span<std::uint8_t> b, std::size_t offset, std::int16_t v)
{
    StoreLE16(b, offset, static_cast<std::uint16_t>(v));
}
inline void StoreLEI32(std::span<std::uint8_t> b, std::size_t offset, std::int32_t v)
{
    StoreLE32(b, offset, static_cast<std::uint32_t>(v));
}
inline void StoreLEI64(std::span<std::uint8_t> b, std::size_t offset, std::int64_t v)
{
    StoreLE64(b, offset, static_cast<std::uint64_t>(v));
}
inline void StoreLEDouble(std::span<std::uint8_t> b, std::size_t offset, double v)
{
    // Mirrors LoadLEDouble: the double's bits are written unchanged as a 64-bit little-endian
    // integer.
    StoreLE64(b, offset, std::bit_cast<std::uint64_t>(v));
}

}  // namespace rtl
