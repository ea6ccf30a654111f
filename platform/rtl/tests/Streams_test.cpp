// Streams: little-endian fields with exact bytes, exact-length reads, memory
// growth, and file streams on names with non-ASCII characters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TempFolder.h"
#include "rtl/Endian.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"

using Bytes = std::vector<std::uint8_t>;

TEST(Streams, LittleEndianFieldsHaveExactBytes)
{
    rtl::TMemoryStream s;
    s.WriteInt8(-1);
    s.WriteUInt8(0x80);
    s.WriteInt16(-2);
    s.WriteUInt16(0x1234);
    s.WriteInt32(-123456);
    s.WriteUInt32(0xDEADBEEF);
    s.WriteInt64(-2);
    s.WriteUInt64(0x0102030405060708ULL);
    s.WriteFloat64(1.5);
    s.WriteFloat64(-0.1);
    const Bytes want = {
        0xFF,                                            // int8 -1
        0x80,                                            // uint8
        0xFE, 0xFF,                                      // int16 -2
        0x34, 0x12,                                      // uint16
        0xC0, 0x1D, 0xFE, 0xFF,                          // int32 -123456
        0xEF, 0xBE, 0xAD, 0xDE,                          // uint32
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // int64 -2
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // uint64
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // 1.5
        0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF,  // -0.1
    };
    EXPECT_EQ(s.Vector(), want);

    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt8(), -1);
    EXPECT_EQ(s.ReadUInt8(), 0x80);
    EXPECT_EQ(s.ReadInt16(), -2);
    EXPECT_EQ(s.ReadUInt16(), 0x1234);
    EXPECT_EQ(s.ReadInt32(), -123456);
    EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadInt64(), -2);
    EXPECT_EQ(s.ReadUInt64(), 0x0102030405060708ULL);
    EXPECT_EQ(s.ReadFloat64(), 1.5);
    EXPECT_EQ(s.ReadFloat64(), -0.1);
    EXPECT_EQ(s.Position(), s.Size());

    // The span helpers read the same layout at explicit offsets.
    EXPECT_EQ(rtl::LoadLEI32(want, 6), -123456);
    EXPECT_EQ(rtl::LoadLE32(want, 10), 0xDEADBEEFu);
    EXPECT_EQ(rtl::LoadLEI64(want, 14), -2);
    EXPECT_EQ(rtl::LoadLEDouble(want, 38), -0.1);
    Bytes rec(8, 0);
    rtl::StoreLEDouble(rec, 0, 1.5);
    EXPECT_EQ(rec, Bytes(want.begin() + 30, want.begin() + 38));
    rtl::StoreLEI16(rec, 6, -2);
    EXPECT_EQ(rec[6], 0xFE);
    EXPECT_EQ(rec[7], 0xFF);
    EXPECT_THROW(rtl::LoadLE32(rec, 5), rtl::EReadError);
    const volatile std::size_t farOffset = SIZE_MAX;  // wraps around if added unchecked
    EXPECT_THROW(rtl::LoadLE16(rec, farOffset), rtl::EReadError);
    EXPECT_THROW(rtl::StoreLE64(rec, 1, 0), rtl::EWriteError);
}

TEST(Streams, ShortReadThrows)
{
    rtl::TMemoryStream s(Bytes{1, 2, 3});
    EXPECT_THROW(s.ReadInt32(), rtl::EReadError);
    s.SetPosition(0);
    std::uint8_t buf[4];
    EXPECT_EQ(s.Read(buf, 4), 3u);  // Read itself reports what it got
    EXPECT_EQ(s.Read(buf, 4), 0u);
    s.SetPosition(1);
    EXPECT_THROW(s.ReadBytes(3), rtl::EReadError);
    s.SetPosition(0);
    // A forged huge count fails on the data, not on memory.
    EXPECT_THROW(s.ReadBytes(SIZE_MAX / 2), rtl::EReadError);
    EXPECT_THROW(s.Seek(-1, rtl::TSeekOrigin::soBeginning), rtl::EStreamError);
}

TEST(Streams, MemoryStreamGrowsAndSeeksPastTheEnd)
{
    rtl::TMemoryStream s;
    Bytes chunk(1000);
    for (int i = 0; i < 3000; ++i) {
        std::memset(chunk.data(), i & 0xFF, chunk.size());
        s.WriteBuffer(chunk);
    }
    EXPECT_EQ(s.Size(), 3000000);
    EXPECT_EQ(s.Memory()[2999999], 2999 & 0xFF);
    EXPECT_EQ(s.Memory()[1000], 1);

    s.Seek(10, rtl::TSeekOrigin::soEnd);
    s.WriteUInt8(7);
    EXPECT_EQ(s.Size(), 3000011);
    EXPECT_EQ(s.Memory()[3000005], 0);  // the gap reads as zeros
    s.SetSize(5);
    EXPECT_EQ(s.Position(), 5);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);

    rtl::TMemoryStream src(Bytes{1, 2, 3, 4, 5});
    rtl::TMemoryStream dst;
    src.SetPosition(3);
    EXPECT_EQ(dst.CopyFrom(src, 2), 2);
    EXPECT_EQ(dst.CopyFrom(src, 0), 5);  // 0 = the whole source
    EXPECT_EQ(dst.Vector(), (Bytes{4, 5, 1, 2, 3, 4, 5}));
    EXPECT_THROW(dst.CopyFrom(src, 1), rtl::EReadError);  // source at its end
}

TEST(Streams, FileStreamWithNonAsciiName)
{
    TempFolder dir;
    const std::string name = dir.File("Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC.bin");  // Café € 日本
    {
        rtl::TFileStream f(name, rtl::fmCreate);
        f.WriteInt32(-5);
        f.WriteFloat64(2.25);
        EXPECT_EQ(f.Size(), 12);
    }
    EXPECT_TRUE(rtl::FileExists(name));
    EXPECT_EQ(rtl::FileSize(name), 12);
    {
        rtl::TFileStream f(name, rtl::fmOpenRead | rtl::fmShareDenyNone);
        EXPECT_EQ(f.ReadInt32(), -5);
        EXPECT_EQ(f.ReadFloat64(), 2.25);
        EXPECT_THROW(f.ReadUInt8(), rtl::EReadError);
        EXPECT_EQ(f.Write("x", 1), 0u);  // opened for reading only
    }
    {
        // Read and write mixed, then append at the end.
        rtl::TFileStream f(name, rtl::fmOpenReadWrite);
        EXPECT_EQ(f.ReadInt32(), -5);
        f.WriteFloat64(-1.0);
        f.SetPosition(0);
        f.WriteInt32(9);
        EXPECT_EQ(f.ReadFloat64(), -1.0);
        f.Seek(0, rtl::TSeekOrigin::soEnd);
        f.WriteUInt8(0xAB);
        EXPECT_EQ(f.Size(), 13);
        f.SetSize(4);
        EXPECT_EQ(f.Size(), 4);
    }
    rtl::TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(m.Vector(), (Bytes{9, 0, 0, 0}));

    const std::string copy = dir.File("\xC3\xBC-copy.bin");
    m.SaveToFile(copy);
    EXPECT_EQ(rtl::FileSize(copy), 4);
    EXPECT_TRUE(rtl::DeleteFile(copy));
    EXPECT_FALSE(rtl::FileExists(copy));
}

TEST(Streams, OpenErrorsNameTheFile)
{
    TempFolder dir;
    const std::string missing = dir.File("missing-\xC3\xA9.dat");
    try {
        rtl::TFileStream f(missing, rtl::fmOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const rtl::EFOpenError& e) {
        EXPECT_NE(e.Message().find(missing), std::string::npos) << e.Message();
    }
    EXPECT_THROW(rtl::TFileStream(dir.File("no-such-dir/x.dat"), rtl::fmCreate), rtl::EFCreateError);
    EXPECT_THROW(rtl::TFileStream(missing, rtl::fmOpenReadWrite), rtl::EFileStreamError);
}
