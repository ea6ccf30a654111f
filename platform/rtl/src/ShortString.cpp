// string[N] fields: read with clamping, written with zero fill.
#include "rtl/ShortString.h"

#include <algorithm>
#include <vector>

#include "rtl/AnsiText.h"
#include "rtl/Exception.h"
#include "rtl/Streams.h"

namespace rtl {

namespace {

void CheckCapacity(std::size_t capacity)
{
    if (capacity == 0 || capacity > 255)
        throw EConvertError("Invalid string capacity %u (1 to 255 allowed)", {capacity});
}

}  // namespace

std::string ReadShortStringAnsi(std::span<const std::uint8_t> field, std::size_t capacity)
{
    CheckCapacity(capacity);
    if (field.empty())
        return {};
    // The length is clamped three ways: by the stored length byte, by the capacity, and by the
    // bytes actually present after that byte. For example, a 4-byte field whose first byte is 200,
    // with capacity 10, gives min(200, 10, 3) = 3 characters.
    std::size_t length = std::min<std::size_t>({field[0], capacity, field.size() - 1});
    return std::string(reinterpret_cast<const char*>(field.data() + 1), length);
}

void WriteShortStringAnsi(std::span<std::uint8_t> field, std::size_t capacity, std::string_view ansi)
{
    CheckCapacity(capacity);
    // The field must hold the whole fixed ShortStringSize(capacity) bytes, even when the text is
    // short, because the padding is written too.
    const std::size_t size = ShortStringSize(capacity);
    if (field.size() < size)
        throw EWriteError("A string[%u] field needs %u bytes, only %u available", {capacity, size, field.size()});
    // Text longer than the capacity is cut bytewise. With capacity 5, "abcdefg" stores length 5
    // and "abcde".
    const std::size_t length = std::min(ansi.size(), capacity);
    field[0] = static_cast<std::uint8_t>(length);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(ansi.data()), length, field.begin() + 1);
    // Zero-fills from just after the text to the end of the fixed size, so no bytes of an earlier,
    // longer value survive. Bytes of the span beyond that size are left as they were.
    std::fill(field.begin() + 1 + static_cast<std::ptrdiff_t>(length),
              field.begin() + static_cast<std::ptrdiff_t>(size), 0);
}

std::string ReadShortStringAnsi(TStream& stream, std::size_t capacity)
{
    CheckCapacity(capacity);
    // CheckCapacity must run first, because it bounds the capacity that sizes the read into this
    // 256-byte buffer.
    std::uint8_t buf[256];
    // Reads the full fixed-size field, padding included, so the stream ends up just past the field
    // whatever length is stored.
    stream.ReadBuffer(buf, ShortStringSize(capacity));
    return ReadShortStringAnsi(std::span<const std::uint8_t>(buf, ShortStringSize(capacity)), capacity);
}

void WriteShortStringAnsi(TStream& stream, std::size_t capacity, std::string_view ansi)
{
    CheckCapacity(capacity);
    std::uint8_t buf[256];
    std::span<std::uint8_t> field(buf, ShortStringSize(capacity));
    WriteShortStringAnsi(field, capacity, ansi);
    stream.WriteBuffer(field.data(), field.size());
}

std::string ReadShortString(std::span<const std::uint8_t> field, std::size_t capacity)
{
    // Clamping happens before conversion, so the capacity limits ANSI bytes, not UTF-8 bytes or
    // characters.
    return AnsiToUtf8(ReadShortStringAnsi(field, capacity));
}

void WriteShortString(std::span<std::uint8_t> field, std::size_t capacity, std::string_view utf8)
{
    // Converts to ANSI first, so truncation to the capacity counts ANSI bytes.
    WriteShortStringAnsi(field, capacity, Utf8ToAnsi(utf8));
}

std::string ReadShortStringAt(std::span<const std::uint8_t> record, std::size_t at, std::size_t capacity)
{
    // An offset at or past the record end reads as an empty string. The write counterpart throws
    // instead.
    if (at >= record.size())
        return {};
    // The size is cut to what remains of the record, so a field truncated by the record end still
    // reads; ReadShortStringAnsi then clamps the length to the bytes present.
    const std::size_t size = std::min(ShortStringSize(capacity), record.size() - at);
    return ReadShortString(record.subspan(at, size), capacity);
}

void WriteShortStringAt(std::span<std::uint8_t> record, std::size_t at, std::size_t capacity, std::string_view utf8)
{
    // An offset equal to the record size passes this test. The empty subspan then fails
    // WriteShortStringAnsi's size check with EWriteError.
    if (at > record.size())
        throw EWriteError("A text field lies beyond the end of its record");
    WriteShortString(record.subspan(at), capacity, utf8);
}

std::string ReadShortString(TStream& stream, std::size_t capacity)
{
    return AnsiToUtf8(ReadShortStringAnsi(stream, capacity));
}

void WriteShortString(TStream& stream, std::size_t capacity, std::string_view utf8)
{
    WriteShortStringAnsi(stream, capacity, Utf8ToAnsi(utf8));
}

bool FitsShortString(std::string_view utf8, std::size_t capacity) noexcept
{
    // The converted ANSI byte count is compared against the capacity. Any exception from the
    // conversion is caught so that the noexcept promise holds; it reports false.
    if (!IsAnsiRepresentable(utf8))
        return false;
    try {
        return Utf8ToAnsi(utf8).size() <= capacity;
    } catch (...) {
        return false;
    }
}

}  // namespace rtl
