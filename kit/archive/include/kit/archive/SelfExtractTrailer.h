// The 136 bytes at the end of a self-extracting setup, which say where its
// copies of setup.1 and files.1 lie behind the loader program.
//   SelfExtractTrailer        the record, with encoder, decoder and checks
//   ReadSelfExtractTrailer    reads a file's last 136 bytes
//   WriteSelfExtractTrailer   appends the record at the stream's position
#pragma once

#include "rtl/Streams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kit {

struct SelfExtractTrailer {
    static constexpr std::size_t Size = 136;
    static constexpr std::size_t SaverTitleCapacity = 80;
    using Bytes = std::array<std::uint8_t, Size>;

    bool Signature = true;        // offset 0: string[15] "SELFEXTRACTING" (always written)
    std::int32_t SetupFirst = 0;  // offset 16: first byte of setup.1 (= the loader's size)
    std::int32_t SetupLast = 0;   // offset 20: last byte of setup.1, inclusive
    std::int32_t FilesFirst = 0;  // offset 24: first byte of files.1; 0 without one
    std::int32_t FilesLast = 0;   // offset 28: last byte of files.1; 0 without one
    std::string SaverTitle;       // offset 53: string[80], UTF-8 in memory; empty: 81 zero bytes

    // Zero everywhere but the signature, the positions and the title (which
    // is converted to the ANSI code page, EConvertError when it cannot be,
    // and cut to 80 characters).
    Bytes Encode() const;
    // `Signature` tells whether the first 15 bytes are the length 14 and
    // "SELFEXTRACTING". EArchiveFormat when `bytes` holds fewer than 136.
    static SelfExtractTrailer Decode(std::span<const std::uint8_t> bytes);

    bool HasFiles() const { return FilesFirst != 0; }
    // The positions describe a file of `fileSize` bytes: the loader comes
    // first, setup.1 follows it, files.1 (when present) follows setup.1
    // directly, and both end before the trailer.
    bool PositionsFit(std::int64_t fileSize) const;
    // `SaverTitle` without its trailing characters of code 32 or below.
    std::string TrimmedTitle() const;
};

// The trailer of the file in `stream` (its last 136 bytes); nothing when the
// file is shorter or those bytes carry no signature.
std::optional<SelfExtractTrailer> ReadSelfExtractTrailer(rtl::TStream& stream);

void WriteSelfExtractTrailer(rtl::TStream& stream, const SelfExtractTrailer& trailer);

}  // namespace kit
