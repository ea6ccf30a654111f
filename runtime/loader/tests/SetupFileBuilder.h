// Builds setup archives and self-extracting files for the loader's tests,
// byte by byte at the offsets of the format, independently of the kit's
// archive library:
//   PackedEntry      one file to pack (name, content, date) plus ways to spoil it
//   BuildArchive     the single-file layout: head, then header and stream per file
//   BuildTrailer     the 136-byte trailer
//   DateTimeValue    days since 1899-12-30 for a calendar date and time
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loadertest {

using Bytes = std::vector<unsigned char>;

struct PackedEntry {
    std::string sourcePath;  // ANSI bytes as stored
    Bytes content;
    double fileDate = 0;
    // Spoilers for the failure tests.
    std::optional<std::int32_t> originalSizeOverride;
    std::optional<std::int32_t> lastByteOverride;
    std::size_t cutStreamBy = 0;  // drop this many bytes from the end of the stream
    bool flipStreamByte = false;  // corrupt a byte in the middle of the deflate data
};

// The archive's bytes; `countOverride` replaces the head's file count.
Bytes BuildArchive(const std::vector<PackedEntry>& entries, std::optional<std::int32_t> countOverride = {});

// A trailer with the signature, the two setup positions, the files positions
// and a title (empty: all zero).
Bytes BuildTrailer(std::int32_t setupFirst, std::int32_t setupLast, std::int32_t filesFirst, std::int32_t filesLast,
                   const std::string& title);

double DateTimeValue(int year, int month, int day, int hour, int minute, int second);

Bytes ReadWholeFile(const std::wstring& path);
void WriteWholeFile(const std::wstring& path, const Bytes& bytes);

}  // namespace loadertest
