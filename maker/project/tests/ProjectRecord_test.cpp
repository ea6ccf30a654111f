// The project file's bytes: golden layouts written out by the test itself,
// round trip, cut texts, and damaged input (short, huge counts, oversized
// length bytes).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "project/ProjectRecord.h"
#include "rtl/Exception.h"

namespace project {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A length byte, then the characters (the rest of the field stays zero).
void PutStr(Bytes& b, std::size_t at, std::string_view s, int lengthByte = -1)
{
    b[at] = static_cast<std::uint8_t>(lengthByte < 0 ? static_cast<int>(s.size()) : lengthByte);
    std::memcpy(b.data() + at + 1, s.data(), s.size());
}

ProjectData Distinctive()
{
    ProjectData p;
    p.title = "Ocean Waves";
    p.pictures = {"C:\\pics\\a.jpg", "C:\\pics\\b.bmp"};
    p.soundPath = "C:\\snd\\m.mp3";
    p.soundPresent = true;
    for (int i = 0; i < kTransitionFlagCount; ++i)
        p.transitions[static_cast<std::size_t>(i)] = i % 2 == 0;
    p.originalSize = false;
    p.intervalSeconds = 7;
    p.inOrder = false;
    p.backgroundColor = 0x00123456;
    p.authorUrl = "http://u.example/";
    p.companyName = "Co";
    p.copyright = "(c) 2026";
    p.resultPath = "C:\\Lumora\\Result\\OceanWaves.exe";
    p.internetDistribution = true;
    return p;
}

TEST(ProjectRecord, EncodesEveryFieldAtItsOffset)
{
    Bytes want(1352 + 2 * 96, 0);
    Put32(want, 252, 2);
    Put32(want, 260, 1);
    PutStr(want, 264, "Ocean Waves");
    PutStr(want, 345, "C:\\snd\\m.mp3");
    for (int i = 0; i < 16; ++i)
        Put32(want, 432 + 4 * static_cast<std::size_t>(i), i % 2 == 0 ? 1 : 0);
    Put32(want, 496, 0);
    Put32(want, 500, 7);
    Put32(want, 504, 0);
    Put32(want, 508, 0x00123456);
    PutStr(want, 512, "http://u.example/");
    PutStr(want, 763, "Co");
    PutStr(want, 1014, "(c) 2026");
    PutStr(want, 1265, "C:\\Lumora\\Result\\OceanWaves.exe");
    Put32(want, 1348, 1);
    PutStr(want, 1352 + 12, "C:\\pics\\a.jpg");
    PutStr(want, 1352 + 96 + 12, "C:\\pics\\b.bmp");

    EXPECT_EQ(EncodeProject(Distinctive()), want);
}

TEST(ProjectRecord, EncodesTheOtherStateOfEachChoiceAndAnsiText)
{
    ProjectData p;
    p.title = "Caf\xC3\xA9";  // UTF-8 e-acute: one code-page byte 0xE9
    p.transitions.fill(true);
    p.originalSize = true;
    p.inOrder = true;
    p.internetDistribution = false;
    p.intervalSeconds = -1;
    p.backgroundColor = 0x80000005;  // a system colour value is kept as it is
    const Bytes b = EncodeProject(p);
    ASSERT_EQ(b.size(), 1352u);
    EXPECT_EQ(b[264], 4);
    EXPECT_EQ(b[268], 0xE9);
    for (std::size_t at : {432u, 492u, 496u, 504u})
        EXPECT_EQ(b[at], 1) << at;
    EXPECT_EQ((Bytes{b.begin() + 500, b.begin() + 504}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((Bytes{b.begin() + 508, b.begin() + 512}), (Bytes{0x05, 0x00, 0x00, 0x80}));
    EXPECT_EQ(b[1348], 0);
}

TEST(ProjectRecord, DecodesAHandMadeFile)
{
    Bytes file(1352 + 96, 0);
    Put32(file, 252, 1);
    PutStr(file, 264, "Caf\xE9 Lights");
    PutStr(file, 345, "C:\\x.wav");
    Put32(file, 432, 1);  // BlindHorizental ticked
    Put32(file, 436, 2);  // any value but 1 is not ticked
    Put32(file, 492, 1);  // WipeRight ticked
    Put32(file, 496, 1);
    Put32(file, 500, 12);
    Put32(file, 504, 0);
    Put32(file, 508, 0x00FF8000);
    PutStr(file, 512, "u");
    PutStr(file, 763, "c");
    PutStr(file, 1014, "r");
    PutStr(file, 1265, "C:\\old.exe");
    Put32(file, 1348, 1);
    PutStr(file, 1352 + 12, " \t C:\\p\\one.jpg  ");

    const ProjectReadResult r = DecodeProject(file);
    EXPECT_TRUE(r.Complete());
    const ProjectData& p = r.project;
    EXPECT_EQ(p.title, "Caf\xC3\xA9 Lights");
    EXPECT_EQ(p.soundPath, "C:\\x.wav");
    std::array<bool, 16> flags{};
    flags[0] = true;
    flags[15] = true;
    EXPECT_EQ(p.transitions, flags);
    EXPECT_TRUE(p.originalSize);
    EXPECT_EQ(p.intervalSeconds, 12);
    EXPECT_FALSE(p.inOrder);
    EXPECT_EQ(p.backgroundColor, 0x00FF8000u);
    EXPECT_EQ(p.authorUrl, "u");
    EXPECT_EQ(p.companyName, "c");
    EXPECT_EQ(p.copyright, "r");
    EXPECT_EQ(p.resultPath, "C:\\old.exe");
    EXPECT_TRUE(p.internetDistribution);
    EXPECT_EQ(p.pictures, (std::vector<std::string>{"C:\\p\\one.jpg"}));
}

TEST(ProjectRecord, RoundTripKeepsEveryField)
{
    ProjectData p = Distinctive();
    p.pictures = {"C:\\a\\1.jpg", "C:\\a\\2.jpeg", "C:\\a\\3.bmp"};
    const ProjectReadResult r = DecodeProject(EncodeProject(p));
    EXPECT_TRUE(r.Complete());
    EXPECT_EQ(r.project, p);
}

TEST(ProjectRecord, LongTitleAndAuthorTextsAreCutToTheirFields)
{
    ProjectData p;
    p.title = std::string(100, 'T');
    p.authorUrl = std::string(300, 'U');
    const Bytes b = EncodeProject(p);
    EXPECT_EQ(b[264], 80);
    EXPECT_EQ(b[512], 250);
    const ProjectData back = DecodeProject(b).project;
    EXPECT_EQ(back.title, std::string(80, 'T'));
    EXPECT_EQ(back.authorUrl, std::string(250, 'U'));
}

// A path is stored whole or not at all: the paths that would not come back
// as they are named, in list order, each once, the sound last; writing them
// is refused. Lengths are bytes of the code page ("\xC3\xA9" is one).
TEST(ProjectRecord, PathsAreStoredWholeOrRefused)
{
    const std::string e = "\xC3\xA9";
    const std::string fits = "C:\\" + std::string(73, 'p') + ".jpg";  // 80
    const std::string fitsAccented = "C:\\" + std::string(72, 'p') + e + ".jpg";  // 80 in the code page
    const std::string tooLong = "C:\\" + std::string(74, 'q') + ".jpg";  // 81
    const std::string greek = "C:\\\xCE\xA9.jpg";
    struct Case {
        std::vector<std::string> pictures;
        std::string sound;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {{fits, fitsAccented}, fits.substr(0, 76) + ".wav", {}},
        {{fits, tooLong, greek, tooLong}, "", {tooLong, greek}},
        {{fits}, std::string(81, 'S'), {std::string(81, 'S')}},
        {{greek}, greek + ".mp3", {greek, greek + ".mp3"}},
    };
    for (const Case& c : cases) {
        ProjectData p;
        p.pictures = c.pictures;
        p.soundPath = c.sound;
        EXPECT_EQ(PathsNotStorable(p), c.refused) << c.pictures.size();
        if (c.refused.empty()) {
            const ProjectData back = DecodeProject(EncodeProject(p)).project;
            EXPECT_EQ(back.pictures, p.pictures);
            EXPECT_EQ(back.soundPath, p.soundPath);
        } else {
            EXPECT_THROW(EncodeProject(p), rtl::EWriteError);
        }
    }
}

// Opening a project replaces its result path: one that does not fit is left out, not cut.
TEST(ProjectRecord, AResultPathThatDoesNotFitIsLeftEmpty)
{
    for (const std::string& path : {std::string(81, 'R'), std::string("C:\\\xCE\xA9.exe")}) {
        ProjectData p;
        p.resultPath = path;
        const Bytes b = EncodeProject(p);
        EXPECT_EQ(b[1265], 0);
        EXPECT_EQ(DecodeProject(b).project.resultPath, "");
    }
    ProjectData p;
    p.resultPath = std::string(80, 'R');
    EXPECT_EQ(DecodeProject(EncodeProject(p)).project.resultPath, std::string(80, 'R'));
}

TEST(ProjectRecord, TextTheCodePageCannotHoldIsRefused)
{
    ProjectData p;
    p.title = "\xE6\x97\xA5\xE6\x9C\xAC";  // two CJK characters
    EXPECT_THROW(EncodeProject(p), rtl::EConvertError);
}

// A short file: fields it lacks read as zero, a string cut by the end of the
// file keeps only the bytes present, and no pictures are listed.
TEST(ProjectRecord, AShortFileReadsWhatIsThereAndZeroForTheRest)
{
    Bytes file(270, 0);
    Put32(file, 252, 3);
    PutStr(file, 264, "Short", 20);  // the length byte claims 20; 5 bytes follow
    const ProjectReadResult r = DecodeProject(file);
    EXPECT_FALSE(r.Complete());
    EXPECT_EQ(r.headerBytes, 270u);
    EXPECT_EQ(r.declaredPictures, 3);
    EXPECT_EQ(r.project.title, "Short");
    EXPECT_TRUE(r.project.pictures.empty());
    EXPECT_EQ(r.project.intervalSeconds, 0);
    EXPECT_FALSE(r.project.inOrder);
    EXPECT_EQ(r.project.transitions, (std::array<bool, 16>{}));

    const ProjectReadResult empty = DecodeProject({});
    EXPECT_EQ(empty.project.title, "");
    EXPECT_EQ(empty.headerBytes, 0u);
}

TEST(ProjectRecord, TheStatedPictureCountIsBoundedByTheRecordsPresent)
{
    struct Case {
        std::uint32_t count;
        std::size_t extraBytes;
        std::size_t want;
    };
    for (const Case c :
         {Case{0x7FFFFFFF, 2 * 96, 2}, Case{0xFFFFFFFF, 2 * 96, 0}, Case{5, 2 * 96 + 95, 2}, Case{1, 2 * 96, 1}}) {
        Bytes file(1352 + c.extraBytes, 0);
        Put32(file, 252, c.count);
        for (std::size_t i = 0; i * 96 + 96 <= c.extraBytes; ++i)
            PutStr(file, 1352 + i * 96 + 12, "C:\\p.jpg");
        const ProjectReadResult r = DecodeProject(file);
        EXPECT_EQ(r.project.pictures.size(), c.want) << c.count;
        EXPECT_EQ(r.Complete(), c.count == 1) << c.count;
    }
}

// Length bytes above the capacity never read into the next field, past the
// header or past a record.
TEST(ProjectRecord, OversizedLengthBytesStayWithinTheirFields)
{
    Bytes file(1352 + 96, 0xAB);
    Put32(file, 252, 1);
    PutStr(file, 264, std::string(80, 'A'), 255);
    PutStr(file, 345, std::string(80, 'B'), 200);
    PutStr(file, 512, std::string(250, 'U'), 255);
    PutStr(file, 1265, std::string(80, 'R'), 255);
    PutStr(file, 1352 + 12, std::string(80, 'P'), 255);
    const ProjectReadResult r = DecodeProject(file);
    EXPECT_EQ(r.project.title, std::string(80, 'A'));
    EXPECT_EQ(r.project.soundPath, std::string(80, 'B'));
    EXPECT_EQ(r.project.authorUrl, std::string(250, 'U'));
    EXPECT_EQ(r.project.resultPath, std::string(80, 'R'));
    ASSERT_EQ(r.project.pictures.size(), 1u);
    EXPECT_EQ(r.project.pictures[0], std::string(80, 'P'));

    // The same at the very end of the input.
    const Bytes lastRecordOnly(file.begin() + 1352, file.end());
    EXPECT_EQ(DecodeImageRecord(lastRecordOnly), std::string(80, 'P'));
    EXPECT_EQ(DecodeImageRecord(std::span<const std::uint8_t>(lastRecordOnly).first(20)), "PPPPPPP");
}

}  // namespace
}  // namespace project
