// netfiles.sha: the list a net distribution ships beside its setup program,
// naming every file the installer downloads with its size and SHA-256, so a
// download is checked before it is used.
//
// The list is text, one line per file, every line ended by CR LF:
//   line 1           "LUMORA-SHA256 1"
//   each further     64 lower-case hex digits, one blank, the size in decimal
//                    (no sign, no leading zero), one blank, the file name
// A name is UTF-8, 1 to 255 bytes, holds no control character and none of
// \ / : * ? " < > |, and appears once (compared without regard to the case of
// ASCII letters). The whole list is at most MaxDigestListSize bytes.
//
//   EDigestListFormat    a list whose text does not follow that form
//   DigestEntry          one file's line
//   EncodeDigestList     the list's text for a set of entries
//   DecodeDigestList     the entries of a list's text, strictly checked
//   FindDigestEntry      the entry of a name, case-insensitive
//   DigestToHex          a digest as 64 lower-case hex digits
#pragma once

#include "rtl/Exception.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Raised for a list that does not follow the form above. The message says
// what is wrong and on which line; the caller names the file.
class EDigestListFormat : public rtl::Exception {
    using rtl::Exception::Exception;
};

using Sha256Digest = std::array<std::uint8_t, 32>;

inline constexpr std::string_view DigestListHeader = "LUMORA-SHA256 1";
inline constexpr std::size_t MaxDigestListSize = 1024 * 1024;
inline constexpr std::size_t MaxDigestNameLength = 255;
// A size the list can hold: what a signed 64-bit file offset can reach.
inline constexpr std::uint64_t MaxDigestFileSize = 0x7FFF'FFFF'FFFF'FFFFull;

struct DigestEntry {
    std::string Name;
    std::uint64_t Size = 0;
    Sha256Digest Digest{};

    bool operator==(const DigestEntry&) const = default;
};

std::string DigestToHex(const Sha256Digest& Digest);

// The text of the list. EDigestListFormat for an entry the list cannot hold
// (a bad name, a size beyond MaxDigestFileSize, a name twice) or a text longer
// than MaxDigestListSize; nothing is returned then.
std::string EncodeDigestList(std::span<const DigestEntry> Entries);

// The entries of the text, in the order of its lines. Every byte is checked:
// what this accepts, EncodeDigestList writes back byte for byte.
std::vector<DigestEntry> DecodeDigestList(std::string_view Text);

// The entry named Name (ASCII letters compared without regard to case), or
// nullptr.
const DigestEntry* FindDigestEntry(std::span<const DigestEntry> Entries, std::string_view Name) noexcept;

}  // namespace kit
