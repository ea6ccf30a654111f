// Unpacking a program the maker carries: a sound resource gives the
// program's bytes, a damaged one the message naming it, before any byte is
// written anywhere.
#include <maker/PackedProgram.h>

#include <rtl/Exception.h>

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace maker {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A program of some size, neither all alike nor random.
Bytes Program()
{
    // i >> 9 steps once every 512 bytes, so the pattern keeps changing but still deflates. For
    // example, byte 513 is (3591 ^ 1) & 0xFF = 6.
    Bytes bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    return bytes;
}

// The mark, `statedSize` little-endian, then `program` deflated.
Bytes Packed(const Bytes& program, std::uint32_t statedSize)
{
    // Four bytes of mark, then four of stated size, so the deflate stream starts at offset 8. That
    // is why Prefix(sound, 8) is "header alone" and Prefix(sound, 6) cuts the size.
    Bytes packed{'L', 'Z', 'P', 'K'};
    for (int i = 0; i < 4; ++i)
        packed.push_back(static_cast<std::uint8_t>(statedSize >> (8 * i)));
    // compressBound gives the worst-case room. compress2 then lowers `length` to the bytes it
    // actually wrote, here at level 9, ending with zlib's 4-byte Adler-32 trailer.
    uLongf length = compressBound(static_cast<uLong>(program.size()));
    Bytes stream(length);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(compress2(stream.data(), &length, program.data(), static_cast<uLong>(program.size()), 9), Z_OK);
    // Only the first `length` bytes are real stream; the rest of the buffer is unused room.
    packed.insert(packed.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
    return packed;
}

// The usual packing, with the stated size equal to the program's true size.
Bytes Packed(const Bytes& program) { return Packed(program, static_cast<std::uint32_t>(program.size())); }

// Turns the outcome into text: the what() of an rtl::Exception, or "unpacked" if nothing is
// thrown. Any other exception type passes straight through to the test.
std::string UnpackMessage(const Bytes& packed)
{
    try {
        UnpackProgram(packed, "PROGRAM3");
    } catch (const rtl::Exception& e) {
        return e.what();
    }
    return "unpacked";
}

TEST(PackedProgram, SoundResourceGivesTheProgram)
{
    // Both a large program and a two-byte one must come back byte for byte.
    EXPECT_EQ(UnpackProgram(Packed(Program()), "PROGRAM1"), Program());
    EXPECT_EQ(UnpackProgram(Packed(Bytes{'M', 'Z'}), "PROGRAM1"), (Bytes{'M', 'Z'}));
}

struct Damage {
    const char* what;
    Bytes packed;
};

Bytes With(Bytes packed, std::size_t at, std::uint8_t value)
{
    packed.at(at) = value;
    return packed;
}

// The first `length` bytes of `packed`.
Bytes Prefix(const Bytes& packed, std::size_t length)
{
    return Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
}

Bytes Extended(Bytes packed)
{
    packed.push_back(0);
    return packed;
}

TEST(PackedProgram, DamagedResourceNamesItself)
{
    const Bytes program = Program();
    const Bytes sound = Packed(program);
    const auto size = static_cast<std::uint32_t>(program.size());
    // Each entry breaks exactly one part of an otherwise sound resource, or gives a wrong stated
    // size. The stated sizes cover one byte off either way, zero, one over the maximum and the
    // largest 32-bit value.
    const Damage damages[] = {
        {"empty", {}},
        {"header cut short", Prefix(sound, 6)},
        {"header alone", Prefix(sound, 8)},
        {"another mark", With(sound, 0, 'M')},
        {"the program unpacked, not packed", program},
        {"states a byte more", Packed(program, size + 1)},
        {"states a byte less", Packed(program, size - 1)},
        {"states nothing", Packed(program, 0)},
        {"states more than any program", Packed(program, static_cast<std::uint32_t>(kMaxPackedProgramSize + 1))},
        {"states 4 GB", Packed(program, 0xFFFFFFFFu)},
        {"stream cut short", Prefix(sound, sound.size() - 100)},
        {"checksum cut off", Prefix(sound, sound.size() - 4)},
        {"a byte after the stream", Extended(sound)},
        {"a byte of the stream changed", With(sound, sound.size() / 2, static_cast<std::uint8_t>(~sound[sound.size() / 2]))},
        {"checksum wrong", With(sound, sound.size() - 1, static_cast<std::uint8_t>(sound.back() + 1))},
    };
    // Every damage, whether in the mark, the stated size or the stream, must give the same
    // message, and it must name the resource passed in. The `what` label only names the failing
    // case in the test output.
    for (const Damage& damage : damages)
        EXPECT_EQ(UnpackMessage(damage.packed), "The program's resource PROGRAM3 is damaged") << damage.what;
}

}  // namespace
}  // namespace maker
