/*
 * Converts the self-extracting trailer between its struct and its 136-byte form. Signature and
 * position checks are left to the header-only rules of SelfExtractLayout.h, so the loader and the
 * kit judge the same bytes alike. ReadSelfExtractTrailer seeks to a file's last 136 bytes and
 * decodes them, and returns nothing when they carry no signature. WriteSelfExtractTrailer appends
 * the encoding at the stream's current position.
 */
#include "kit/archive/SelfExtractTrailer.h"

#include "kit/archive/ArchiveFormat.h"
#include "kit/archive/SelfExtractLayout.h"

#include "rtl/Endian.h"
#include "rtl/ShortString.h"

namespace kit {

namespace {

constexpr char SignatureText[] = "SELFEXTRACTING";

}  // namespace

SelfExtractTrailer::Bytes SelfExtractTrailer::Encode() const
{
    Bytes b{};
    std::span<std::uint8_t> s(b);
    // The Signature field is not consulted: the length byte 14 and the text are always written.
    rtl::WriteShortStringAnsi(s.subspan(0, 16), 15, SignatureText);
    rtl::StoreLEI32(s, 16, SetupFirst);
    rtl::StoreLEI32(s, 20, SetupLast);
    rtl::StoreLEI32(s, 24, FilesFirst);
    rtl::StoreLEI32(s, 28, FilesLast);
    // An empty title leaves its 81 bytes zero. Bytes 32-52 and 134-135 are zero in every encoding.
    if (!SaverTitle.empty())
        rtl::WriteShortString(s.subspan(53, 81), SaverTitleCapacity, SaverTitle);
    return b;
}

SelfExtractTrailer SelfExtractTrailer::Decode(std::span<const std::uint8_t> bytes)
{
    RequireBytes(bytes, Size, "self-extracting trailer");
    SelfExtractTrailer t;
    // The positions and title are decoded even without a signature, so a caller can still inspect
    // them.
    t.Signature = selfextract::SignatureMatches(bytes.data());
    t.SetupFirst = rtl::LoadLEI32(bytes, 16);
    t.SetupLast = rtl::LoadLEI32(bytes, 20);
    t.FilesFirst = rtl::LoadLEI32(bytes, 24);
    t.FilesLast = rtl::LoadLEI32(bytes, 28);
    t.SaverTitle = rtl::ReadShortString(bytes.subspan(53, 81), SaverTitleCapacity);
    return t;
}

bool SelfExtractTrailer::PositionsFit(std::int64_t fileSize) const
{
    return selfextract::PositionsFit(SetupFirst, SetupLast, FilesFirst, FilesLast, fileSize);
}

std::string SelfExtractTrailer::TrimmedTitle() const
{
    std::string t = SaverTitle;
    // Every trailing byte up to 32 goes, tabs and control characters as well as spaces; blanks
    // inside the title stay.
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32)
        t.pop_back();
    return t;
}

std::optional<SelfExtractTrailer> ReadSelfExtractTrailer(rtl::TStream& stream)
{
    const std::int64_t size = stream.Size();
    // A file too short to hold a trailer counts as having none, rather than raising the exception
    // that Decode would throw.
    if (size < static_cast<std::int64_t>(SelfExtractTrailer::Size))
        return std::nullopt;
    SelfExtractTrailer::Bytes bytes;
    stream.SetPosition(size - static_cast<std::int64_t>(SelfExtractTrailer::Size));
    stream.ReadBuffer(bytes.data(), bytes.size());
    SelfExtractTrailer trailer = SelfExtractTrailer::Decode(bytes);
    if (!trailer.Signature)
        return std::nullopt;
    return trailer;
}

void WriteSelfExtractTrailer(rtl::TStream& stream, const SelfExtractTrailer& trailer)
{
    auto bytes = trailer.Encode();
    stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace kit
