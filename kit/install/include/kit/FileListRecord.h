// filelist.lst: the list a net distribution publishes beside its archives, so
// that the installer knows the size, date and version of every net file
// before it downloads it. Little-endian: an int32 count, then that many
// records of 72 bytes.
//   EFileListFormat        a list whose bytes do not make sense
//   FileListRecord         one file's record, with encoder and decoder
//   WriteFileListRecords   writes a whole list (count, then the records)
//   ReadFileListRecords    reads a whole list, checked against its length
#pragma once

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rtl {
class TStream;
}

namespace kit {

// Raised for a list that is cut short, longer than its count says, or holds a
// value no build writes. The message says what is wrong; the caller names the
// file.
class EFileListFormat : public rtl::Exception {
    using rtl::Exception::Exception;
};

struct FileListRecord {
    static constexpr std::size_t Size = 72;
    static constexpr std::size_t NameCapacity = 40;
    static constexpr std::size_t FileVersionCapacity = 20;
    using Bytes = std::array<std::uint8_t, Size>;

    std::int32_t FileSize = 0;    // offset 0: uncompressed size in bytes
    rtl::TDateTime FileDate = 0;  // offset 4: float64, days since 1899-12-30
    std::string Name;             // offset 12: char[40], the install file's component name
    std::string FileVersion;      // offset 52: char[20]

    // Texts are UTF-8 in memory and Windows-1252 in the record, each followed
    // by a zero byte when shorter than its field; every other byte is zero.
    // A name the field cannot hold whole is refused with IEInstall: it would
    // never match its file again. So is a name with a zero character, a
    // negative size or a date that is no number. A version is cut to 20
    // characters (it then has no terminator). Text the code page cannot hold
    // raises EConvertError.
    Bytes Encode() const;
    // Reads the first 72 bytes of `bytes`: each text up to its first zero or
    // the end of its field. EFileListFormat when fewer bytes are given, when
    // the size is negative or the date is no finite number.
    static FileListRecord Decode(std::span<const std::uint8_t> bytes);
};

// Writes the count and the records at the stream's position. Every record is
// encoded before the first byte is written, so a refused record leaves the
// stream untouched.
void WriteFileListRecords(rtl::TStream& stream, std::span<const FileListRecord> records);

// Reads a list from the stream's position to its end. The count must be
// non-negative and the bytes that follow it exactly count × 72; otherwise, or
// when a record holds a value no build writes, EFileListFormat.
std::vector<FileListRecord> ReadFileListRecords(rtl::TStream& stream);

}  // namespace kit
