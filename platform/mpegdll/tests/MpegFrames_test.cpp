// The framing of MPEG audio: frame headers taken apart, the fixtures read
// frame by frame with the lengths their Info frames state, and where a
// stream's sound starts behind tags and other data.
#include "mp3core/FrameReader.h"
#include "mp3core/MpegFrames.h"
#include "mp3core/StreamStart.h"

#include <gtest/gtest.h>

#include "testsupport/OddFiles.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace mp3core;
using testsupport::OddBytes;

class BytesSource final : public ByteSource {
public:
    explicit BytesSource(const OddBytes& bytes) : bytes_(bytes) {}
    long Read(void* buffer, std::size_t count) override
    {
        const std::size_t n = std::min(count, bytes_.size() - pos_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, static_cast<std::uint8_t*>(buffer));
        pos_ += n;
        return static_cast<long>(n);
    }
    long Seek(long, int) override { return -1; }
    bool Seekable() const override { return false; }

private:
    const OddBytes& bytes_;
    std::size_t pos_ = 0;
};

struct HeaderCase {
    std::uint8_t bytes[4];
    bool valid;
    int version, layer, bitrateKbps, rate, channels, samples, length;
};

const HeaderCase kHeaders[] = {
    {{0xFF, 0xFB, 0x90, 0x64}, true, 1, 3, 128, 44100, 2, 1152, 417},  // MPEG-1 layer III
    {{0xFF, 0xFB, 0x92, 0xC4}, true, 1, 3, 128, 44100, 1, 1152, 418},  // padded, mono
    {{0xFF, 0xF3, 0x84, 0xC4}, true, 2, 3, 64, 24000, 1, 576, 192},    // MPEG-2
    {{0xFF, 0xE3, 0x48, 0x00}, true, 25, 3, 32, 8000, 2, 576, 288},    // MPEG-2.5
    {{0xFF, 0xFD, 0x80, 0xC0}, true, 1, 2, 128, 44100, 1, 1152, 417},  // layer II
    {{0xFF, 0xFF, 0x40, 0xC0}, true, 1, 1, 128, 44100, 1, 384, 136},   // layer I
    {{0xFF, 0xFB, 0x00, 0x64}, false, 0, 0, 0, 0, 0, 0, 0},            // free format
    {{0xFF, 0xFB, 0xF0, 0x64}, false, 0, 0, 0, 0, 0, 0, 0},            // bad bit rate
    {{0xFF, 0xFB, 0x9C, 0x64}, false, 0, 0, 0, 0, 0, 0, 0},            // bad sample rate
    {{0xFF, 0xEB, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0, 0},            // reserved version
    {{0xFF, 0xF9, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0, 0},            // reserved layer
    {{0xFE, 0xFB, 0x90, 0x64}, false, 0, 0, 0, 0, 0, 0, 0},            // no sync
};

TEST(MpegFrames, TakesHeadersApart)
{
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.bytes, c.bytes + 4)));
        const auto h = ParseFrameHeader(c.bytes);
        ASSERT_EQ(h.has_value(), c.valid);
        if (!h)
            continue;
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->bitrateKbps, c.bitrateKbps);
        EXPECT_EQ(h->rate, c.rate);
        EXPECT_EQ(h->channels, c.channels);
        EXPECT_EQ(h->samples, c.samples);
        EXPECT_EQ(h->bytes, c.length);
    }
}

struct FixtureCase {
    const char* file;
    std::int64_t encodedFrames;  // sample frames the encoder was given
};

const FixtureCase kFixtures[] = {
    {"mp3_tone.mp3", 33075},
    {"mp3_stereo.mp3", 13230},
    {"mp3_vbr.mp3", 32000},
};

// Every fixture: an Info frame whose frame count is the frames that follow
// it, and whose delay and padding leave just the encoded samples; an ID3v2
// tag in front and ID3v1 behind change nothing.
TEST(MpegFrames, ReadsTheFixturesFrameByFrame)
{
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        OddBytes bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0};  // 128 bytes of padding follow
        bytes.resize(10 + 128, 0);
        const OddBytes mp3 = testsupport::ReadTestData(c.file);
        bytes.insert(bytes.end(), mp3.begin(), mp3.end());
        bytes.insert(bytes.end(), {'T', 'A', 'G'});
        bytes.resize(bytes.size() + 125, 'x');

        BytesSource source(bytes);
        FrameReader reader(source, 0);
        reader.SkipId3v2Tags();
        const auto first = reader.Next(nullptr);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->offset, 138);
        const auto tag = ParseInfoTag(first->bytes, first->header);
        ASSERT_TRUE(tag);
        ASSERT_TRUE(tag->gapless);
        const FrameHeader stream = first->header;
        std::int64_t frames = 0;
        std::int64_t end = first->offset + first->header.bytes;
        while (const auto frame = reader.Next(&stream)) {
            EXPECT_EQ(frame->offset, end);
            end = frame->offset + frame->header.bytes;
            ++frames;
        }
        EXPECT_EQ(end, static_cast<std::int64_t>(10 + 128 + mp3.size()));
        EXPECT_EQ(frames, tag->frames);
        EXPECT_EQ(frames * stream.samples - tag->encoderDelay - tag->encoderPadding, c.encodedFrames);
    }
}

// Bytes holding no frame, or a frame cut short, give none.
TEST(MpegFrames, FindsNoFrameInDamagedBytes)
{
    const OddBytes tone = testsupport::ReadTestData("mp3_tone.mp3");
    const OddBytes cases[] = {
        {},
        testsupport::Garbage(100000),
        testsupport::Cut(tone, 100),
        OddBytes{'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F},  // a tag longer than the file
    };
    for (const OddBytes& bytes : cases) {
        BytesSource source(bytes);
        FrameReader reader(source, 0);
        reader.SkipId3v2Tags();
        EXPECT_FALSE(reader.Next(nullptr));
    }
}

// ID3v2 tags in a row are stepped over by their sizes, however large; other
// data (an APE tag, a tag whose header is damaged, anything) is searched up
// to the limit. The sound starts after the Info frame.
TEST(StreamStart, FindsTheSoundBehindTagsAndOtherData)
{
    using testsupport::Id3v2Tag;
    using testsupport::Joined;
    const OddBytes tone = testsupport::ReadTestData("mp3_tone.mp3");
    const std::int64_t infoFrame = 208;  // 64 kbit/s at 22.05 kHz, MPEG-2
    OddBytes footer = Id3v2Tag(100);
    footer[3] = 4;
    footer[5] = 0x10;  // a footer of ten bytes follows the frames
    footer.resize(footer.size() + 10, '3');
    OddBytes damaged = Id3v2Tag(300);
    damaged[8] = 0x82;  // no size a tag can have: its bytes are other data
    OddBytes ape{'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0};
    ape.resize(32 + 500, 0);
    struct Case {
        const char* what;
        OddBytes before;  // the bytes in front of the tone's frames
        std::int64_t soundFrom;
        StartProblem problem;
    };
    const OddBytes big = Id3v2Tag(3 * 1024 * 1024);
    const Case cases[] = {
        {"nothing", {}, 0, StartProblem::None},
        {"one tag", Id3v2Tag(128), 138, StartProblem::None},
        {"two tags, the second large", Joined(Id3v2Tag(128), Id3v2Tag(200000)), 200148, StartProblem::None},
        {"a 3 MB tag", big, static_cast<std::int64_t>(big.size()), StartProblem::None},
        {"a tag with a footer", footer, 120, StartProblem::None},
        {"a damaged tag", damaged, 0, StartProblem::None},
        {"an APE tag", ape, 0, StartProblem::None},
        {"other data to the limit", testsupport::Garbage(FrameReader::kSearchLimit), 0, StartProblem::None},
        {"other data beyond the limit", testsupport::Garbage(FrameReader::kSearchLimit + 1), 0,
         StartProblem::TooFarIn},
        {"a tag, then other data beyond the limit",
         Joined(Id3v2Tag(128), testsupport::Garbage(FrameReader::kSearchLimit + 1)), 138, StartProblem::TooFarIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OddBytes bytes = Joined(c.before, tone);
        BytesSource source(bytes);
        FrameReader reader(source, 0);
        const StreamStart start = FindStreamStart(reader);
        EXPECT_EQ(start.problem, c.problem);
        EXPECT_EQ(start.soundFrom, c.soundFrom);
        if (c.problem != StartProblem::None) {
            EXPECT_FALSE(start.first);
            continue;
        }
        ASSERT_TRUE(start.first);
        EXPECT_EQ(start.first->offset, static_cast<std::int64_t>(c.before.size()) + infoFrame);
        EXPECT_TRUE(start.info.gapless) << "the Info frame was read";
    }
}

// Tags and nothing else, and an Info frame without a frame of sound, hold no sound.
TEST(StreamStart, FindsNoSoundWhereThereIsNone)
{
    const OddBytes tone = testsupport::ReadTestData("mp3_tone.mp3");
    struct Case {
        const char* what;
        OddBytes bytes;
        StartProblem problem;
    };
    const Case cases[] = {
        {"empty", {}, StartProblem::NothingAfterTags},
        {"two tags alone", testsupport::Joined(testsupport::Id3v2Tag(10), testsupport::Id3v2Tag(70000)),
         StartProblem::NothingAfterTags},
        {"a tag longer than the file", OddBytes{'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 1, 2, 3},
         StartProblem::NothingAfterTags},
        {"the Info frame alone", testsupport::Cut(tone, 300), StartProblem::NoFrames},
        {"no frames", testsupport::Garbage(30000), StartProblem::NoFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BytesSource source(c.bytes);
        FrameReader reader(source, 0);
        const StreamStart start = FindStreamStart(reader);
        EXPECT_EQ(start.problem, c.problem);
        EXPECT_FALSE(start.first);
    }
}

}  // namespace
