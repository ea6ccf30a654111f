/*
 * Reads an archive's head and its chain of file headers from a stream into an ArchiveTable,
 * checking each record before it is kept, and writes those records back. ReadArchiveTable starts
 * at the head at `offset` and then follows each header's NextHeader. Every position stored in the
 * archive is relative to that offset. Lookups go through IndexOf, which applies SourcePathKey and
 * SameSourcePath, so a request carrying a semicolon suffix finds the entry with the same path in
 * any case. The writers append encoded bytes at the stream's current position, so the caller
 * decides the order of head and headers.
 */
#include "kit/archive/ArchiveTable.h"

#include "rtl/StrUtils.h"

namespace kit {

// This is a linear scan in which the first match wins, so when two paths differ only in case, the
// earlier entry is the one found.
std::optional<std::size_t> ArchiveTable::IndexOf(std::string_view request) const
{
    std::string_view key = SourcePathKey(request);
    for (std::size_t i = 0; i < Entries.size(); ++i)
        if (SameSourcePath(Entries[i].SourcePath, key))
            return i;
    return std::nullopt;
}

// The pointer points into Entries and stays valid only while that vector is not changed.
const FileHeaderRecord* ArchiveTable::Find(std::string_view request) const
{
    auto index = IndexOf(request);
    return index ? &Entries[*index] : nullptr;
}

ArchiveTable ReadArchiveTable(rtl::TStream& stream, std::int64_t offset)
{
    const std::int64_t size = stream.Size();
    // The head must fit after the offset: a 100-byte stream with offset 97 leaves 3 bytes, fewer
    // than the 5-byte head.
    if (offset < 0 || offset > size || size - offset < static_cast<std::int64_t>(ArchiveHead::Size))
        throw EArchiveFormat("The archive at position %d has no complete head", {offset});
    const std::int64_t length = size - offset;  // bytes from the archive's start to the stream's end

    ArchiveTable table;
    std::uint8_t head[ArchiveHead::Size];
    stream.SetPosition(offset);
    stream.ReadBuffer(head, sizeof head);
    table.Head = ArchiveHead::Decode(head);
    const std::int32_t count = table.Head.FileCount;
    // The count is bounded by what the bytes could hold before reserve allocates anything: a
    // 1000-byte archive allows (1000 - 5) / 172 = 5 headers.
    if (count < 0 || count > (length - static_cast<std::int64_t>(ArchiveHead::Size)) /
                                 static_cast<std::int64_t>(FileHeaderRecord::Size))
        throw EArchiveFormat("The archive claims %d files, more than its %d bytes can hold", {count, length});
    // Only flags 0 and 1 are accepted. Layout() then decides whether each entry's data is checked
    // against this stream.
    if (table.Head.MultiPartition > 1)
        throw EArchiveFormat("The archive's layout flag %d is unknown", {table.Head.MultiPartition});
    const bool singleFile = table.Layout() == ArchiveLayout::SingleFile;

    table.Entries.reserve(static_cast<std::size_t>(count));
    // Positions are counted from the archive's start, so the first header lies right after the
    // 5-byte head.
    std::int64_t position = ArchiveHead::Size;
    FileHeaderRecord::Bytes bytes;
    for (std::int32_t i = 0; i < count; ++i) {
        // NextHeader can jump forward by any amount, so each header's fit is checked again before
        // it is read.
        if (position + static_cast<std::int64_t>(FileHeaderRecord::Size) > length)
            throw EArchiveFormat("File header %d at position %d lies beyond the archive's end", {i + 1, position});
        stream.SetPosition(offset + position);
        stream.ReadBuffer(bytes.data(), bytes.size());
        FileHeaderRecord header = FileHeaderRecord::Decode(bytes);
        // A path that trims to empty is refused, because lookups and SafeBareFileName need a name.
        if (rtl::Trim(header.SourcePath).empty())
            throw EArchiveFormat("File header %d has no source path", {i + 1});
        if (header.OriginalSize < 0 || header.CompressedSize < 0)
            throw EArchiveFormat("File header %d holds a negative size", {i + 1});
        const std::int64_t end = position + static_cast<std::int64_t>(FileHeaderRecord::Size);
        // The range is measured in 64 bits so that LastByte - FirstByte cannot overflow: FirstByte
        // 177 and LastByte 276 hold exactly 100 compressed bytes.
        if (singleFile) {
            // The data follows its header and lies inside the stream.
            if (header.FirstByte < end ||
                static_cast<std::int64_t>(header.LastByte) - header.FirstByte + 1 != header.CompressedSize ||
                header.LastByte >= length)
                throw EArchiveFormat("The data of file header %d lies outside the archive", {i + 1});
        } else if (header.FirstDisk < 1 || header.LastDisk < header.FirstDisk || header.FirstByte < 0 ||
                   header.LastByte < 0) {
            // For entries spread over disks the positions cannot be checked against this stream.
            // Only their plausibility is checked: disks numbered from 1, LastDisk not before
            // FirstDisk, and no negative byte positions.
            throw EArchiveFormat("The disk positions of file header %d are impossible", {i + 1});
        }
        // Each header lies behind the one before: the walk always ends.
        if (header.NextHeader < end)
            throw EArchiveFormat("File header %d points back to position %d", {i + 1, header.NextHeader});
        // The last header's NextHeader is never followed, yet it has passed the same backward
        // check.
        position = header.NextHeader;
        table.Entries.push_back(std::move(header));
    }
    return table;
}

void WriteArchiveHead(rtl::TStream& stream, const ArchiveHead& head)
{
    // Nothing is sought: the bytes land at the stream's current position.
    auto bytes = head.Encode();
    stream.WriteBuffer(bytes.data(), bytes.size());
}

void WriteFileHeader(rtl::TStream& stream, const FileHeaderRecord& header)
{
    auto bytes = header.Encode();
    stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace kit
