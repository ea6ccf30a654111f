// Where a WAV file's sound data lies, as the maker's check and the player
// read it: a stated size within the file, a recorder's unknown length (to
// the end of the file, an odd byte included), and sizes past the end that
// are no such mark. The files are made here.
#include <gtest/gtest.h>

#include <testsupport/OddFiles.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/WaveLayout.h"

namespace media {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::PutLe;

// "RIFF", `riffSize`, "WAVE", a 16-byte PCM "fmt " chunk, then a "data"
// chunk stating `dataSize` and holding `held` bytes.
Bytes Wave(std::uint32_t riffSize, std::uint32_t dataSize, std::size_t held)
{
    Bytes b{'R', 'I', 'F', 'F'};
    PutLe(b, riffSize, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(b, 16, 4);
    for (std::uint32_t v : {0x00010001u, 8000u, 16000u, 0x00100002u})
        PutLe(b, v, 4);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLe(b, dataSize, 4);
    for (std::size_t i = 0; i < held; ++i)
        b.push_back(static_cast<std::uint8_t>(i * 31 + 1));
    return b;
}

std::uint32_t Le32At(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

constexpr std::size_t kDataAt = 44;

TEST(WaveLayout, FindsTheDataAndTakesAnUnknownLengthToTheEndOfTheFile)
{
    struct Case {
        const char* what;
        Bytes bytes;
        WaveFault fault;
        std::size_t dataSize;
        bool lengthUnknown;
    };
    const Case cases[] = {
        {"stated sizes", Wave(36 + 1000, 1000, 1000), WaveFault::None, 1000, false},
        {"stated size, more after it", Wave(36 + 1000, 1000, 1200), WaveFault::None, 1000, false},
        {"unknown length", Wave(kLengthUnknown, kLengthUnknown, 1000), WaveFault::None, 1000, true},
        {"unknown length, an odd byte at the end", Wave(kLengthUnknown, kLengthUnknown, 1001), WaveFault::None, 1001,
         true},
        {"unknown data length, stated RIFF size", Wave(36 + 20, kLengthUnknown, 20), WaveFault::None, 20, true},
        {"unknown length, nothing after it", Wave(kLengthUnknown, kLengthUnknown, 0), WaveFault::EmptyData, 0, true},
        {"a size one short of the mark, past the end", Wave(kLengthUnknown, kLengthUnknown - 1, 1000),
         WaveFault::DataCutShort, 0, false},
        {"a size one past the end", Wave(36 + 1001, 1001, 1000), WaveFault::DataCutShort, 0, false},
        {"no data", Wave(36, 0, 0), WaveFault::EmptyData, 0, false},
        {"ends in the data chunk's head", testsupport::Cut(Wave(36, 10, 10), 40), WaveFault::NoData, 0, false},
        {"no RIFF head", Bytes(100, 0), WaveFault::NotWave, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WaveLayout layout = ReadWaveLayout(c.bytes);
        EXPECT_EQ(layout.fault, c.fault);
        EXPECT_EQ(layout.dataSize, c.dataSize);
        if (c.fault == WaveFault::None) {
            EXPECT_EQ(layout.dataAt, kDataAt);
            EXPECT_EQ(layout.lengthUnknown, c.lengthUnknown);
        }
        if (c.fault != WaveFault::NotWave && c.fault != WaveFault::NoData) {
            EXPECT_EQ(layout.formatAt, 20u);
            EXPECT_EQ(layout.formatSize, 16u);
        }
    }
}

TEST(WaveLayout, ACopyForTheSystemStatesTheTrueSizes)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint32_t riffSize;  // as the copy states them
        std::uint32_t dataSize;
    };
    const Case cases[] = {
        {"unknown length", Wave(kLengthUnknown, kLengthUnknown, 1000), 36 + 1000, 1000},
        {"unknown length, an odd byte at the end", Wave(kLengthUnknown, kLengthUnknown, 1001), 36 + 1001, 1001},
        {"stated sizes: as they were", Wave(36 + 1000, 1000, 1000), 36 + 1000, 1000},
        {"cut short: as it was", Wave(kLengthUnknown, 5000, 1000), kLengthUnknown, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes copy = WithTrueSizes(c.bytes);
        ASSERT_EQ(copy.size(), c.bytes.size());
        EXPECT_EQ(Le32At(copy, 4), c.riffSize);
        EXPECT_EQ(Le32At(copy, 40), c.dataSize);
        EXPECT_TRUE(std::equal(copy.begin() + kDataAt, copy.end(), c.bytes.begin() + kDataAt)) << "the sound itself";
        EXPECT_EQ(ReadWaveLayout(copy).fault, ReadWaveLayout(c.bytes).fault);
    }
}

}  // namespace
}  // namespace media
