// The length-prefixed fixed-capacity string of record formats, string[N]:
// one length byte, then N bytes of text in the Windows ANSI code page
// (string[80] takes 81 bytes). Unused bytes are written as zeros.
//   ShortStringSize
//   ReadShortStringAnsi, WriteShortStringAnsi   raw code-page bytes
//   ReadShortString, WriteShortString           UTF-8 text, converted at the field
//   ReadShortStringAt, WriteShortStringAt       UTF-8 text of the field at an offset of a record
//   FitsShortString                             whether UTF-8 text is stored whole, uncut
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rtl {

class TStream;

// Bytes a string[capacity] field takes (capacity must be 1..255).
constexpr std::size_t ShortStringSize(std::size_t capacity) { return capacity + 1; }

// Reads the field at the start of `field`. A length byte above `capacity` or
// above the bytes the span holds is clamped; bytes past the span are never
// read (an empty span gives ""). Throws EConvertError for a capacity of 0 or > 255.
std::string ReadShortStringAnsi(std::span<const std::uint8_t> field, std::size_t capacity);
// Writes the full field (ShortStringSize(capacity) bytes) at the start of
// `field`: text longer than `capacity` is cut, the rest zero-filled. Throws
// EWriteError when `field` is shorter than the field.
void WriteShortStringAnsi(std::span<std::uint8_t> field, std::size_t capacity, std::string_view ansi);

// Stream forms: read or write exactly ShortStringSize(capacity) bytes (a
// short read throws EReadError), with the same clamping, cutting and zero fill.
std::string ReadShortStringAnsi(TStream& stream, std::size_t capacity);
void WriteShortStringAnsi(TStream& stream, std::size_t capacity, std::string_view ansi);

// UTF-8 forms. Writing converts to the code page first (EConvertError naming
// the text when a character has no code-page byte), then cuts to `capacity`.
std::string ReadShortString(std::span<const std::uint8_t> field, std::size_t capacity);
void WriteShortString(std::span<std::uint8_t> field, std::size_t capacity, std::string_view utf8);
std::string ReadShortString(TStream& stream, std::size_t capacity);
void WriteShortString(TStream& stream, std::size_t capacity, std::string_view utf8);

// Record forms: the field that starts `at` bytes into `record`. Reading is
// limited to the bytes present, so a record cut short gives what it holds
// ("" when the field starts past its end).
std::string ReadShortStringAt(std::span<const std::uint8_t> record, std::size_t at, std::size_t capacity);
void WriteShortStringAt(std::span<std::uint8_t> record, std::size_t at, std::size_t capacity, std::string_view utf8);

// True when the UTF-8 text converts to the code page and its bytes there
// (not its UTF-8 bytes) fit `capacity`: a field written with it holds the
// whole text and reads back the same.
bool FitsShortString(std::string_view utf8, std::size_t capacity) noexcept;

}  // namespace rtl
