// string[N] fields: golden bytes, clamping of forged length bytes, zero fill,
// cutting, and the code-page conversion at the field.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/ShortString.h"
#include "rtl/Streams.h"

using Bytes = std::vector<std::uint8_t>;

TEST(ShortString, WriteGoldenBytesWithZeroFill)
{
    Bytes field(6, 0xAA);
    rtl::WriteShortStringAnsi(field, 5, "abc");
    EXPECT_EQ(field, (Bytes{3, 'a', 'b', 'c', 0, 0}));

    rtl::WriteShortStringAnsi(field, 5, "");
    EXPECT_EQ(field, (Bytes{0, 0, 0, 0, 0, 0}));

    // Longer text is cut to the capacity.
    rtl::WriteShortStringAnsi(field, 5, "abcdefgh");
    EXPECT_EQ(field, (Bytes{5, 'a', 'b', 'c', 'd', 'e'}));

    // Bytes after the field are left alone.
    Bytes bigger(8, 0xAA);
    rtl::WriteShortStringAnsi(bigger, 5, "x");
    EXPECT_EQ(bigger, (Bytes{1, 'x', 0, 0, 0, 0, 0xAA, 0xAA}));

    Bytes tooSmall(5);
    EXPECT_THROW(rtl::WriteShortStringAnsi(tooSmall, 5, "abc"), rtl::EWriteError);
}

TEST(ShortString, ReadClampsForgedLengths)
{
    struct Case {
        Bytes field;
        std::size_t capacity;
        std::string want;
    };
    const Case cases[] = {
        {{3, 'a', 'b', 'c', 0, 0}, 5, "abc"},
        {{9, 'a', 'b', 'c', 'd', 'e', 'f'}, 5, "abcde"},  // above the capacity
        {{200, 'x', 'y'}, 80, "xy"},                      // above the bytes there
        {{255}, 255, ""},
        {{}, 80, ""},
        {{0, 'a', 'b'}, 2, ""},
        {{2, 'a', 0}, 2, std::string("a\0", 2)},  // bytes kept as they are
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::ReadShortStringAnsi(c.field, c.capacity), c.want);
    EXPECT_THROW(rtl::ReadShortStringAnsi(Bytes{1, 'a'}, 0), rtl::EConvertError);
    EXPECT_THROW(rtl::ReadShortStringAnsi(Bytes{1, 'a'}, 256), rtl::EConvertError);
}

TEST(ShortString, StreamFormsTakeTheWholeField)
{
    rtl::TMemoryStream s;
    rtl::WriteShortString(s, 80, "Caf\xC3\xA9 \xE2\x82\xAC");  // "Café €"
    EXPECT_EQ(s.Size(), 81);
    Bytes want(81, 0);
    want[0] = 6;
    const std::uint8_t text[] = {'C', 'a', 'f', 0xE9, ' ', 0x80};
    std::copy(std::begin(text), std::end(text), want.begin() + 1);
    EXPECT_EQ(s.Vector(), want);

    s.WriteUInt8(0x7F);  // the next field must start right after
    s.SetPosition(0);
    EXPECT_EQ(rtl::ReadShortString(s, 80), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(s.Position(), 81);
    EXPECT_EQ(s.ReadUInt8(), 0x7F);

    // A forged length byte is clamped, and the whole field is still consumed.
    rtl::TMemoryStream forged(Bytes{250, 'a', 'b', 'c', 'd'});
    EXPECT_EQ(rtl::ReadShortStringAnsi(forged, 3), "abc");
    EXPECT_EQ(forged.Position(), 4);

    rtl::TMemoryStream shortField(Bytes{3, 'a'});
    EXPECT_THROW(rtl::ReadShortStringAnsi(shortField, 3), rtl::EReadError);
}

TEST(ShortString, TextOutsideTheCodePageIsRefused)
{
    Bytes field(16, 0xAA);
    EXPECT_THROW(rtl::WriteShortString(field, 15, "name \xE4\xB8\xAD"), rtl::EConvertError);  // CJK
    EXPECT_EQ(field, Bytes(16, 0xAA));                                                        // nothing written

    rtl::WriteShortString(field, 15, "\xC3\xA9");
    EXPECT_EQ(field[0], 1);
    EXPECT_EQ(field[1], 0xE9);
    EXPECT_EQ(rtl::ReadShortString(field, 15), "\xC3\xA9");
}

// Lengths count the code page's bytes: "é" is two UTF-8 bytes and one field byte.
TEST(ShortString, FitsCountsCodePageBytes)
{
    const std::string eAcute = "\xC3\xA9";
    struct Case {
        std::string text;
        std::size_t capacity;
        bool fits;
    };
    const Case cases[] = {
        {"", 0, true},
        {std::string(80, 'a'), 80, true},
        {std::string(81, 'a'), 80, false},
        {std::string(79, 'a') + eAcute, 80, true},  // 81 UTF-8 bytes, 80 in the field
        {std::string(80, 'a') + eAcute, 80, false},
        {"\xD0\x9F\xD0\xBB\xD1\x8F\xD0\xB6.jpg", 80, false},  // Cyrillic: no byte of the code page
        {"\xFF", 80, false},                                  // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtl::FitsShortString(c.text, c.capacity), c.fits) << c.text.size() << " " << c.capacity;
}
