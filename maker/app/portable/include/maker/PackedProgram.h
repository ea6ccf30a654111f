// PackedProgram.h - the form in which the maker carries the programs it
// writes out. A packed program is the mark "LZPK", the program's size as a
// 32-bit little-endian number, then the program as one zlib stream; the build
// makes them with scripts/pack-program.
//   kMaxPackedProgramSize   the largest program the maker unpacks
//   UnpackProgram           a program's bytes from its packed form
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace maker {

inline constexpr std::size_t kMaxPackedProgramSize = 64u << 20;

// The bytes of the program packed in `packed`, which is the resource `name`.
// Throws rtl::Exception naming the resource unless `packed` starts with the
// mark, states a size from 1 to kMaxPackedProgramSize, and its zlib stream
// ends exactly at the end of `packed` having given exactly that many bytes.
std::vector<std::uint8_t> UnpackProgram(std::span<const std::uint8_t> packed, std::string_view name);

}  // namespace maker
