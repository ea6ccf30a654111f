// Reading and writing an archive's table (head and file headers).
//   ArchiveTable        the head and the headers in table order, with lookup
//   ReadArchiveTable    reads and checks the table of an archive in a stream
//   WriteArchiveHead, WriteFileHeader   write one record at the stream's position
#pragma once

#include "kit/archive/ArchiveFormat.h"

#include "rtl/Streams.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit {

struct ArchiveTable {
    ArchiveHead Head;
    std::vector<FileHeaderRecord> Entries;

    ArchiveLayout Layout() const { return static_cast<ArchiveLayout>(Head.MultiPartition); }
    // Index of the first entry whose `SourcePath` equals the request's key
    // (SourcePathKey) without regard to case; nothing when none does.
    std::optional<std::size_t> IndexOf(std::string_view request) const;
    // The entry IndexOf finds, or nullptr.
    const FileHeaderRecord* Find(std::string_view request) const;
};

// Reads the table of the archive that starts at `offset` in `stream` (an
// archive inside a self-extracting file starts at the trailer's position).
// Stored positions count from the archive's first byte. Throws EArchiveFormat
// when the head or a header is cut short, `FileCount` is negative or larger
// than the stream could hold, `MultiPartition` is neither 0 nor 1, a header
// does not lie behind the previous one, a `SourcePath` is blank, or (in the
// single-file layout) an entry's data does not fit its header's sizes or lies
// outside the stream. Stream read errors pass through.
ArchiveTable ReadArchiveTable(rtl::TStream& stream, std::int64_t offset = 0);

// Write one record at the stream's current position (EWriteError when short).
void WriteArchiveHead(rtl::TStream& stream, const ArchiveHead& head);
void WriteFileHeader(rtl::TStream& stream, const FileHeaderRecord& header);

}  // namespace kit
