/*
 * Encodes and decodes the archive head and the file-header record at fixed little-endian offsets,
 * and holds the source-path rules that lookups and extraction share. Each decoder calls
 * RequireBytes before it reads any field, so a short buffer throws EArchiveFormat. Each encoder
 * starts from a zero-filled array, so the gaps between fields stay zero. SourcePathKey and
 * SameSourcePath decide which entry a request names: the text before the first semicolon, compared
 * after conversion to the ANSI code page with Windows-1252 case folding. SafeBareFileName reduces
 * a stored path to its last component, or refuses it.
 */
#include "kit/archive/ArchiveFormat.h"

#include "kit/DeviceNames.h"

#include "rtl/AnsiText.h"
#include "rtl/Endian.h"
#include "rtl/ShortString.h"

namespace kit {

// Only a lower bound is checked, so a longer span is accepted and its extra bytes are ignored; the
// self-extracting trailer's decoder uses the same check.
void RequireBytes(std::span<const std::uint8_t> bytes, std::size_t size, const char* what)
{
    if (bytes.size() < size)
        throw EArchiveFormat("The %s is cut short: %u of %u bytes", {what, bytes.size(), size});
}

namespace {

// Case folding of the Windows-1252 letters: A-Z, the accented capitals and
// the four capitals of the 0x80 row.
std::uint8_t FoldAnsi(std::uint8_t c)
{
    // These ranges move down by 0x20 to their lowercase code: 'A' (0x41) becomes 0x61 and 0xC0
    // becomes 0xE0, while 0xD7 inside the range is left alone.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<std::uint8_t>(c + 0x20);
    // These four capitals have lowercase codes that are not 0x20 away, so each is listed.
    // Lowercase letters and all other bytes come back unchanged, so folding an already folded byte
    // changes nothing.
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

}  // namespace

ArchiveHead::Bytes ArchiveHead::Encode() const
{
    Bytes b{};
    // The count goes at 0 and the layout flag at 4, which fills all five bytes of the record.
    rtl::StoreLEI32(b, 0, FileCount);
    rtl::StoreLE8(b, 4, MultiPartition);
    return b;
}

ArchiveHead ArchiveHead::Decode(std::span<const std::uint8_t> bytes)
{
    RequireBytes(bytes, Size, "archive head");
    ArchiveHead h;
    h.FileCount = rtl::LoadLEI32(bytes, 0);
    h.MultiPartition = rtl::LoadLE8(bytes, 4);
    return h;
}

FileHeaderRecord::Bytes FileHeaderRecord::Encode() const
{
    // Zero-filling keeps the gaps at 13-15, 121-123 and 141-143, the tail at 169-171, and the
    // unused characters after each short string at zero.
    Bytes b{};
    std::span<std::uint8_t> s(b);
    rtl::StoreLEI32(s, 0, ListPosition);
    rtl::StoreLEDouble(s, 4, FileDate);
    rtl::StoreLE8(s, 12, LastDisk);
    rtl::StoreLEI32(s, 16, LastByte);
    // A length byte followed by up to 100 characters fills the 101 bytes. Longer text is cut to
    // capacity, and text the ANSI code page cannot hold throws EConvertError.
    rtl::WriteShortString(s.subspan(20, 101), SourcePathCapacity, SourcePath);
    rtl::StoreLEI32(s, 124, NextHeader);
    rtl::StoreLEI32(s, 128, OriginalSize);
    rtl::StoreLEI32(s, 132, FirstByte);
    rtl::StoreLEI32(s, 136, CompressedSize);
    rtl::StoreLE8(s, 140, FirstDisk);
    rtl::StoreLEI32(s, 144, UniqueID);
    rtl::WriteShortString(s.subspan(148, 21), FileVersionCapacity, FileVersion);
    return b;
}

FileHeaderRecord FileHeaderRecord::Decode(std::span<const std::uint8_t> bytes)
{
    RequireBytes(bytes, Size, "file header");
    FileHeaderRecord r;
    r.ListPosition = rtl::LoadLEI32(bytes, 0);
    r.FileDate = rtl::LoadLEDouble(bytes, 4);
    r.LastDisk = rtl::LoadLE8(bytes, 12);
    r.LastByte = rtl::LoadLEI32(bytes, 16);
    // A length byte above capacity is clamped to capacity, so a damaged record cannot make the
    // read run past its 101 bytes.
    r.SourcePath = rtl::ReadShortString(bytes.subspan(20, 101), SourcePathCapacity);
    r.NextHeader = rtl::LoadLEI32(bytes, 124);
    r.OriginalSize = rtl::LoadLEI32(bytes, 128);
    r.FirstByte = rtl::LoadLEI32(bytes, 132);
    r.CompressedSize = rtl::LoadLEI32(bytes, 136);
    r.FirstDisk = rtl::LoadLE8(bytes, 140);
    r.UniqueID = rtl::LoadLEI32(bytes, 144);
    r.FileVersion = rtl::ReadShortString(bytes.subspan(148, 21), FileVersionCapacity);
    return r;
}

// For "C:\a.txt;C:\dest;x" this gives "C:\a.txt". With no semicolon, find returns npos and substr
// keeps the whole request.
std::string_view SourcePathKey(std::string_view request) { return request.substr(0, request.find(';')); }

bool SameSourcePath(std::string_view a, std::string_view b)
{
    // A path that the code page cannot hold matches nothing, not even an identical copy of itself.
    if (!rtl::IsAnsiRepresentable(a) || !rtl::IsAnsiRepresentable(b))
        return false;
    std::string x = rtl::Utf8ToAnsi(a);
    std::string y = rtl::Utf8ToAnsi(b);
    // Lengths are compared after conversion, because one UTF-8 letter can become a single ANSI
    // byte.
    if (x.size() != y.size())
        return false;
    // Bytes are compared one by one after folding, so "Setup.EXE" equals "setup.exe". Nothing is
    // trimmed, so "C:\a" and "C:\a " differ.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (FoldAnsi(static_cast<std::uint8_t>(x[i])) != FoldAnsi(static_cast<std::uint8_t>(y[i])))
            return false;
    return true;
}

std::optional<std::string> SafeBareFileName(std::string_view sourcePath)
{
    // The last backslash, slash or colon ends the directory part: "..\..\evil.txt" and
    // "C:evil.txt" both give "evil.txt".
    std::size_t cut = sourcePath.find_last_of("\\/:");
    std::string_view bare = cut == std::string_view::npos ? sourcePath : sourcePath.substr(cut + 1);
    // An empty name (as from "C:\dir\") is refused, and so are "." and "..", which name folders.
    if (bare.empty() || bare == "." || bare == "..")
        return std::nullopt;
    // Bytes 0-31 and 127 are refused. Bytes of 128 and above, as found in UTF-8, pass.
    for (char c : bare)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return std::nullopt;
    // Device names are refused with or without an extension and in any case; "COM10" and
    // "console.txt" still pass.
    if (IsDeviceName(bare))
        return std::nullopt;
    return std::string(bare);
}

}  // namespace kit
