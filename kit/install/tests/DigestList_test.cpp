/*
 * Pins the digest-list text format through its public functions: a header line, then one
 * CRLF-ended line per file holding a 64-digit lower-case hex digest, a decimal size and a name. A
 * golden text checks that encoding and decoding are exact inverses. A table of malformed texts
 * checks that decoding refuses each one with a message naming the line at fault. A second table
 * checks that encoding refuses entries the decoder would reject. FormatError turns a decoding
 * failure into its message, so one loop can test many texts.
 */
#include "kit/DigestList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::DigestEntry;

// Two fixed digests in the lower-case hex form a list line must begin with. The golden list pairs
// the first with size 0 and the second with size 3.
constexpr const char* EmptyHex = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* AbcHex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Parses the hex text two digits at a time into the digest's bytes, first pair to byte 0; a text
// starting with "ba" gives byte 0 = 0xBA. Hex must hold at least twice the digest's size in hex
// digits.
kit::Sha256Digest FromHex(const std::string& Hex)
{
    kit::Sha256Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(std::stoi(Hex.substr(2 * i, 2), nullptr, 16));
    return digest;
}

// The exact text expected for GoldenEntries: the header, then each entry as digest, one blank,
// size, one blank, name, CRLF, in the entries' order. A name may itself hold blanks, as "Program
// Files.1" shows.
const std::string Golden =
    std::string("LUMORA-SHA256 1\r\n") + AbcHex + " 3 Program Files.1\r\n" + EmptyHex + " 0 filelist.lst\r\n";

std::vector<DigestEntry> GoldenEntries()
{
    return {{"Program Files.1", 3, FromHex(AbcHex)}, {"filelist.lst", 0, FromHex(EmptyHex)}};
}

// Returns the message of the format exception that DecodeDigestList throws for Text, or an empty
// string when Text decodes. Any other exception type passes through to the test.
std::string FormatError(const std::string& Text)
{
    try {
        kit::DecodeDigestList(Text);
    } catch (const kit::EDigestListFormat& e) {
        return e.Message();
    }
    return "";
}

// Both directions are checked against the same text, so neither side may reorder entries or add or
// drop whitespace. DigestToHex must give the same lower-case form the list uses.
TEST(DigestList, WritesAndReadsTheGoldenList)
{
    const auto entries = GoldenEntries();
    EXPECT_EQ(kit::EncodeDigestList(entries), Golden);
    EXPECT_EQ(kit::DecodeDigestList(Golden), entries);
    EXPECT_EQ(kit::DigestToHex(entries[0].Digest), AbcHex);
}

// An empty vector encodes to the header alone and decodes back to no entries, so the header by
// itself is a valid list, unlike the empty text that is refused below.
TEST(DigestList, AListOfNoFilesIsTheHeaderAlone)
{
    EXPECT_EQ(kit::EncodeDigestList({}), "LUMORA-SHA256 1\r\n");
    EXPECT_TRUE(kit::DecodeDigestList("LUMORA-SHA256 1\r\n").empty());
}

TEST(DigestList, FindsNamesWithoutRegardToCase)
{
    const auto entries = GoldenEntries();
    ASSERT_NE(kit::FindDigestEntry(entries, "PROGRAM FILES.1"), nullptr);
    EXPECT_EQ(kit::FindDigestEntry(entries, "PROGRAM FILES.1")->Size, 3u);
    EXPECT_EQ(kit::FindDigestEntry(entries, "FileList.LST"), &entries[1]);
    // Matching is on the whole name and ignores case: a prefix or a trailing blank finds nothing.
    // A hit returns a pointer into the given vector, as the &entries[1] check shows.
    EXPECT_EQ(kit::FindDigestEntry(entries, "Program Files"), nullptr);
    EXPECT_EQ(kit::FindDigestEntry(entries, "Program Files.1 "), nullptr);
}

TEST(DigestList, RefusesEveryTextThatIsNotAWellFormedList)
{
    const std::string line = std::string(AbcHex) + " 3 a.1\r\n";
    const std::string header = "LUMORA-SHA256 1\r\n";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "The digest list is empty"},
        {"LUMORA-SHA256 2\r\n", "its first line is wrong"},
        {"lumora-sha256 1\r\n", "its first line is wrong"},
        {"LUMORA-SHA256 1\n", "Line 1 does not end with a line break"},
        {header + std::string(AbcHex) + " 3 a.1", "Line 2 does not end with a line break"},
        {header + std::string(AbcHex) + " 3 a.1\n" + line, "Line 2 holds a line break of its own"},
        {header + "\r\n", "Line 2 is not a digest, a size and a file name"},
        {header + std::string(AbcHex) + " 3\r\n", "Line 2 is not a digest, a size and a file name"},
        {header + "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD 3 a.1\r\n",
         "Line 2 does not begin with 64 lower-case hex digits"},
        {header + std::string(AbcHex).substr(2) + " 3 a.1\r\n", "Line 2 does not begin with 64 lower-case hex digits"},
        {header + std::string(AbcHex) + "  3 a.1\r\n", "Line 2 does not hold a valid file size"},
        {header + std::string(AbcHex) + " 03 a.1\r\n", "Line 2 does not hold a valid file size"},
        {header + std::string(AbcHex) + " -3 a.1\r\n", "Line 2 does not hold a valid file size"},
        {header + std::string(AbcHex) + " 9223372036854775808 a.1\r\n", "Line 2 does not hold a valid file size"},
        {header + std::string(AbcHex) + " 99999999999999999999 a.1\r\n", "Line 2 does not hold a valid file size"},
        {header + std::string(AbcHex) + " 3 \r\n", "Line 2 has an empty file name"},
        {header + std::string(AbcHex) + " 3  a.1\r\n", "Line 2 has a file name that begins or ends with a blank"},
        {header + std::string(AbcHex) + " 3 ..\r\n", "Line 2 names a folder instead of a file"},
        {header + std::string(AbcHex) + " 3 sub\\a.1\r\n", "Line 2 has a file name with a character"},
        {header + std::string(AbcHex) + " 3 a\t.1\r\n", "Line 2 has a control character in its file name"},
        {header + std::string(AbcHex) + " 3 a\xff.1\r\n", "Line 2 has a file name that is not valid UTF-8"},
        {header + std::string(AbcHex) + " 3 " + std::string(256, 'n') + "\r\n", "longer than 255 bytes"},
        {header + line + std::string(EmptyHex) + " 0 A.1\r\n", "Line 3 names the file A.1 a second time"},
        {header + std::string(kit::MaxDigestListSize, 'x'), "The digest list is larger than 1 MB"},
    };
    // The trace shows at most 120 characters, so the megabyte case does not flood the output; on
    // failure the streamed text is the message actually produced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        EXPECT_NE(FormatError(c.text).find(c.message), std::string::npos) << FormatError(c.text);
    }
}

// These are the boundary values that must still decode: a 255-byte name and exactly
// MaxDigestFileSize survive the round trip, one step short of the 256-byte and MaxDigestFileSize +
// 1 refusals.
TEST(DigestList, TheLargestSizeAndLongestNameStillFit)
{
    const std::vector<DigestEntry> entries{{std::string(255, 'n'), kit::MaxDigestFileSize, FromHex(AbcHex)}};
    EXPECT_EQ(kit::DecodeDigestList(kit::EncodeDigestList(entries)), entries);
}

// Encoding checks entries before writing and throws the format exception. The message names the
// file, or gives the entry's 1-based position when the name itself is at fault. Duplicates compare
// without case, as a.1 and A.1 show. The digests are left default and play no part.
TEST(DigestList, RefusesToWriteEntriesItCouldNotReadBack)
{
    const struct {
        std::vector<DigestEntry> entries;
        const char* message;
    } cases[] = {
        {{{"a.1", 1, {}}, {"A.1", 2, {}}}, "The file A.1 appears twice in the digest list"},
        {{{"a.1", kit::MaxDigestFileSize + 1, {}}}, "The file a.1 is too large for the digest list"},
        {{{"sub/a.1", 1, {}}}, "The entry 1 has a file name with a character that no file name holds"},
        {{{"a.1", 1, {}}, {"", 1, {}}}, "The entry 2 has an empty file name"},
    };
    for (const auto& c : cases) {
        try {
            kit::EncodeDigestList(c.entries);
            // Reached only when encoding accepted the entries; the case's expected message labels
            // the failure.
            ADD_FAILURE() << c.message;
        } catch (const kit::EDigestListFormat& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

}  // namespace
