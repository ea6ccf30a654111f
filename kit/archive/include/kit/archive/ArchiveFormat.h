// The bytes of the kit's archives: a 5-byte head, fixed-size file headers and
// one zlib stream per packed file. Records are plain structs with explicit
// encoders and decoders; every field sits at its own offset, little-endian,
// so 32- and 64-bit builds read and write the same bytes.
//   EArchiveFormat      an archive whose bytes do not make sense
//   RequireBytes        refuses a record that is cut short
//   ArchiveLayout       single-file (0) or disk-set (1)
//   ArchiveHead         `FileCount` and `MultiPartition` (5 bytes)
//   FileHeaderRecord    one entry's header (172 bytes)
//   SourcePathKey, SameSourcePath, SafeBareFileName   entry names
#pragma once

#include "rtl/Exception.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// Raised for archives that are cut short or hold impossible positions.
class EArchiveFormat : public rtl::Exception {
    using rtl::Exception::Exception;
};

// Raises EArchiveFormat naming `what` when `bytes` holds fewer than `size`.
void RequireBytes(std::span<const std::uint8_t> bytes, std::size_t size, const char* what);

enum class ArchiveLayout : std::uint8_t {
    SingleFile = 0,  // head, then each header followed by its data
    DiskSet = 1,     // head and all headers on disk 1, data across the disks
};

struct ArchiveHead {
    static constexpr std::size_t Size = 5;
    using Bytes = std::array<std::uint8_t, Size>;

    std::int32_t FileCount = 0;       // 0 is a valid empty archive
    std::uint8_t MultiPartition = 0;  // an ArchiveLayout value

    Bytes Encode() const;
    // Reads the first 5 bytes of `bytes` (EArchiveFormat when fewer).
    static ArchiveHead Decode(std::span<const std::uint8_t> bytes);
};

struct FileHeaderRecord {
    static constexpr std::size_t Size = 172;
    static constexpr std::size_t SourcePathCapacity = 100;
    static constexpr std::size_t FileVersionCapacity = 20;
    using Bytes = std::array<std::uint8_t, Size>;

    std::int32_t ListPosition = 1;    // offset 0: position in the add operation's list (unused by readers)
    double FileDate = 0;              // offset 4: source file's date-time (days since 1899-12-30, local)
    std::uint8_t LastDisk = 0;        // offset 12: disk holding the last data byte (0: single file)
    std::int32_t LastByte = 0;        // offset 16: last data byte, inclusive
    std::string SourcePath;           // offset 20: string[100], UTF-8 in memory, ANSI in the file
    std::int32_t NextHeader = 0;      // offset 124: where the next header begins
    std::int32_t OriginalSize = 0;    // offset 128
    std::int32_t FirstByte = 0;       // offset 132: first data byte
    std::int32_t CompressedSize = 0;  // offset 136: length of the zlib stream
    std::uint8_t FirstDisk = 0;       // offset 140: disk holding the first data byte (0: single file)
    std::int32_t UniqueID = 0;        // offset 144: the install file's id (0 to 1999)
    std::string FileVersion;          // offset 148: string[20], UTF-8 in memory, ANSI in the file

    // Every byte no field covers is zero. Text is converted to the ANSI code
    // page (EConvertError for a character it cannot hold) and cut to capacity.
    Bytes Encode() const;
    // Reads the first 172 bytes of `bytes` (EArchiveFormat when fewer). A
    // length byte above a string's capacity is clamped to it.
    static FileHeaderRecord Decode(std::span<const std::uint8_t> bytes);
};

// The part of a request that names an entry: the text up to its first ";".
std::string_view SourcePathKey(std::string_view request);

// Compares two source paths as whole strings without regard to case (the
// letters of the ANSI code page, not only A to Z). Text the code page cannot
// hold never matches.
bool SameSourcePath(std::string_view a, std::string_view b);

// The name under which an entry is unpacked by default: the part of its
// source path behind the last "\", "/" or ":". Nothing when that part is
// empty, "." or "..", holds a control character, or is a device name (CON,
// NUL, COM1 and the like, with or without an extension): such a name would
// leave the target folder or reach a device.
std::optional<std::string> SafeBareFileName(std::string_view sourcePath);

}  // namespace kit
