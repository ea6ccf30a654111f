/*
 * Serialises the list of net files as a little-endian 32-bit record count followed by fixed-size
 * records. Each record holds a 32-bit size, a double date, and zero-padded ANSI name and version
 * fields at fixed offsets. Encode validates a record before packing it, and Decode validates what
 * it unpacks. WriteFileListRecords builds the whole list in memory and writes it in one call.
 * ReadFileListRecords requires the remaining stream length to match the count exactly before
 * decoding any record.
 */
#include "kit/FileListRecord.h"

#include "kit/exceptions_Tarvel.h"

#include "rtl/AnsiText.h"
#include "rtl/Endian.h"
#include "rtl/Streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kit {

namespace {

// Byte offsets inside a record: the size takes 4 bytes at 0, the date 8 bytes at 4, then come the
// name and version fields.
constexpr std::size_t NameOffset = 12;
constexpr std::size_t VersionOffset = 52;
constexpr std::size_t CountSize = 4;

// The field's bytes up to its first zero or its end, as UTF-8.
std::string ReadZeroTerminated(std::span<const std::uint8_t> field)
{
    // A field filled to its end without a zero is taken whole.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const std::string_view ansi(reinterpret_cast<const char*>(field.data()),
                                static_cast<std::size_t>(end - field.begin()));
    return rtl::AnsiToUtf8(ansi);
}

// Copies `ansi` to the start of the field; the bytes behind it stay zero, so
// a text shorter than the field is followed by its terminator.
void PutText(std::span<std::uint8_t> field, std::string_view ansi)
{
    // A longer text is cut at the field size. Encode rejects overlong names before this, but a
    // version is cut without notice.
    std::memcpy(field.data(), ansi.data(), std::min(ansi.size(), field.size()));
}

}  // namespace

FileListRecord::Bytes FileListRecord::Encode() const
{
    const std::string ansiName = rtl::Utf8ToAnsi(Name);
    // The length is checked after conversion to ANSI, since that is the form that gets stored.
    if (ansiName.size() > NameCapacity)
        throw IEInstall(fmt,
                        "The name %s is longer than 40 characters. Give the file a shorter name so that it "
                        "can be written to the list of net files",
                        {Name});
    // A zero inside the name would end it early when it is read back.
    if (ansiName.find('\0') != std::string::npos)
        throw IEInstall(fmt,
                        "The name of the file %s holds a zero character and cannot be written to the list of net files",
                        {Name});
    if (FileSize < 0)
        throw IEInstall(fmt, "The size of the file %s is negative and cannot be written to the list of net files",
                        {Name});
    if (!std::isfinite(FileDate))
        throw IEInstall(
            fmt, "The date of the file %s is not a valid date and cannot be written to the list of net files", {Name});
    const std::string ansiVersion = rtl::Utf8ToAnsi(FileVersion);

    Bytes b{};
    std::span<std::uint8_t> s(b);
    rtl::StoreLEI32(s, 0, FileSize);
    rtl::StoreLEDouble(s, 4, FileDate);
    PutText(s.subspan(NameOffset, NameCapacity), ansiName);
    PutText(s.subspan(VersionOffset, FileVersionCapacity), ansiVersion);
    return b;
}

FileListRecord FileListRecord::Decode(std::span<const std::uint8_t> bytes)
{
    // Longer spans are accepted; only the first Size bytes are read.
    if (bytes.size() < Size)
        throw EFileListFormat("A record is cut short (%u of %u bytes)", {bytes.size(), Size});
    FileListRecord r;
    r.FileSize = rtl::LoadLEI32(bytes, 0);
    r.FileDate = rtl::LoadLEDouble(bytes, 4);
    if (r.FileSize < 0)
        throw EFileListFormat("A record holds the negative size %d", {r.FileSize});
    if (!std::isfinite(r.FileDate))
        throw EFileListFormat(std::string("A record holds a date that is not a number"));
    r.Name = ReadZeroTerminated(bytes.subspan(NameOffset, NameCapacity));
    r.FileVersion = ReadZeroTerminated(bytes.subspan(VersionOffset, FileVersionCapacity));
    return r;
}

void WriteFileListRecords(rtl::TStream& stream, std::span<const FileListRecord> records)
{
    // The count is stored as an int32, so more records than INT32_MAX cannot be written.
    if (records.size() > static_cast<std::size_t>(INT32_MAX))
        throw IEInstall("Too many files for the list of net files");
    // Starts with four zero bytes for the count and reserves room for every record, so appending
    // does not reallocate.
    std::vector<std::uint8_t> bytes(CountSize, 0);
    bytes.reserve(CountSize + records.size() * FileListRecord::Size);
    rtl::StoreLEI32(bytes, 0, static_cast<std::int32_t>(records.size()));
    for (const FileListRecord& record : records) {
        const FileListRecord::Bytes encoded = record.Encode();
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    // Nothing reaches the stream if any record fails to encode, because the whole list is built
    // first.
    stream.WriteBuffer(bytes);
}

std::vector<FileListRecord> ReadFileListRecords(rtl::TStream& stream)
{
    const std::int64_t available = stream.Size() - stream.Position();
    if (available < static_cast<std::int64_t>(CountSize))
        throw EFileListFormat("The list is cut short before its count (%d bytes)", {available});
    const std::int32_t count = stream.ReadInt32();
    if (count < 0)
        throw EFileListFormat("The list has the negative count %d", {count});
    // The product is taken in 64 bits, so a large count cannot overflow. For example, count 3
    // expects exactly 3 × Size bytes after the count, and any extra or missing byte is rejected.
    const std::int64_t expected = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(FileListRecord::Size);
    const std::int64_t present = available - static_cast<std::int64_t>(CountSize);
    if (present != expected)
        throw EFileListFormat("The list counts %d records (%d bytes) but holds %d bytes of records",
                              {count, expected, present});

    std::vector<FileListRecord> records;
    // The reservation is bounded by the bytes actually present, since count was checked against
    // them above.
    records.reserve(static_cast<std::size_t>(count));
    FileListRecord::Bytes bytes;
    for (std::int32_t i = 0; i < count; ++i) {
        try {
            stream.ReadBuffer(bytes.data(), bytes.size());
        } catch (const rtl::EReadError&) {
            // The file shrank after its length was taken.
            throw EFileListFormat("Record %d of the list is cut short", {i + 1});
        }
        records.push_back(FileListRecord::Decode(bytes));
    }
    return records;
}

}  // namespace kit
