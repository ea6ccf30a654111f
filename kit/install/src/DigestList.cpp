/*
 * Writes and reads a text list of files with their SHA-256 digests and sizes: a header line, then
 * one "hex size name" line for each file, every line ending in CRLF. Encoding and decoding keep
 * the same rules: names must pass NameFault, sizes stay within MaxDigestFileSize, names are unique
 * after rtl::LowerCase folding, and the whole text stays within MaxDigestListSize. The first
 * breach throws EDigestListFormat with its 1-based line or entry number. Decoding splits the text
 * at CRLF, checks the header and hands each later line to DecodeLine. FindDigestEntry looks a name
 * up the way rtl::SameText compares.
 */
#include "kit/DigestList.h"

#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"

#include <algorithm>
#include <unordered_set>

namespace kit {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr char HexDigits[] = "0123456789abcdef";

// Why the name cannot stand in a list, or nullptr when it can.
const char* NameFault(std::string_view Name)
{
    // Each message is a phrase that follows "Line N " or "The entry N ".
    if (Name.empty())
        return "has an empty file name";
    // The length is measured in UTF-8 bytes, not characters.
    if (Name.size() > MaxDigestNameLength)
        return "has a file name longer than 255 bytes";
    if (Name == "." || Name == "..")
        return "names a folder instead of a file";
    // Inner blanks are allowed, since DecodeLine takes everything after the second blank as the
    // name.
    if (Name.front() == ' ' || Name.back() == ' ')
        return "has a file name that begins or ends with a blank";
    for (const char c : Name) {
        const auto byte = static_cast<unsigned char>(c);
        // Among these are CR and LF, which would split the line in two.
        if (byte < 0x20 || byte == 0x7F)
            return "has a control character in its file name";
        // A separator such as "\\" or "/" is refused as well, so a name cannot reach into another
        // folder.
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return "has a file name with a character that no file name holds";
    }
    // The conversion serves only as a validity check; its result is discarded.
    try {
        (void)rtl::Utf8ToWide(Name);
    } catch (const rtl::EConvertError&) {
        return "has a file name that is not valid UTF-8";
    }
    return nullptr;
}

int HexValue(char c) noexcept
{
    // Only lower-case hex is accepted, so each digest has one spelling: "AB" fails.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseDigest(std::string_view Hex, Sha256Digest& Digest) noexcept
{
    // Two digits per byte: 32 bytes need 64 digits.
    if (Hex.size() != 2 * Digest.size())
        return false;
    for (std::size_t i = 0; i < Digest.size(); ++i) {
        const int high = HexValue(Hex[2 * i]);
        const int low = HexValue(Hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        Digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Decimal digits without sign or leading zero, within MaxDigestFileSize.
bool ParseSize(std::string_view Text, std::uint64_t& Size) noexcept
{
    // 19 digits are at most 9999999999999999999, below 2^64. With no leading zero each size has
    // one spelling: "0" passes, "07" fails.
    if (Text.empty() || Text.size() > 19 || (Text.size() > 1 && Text.front() == '0'))
        return false;
    std::uint64_t value = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits cannot overflow 64 bits
    }
    if (value > MaxDigestFileSize)
        return false;
    Size = value;
    return true;
}

// Remembers the names seen so far, folded the way names compare, and tells
// whether a name was seen before.
class NameSet {
public:
    // insert's second member is false when the folded name is already present.
    bool AddIsNew(std::string_view Name) { return seen_.insert(rtl::LowerCase(Name)).second; }

private:
    std::unordered_set<std::string> seen_;
};

DigestEntry DecodeLine(std::string_view Line, std::size_t LineNumber)
{
    DigestEntry entry;
    // The first two blanks split the line: "…ab 12 my file.txt" gives the digest, "12" and "my
    // file.txt". A line with one blank fails.
    const std::size_t firstBlank = Line.find(' ');
    const std::size_t secondBlank = firstBlank == std::string_view::npos ? firstBlank : Line.find(' ', firstBlank + 1);
    if (secondBlank == std::string_view::npos)
        throw EDigestListFormat("Line %u is not a digest, a size and a file name", {LineNumber});
    if (!ParseDigest(Line.substr(0, firstBlank), entry.Digest))
        throw EDigestListFormat("Line %u does not begin with 64 lower-case hex digits", {LineNumber});
    // Two adjacent blanks leave empty text here, which ParseSize refuses.
    if (!ParseSize(Line.substr(firstBlank + 1, secondBlank - firstBlank - 1), entry.Size))
        throw EDigestListFormat("Line %u does not hold a valid file size", {LineNumber});
    entry.Name = std::string(Line.substr(secondBlank + 1));
    if (const char* fault = NameFault(entry.Name))
        throw EDigestListFormat("Line %u %s", {LineNumber, fault});
    return entry;
}

}  // namespace

// High nibble first, in lower case to match ParseDigest: 0x3F gives "3f".
std::string DigestToHex(const Sha256Digest& Digest)
{
    std::string hex;
    hex.reserve(2 * Digest.size());
    for (const std::uint8_t byte : Digest) {
        hex.push_back(HexDigits[byte >> 4]);
        hex.push_back(HexDigits[byte & 0x0F]);
    }
    return hex;
}

std::string EncodeDigestList(std::span<const DigestEntry> Entries)
{
    std::string text(DigestListHeader);
    text += LineEnd;
    NameSet names;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const DigestEntry& entry = Entries[i];
        if (const char* fault = NameFault(entry.Name))
            throw EDigestListFormat("The entry %u %s", {i + 1, fault});
        if (entry.Size > MaxDigestFileSize)
            throw EDigestListFormat("The file %s is too large for the digest list", {entry.Name});
        if (!names.AddIsNew(entry.Name))
            throw EDigestListFormat("The file %s appears twice in the digest list", {entry.Name});
        text += DigestToHex(entry.Digest);
        text += ' ';
        text += std::to_string(entry.Size);
        text += ' ';
        text += entry.Name;
        text += LineEnd;
        // Checked after each line, so the throw comes as soon as the text passes the cap.
        if (text.size() > MaxDigestListSize)
            throw EDigestListFormat(std::string("The digest list would be larger than 1 MB"));
    }
    return text;
}

std::vector<DigestEntry> DecodeDigestList(std::string_view Text)
{
    // Checked before anything is parsed.
    if (Text.size() > MaxDigestListSize)
        throw EDigestListFormat(std::string("The digest list is larger than 1 MB"));
    std::vector<DigestEntry> entries;
    NameSet names;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < Text.size()) {
        ++lineNumber;
        // Every line, the last included, must end in CRLF.
        const std::size_t end = Text.find(LineEnd, start);
        if (end == std::string_view::npos)
            throw EDigestListFormat("Line %u does not end with a line break", {lineNumber});
        const std::string_view line = Text.substr(start, end - start);
        // A lone CR or LF inside a line is refused.
        if (line.find_first_of(std::string_view("\r\n", 2)) != std::string_view::npos)
            throw EDigestListFormat("Line %u holds a line break of its own", {lineNumber});
        start = end + LineEnd.size();
        // The header must match exactly. A text holding only the header yields no entries, while
        // empty text never enters the loop and fails below.
        if (lineNumber == 1) {
            if (line != DigestListHeader)
                throw EDigestListFormat(std::string("The text is not a digest list: its first line is wrong"));
            continue;
        }
        DigestEntry entry = DecodeLine(line, lineNumber);
        if (!names.AddIsNew(entry.Name))
            throw EDigestListFormat("Line %u names the file %s a second time", {lineNumber, entry.Name});
        entries.push_back(std::move(entry));
    }
    if (lineNumber == 0)
        throw EDigestListFormat(std::string("The digest list is empty"));
    return entries;
}

// Linear search that returns the first match, or nullptr when there is none.
const DigestEntry* FindDigestEntry(std::span<const DigestEntry> Entries, std::string_view Name) noexcept
{
    const auto found =
        std::find_if(Entries.begin(), Entries.end(), [&](const DigestEntry& e) { return rtl::SameText(e.Name, Name); });
    return found == Entries.end() ? nullptr : &*found;
}

}  // namespace kit
