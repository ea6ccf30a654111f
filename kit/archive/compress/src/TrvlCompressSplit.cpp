// Splitting an archive into a disk set: disk 1 carries the head and every
// header, the entries' data runs on across the disks that OnNewDisk brings.
#include "TrvlCompressInternal.h"

#include "rtl/FileUtils.h"

#include <algorithm>

namespace kit {

void TTrvlCompress::SplitToDisks(std::string_view destDir, std::string_view fileName)
{
    // The table is rewritten for the disk set while splitting; the archive's
    // own table is read again when next needed.
    auto forgetTable = [this] {
        archive_.reset();
        current_ = nullptr;
        tableLoaded_ = false;
        headers_.Clear();
        headers_.MultiPartition = 0;
        uidIndex_.fill(-1);
    };
    // RunOperation runs forgetTable after the body on every path, success included. With
    // silentFails true, an rtl::EAbort from a handler sets Abort and is rethrown instead of being
    // swallowed.
    RunOperation(
        true,
        [&] {
            // Cleared first so that an Abort left set by an earlier operation does not stop this
            // split at its first block.
            abort_ = false;
            EnsureLoaded();
            if (headers_.MultiPartition != 0)
                throw ETrvlCompress("The archive %s is split across disks already", {compressedFile_});
            currentDisk_ = 1;

            std::unique_ptr<rtl::TStream> source;
            try {
                source = host_->OpenFile(compressedFile_, TFileAccess::Read);
            } catch (const rtl::EStreamError&) {
                throw ETrvlCompress("Cannot open the compressed file %s", {compressedFile_});
            }
            std::string folder(destDir);
            // Only the name part of fileName is kept; disk 1 goes into destDir, and later disks go
            // into whatever folder OnNewDisk hands back.
            const std::string diskName = rtl::ExtractFileName(fileName);
            diskPath_ = detail::JoinPath(folder, diskName);
            std::unique_ptr<rtl::TStream> disk;
            try {
                disk = host_->OpenFile(diskPath_, TFileAccess::Create);
            } catch (const rtl::EStreamError&) {
                throw ETrvlCompress("Cannot create the file %s", {diskPath_});
            }

            // Room for the table. Until the final table is written the head
            // counts no entries, so a split that stops leaves an empty archive.
            headers_.MultiPartition = static_cast<std::uint8_t>(ArchiveLayout::DiskSet);
            headers_.WriteHead(*disk, 0);
            {
                // One zero-filled record per entry reserves the table's space, so the entries'
                // data starts after it.
                const FileHeaderRecord::Bytes room{};
                for (int i = 0; i < headers_.Count(); ++i)
                    if (disk->Write(room.data(), room.size()) != room.size())
                        throw ETrvlCompress("Could not write the file headers for the compressed file");
            }
            headers_.InitStats(stats_);

            for (int i = 0; i < headers_.Count(); ++i) {
                TFileHeader& header = headers_.GetHeader(i);
                current_ = &header;
                header.ToStats(stats_);
                // LastByte is inclusive, so one is added. With offset_ 0, FirstByte 100 and
                // LastByte 199, copying starts at 100 and stops at sourceEnd 200, which is 100
                // bytes.
                const std::int64_t sourceEnd = offset_ + static_cast<std::int64_t>(header.Record.LastByte) + 1;
                source->SetPosition(offset_ + header.Record.FirstByte);
                // Taken before copying, because CopyChunk may move to a new disk partway through
                // an entry; the first and last positions can then lie on different disks.
                const std::int64_t firstByte = disk->Position();
                const int firstDisk = currentDisk_;
                // CopyChunk may replace disk with the next disk's stream; it returns 0 once the
                // source reaches sourceEnd.
                while (CopyChunk(*source, sourceEnd, folder, diskName, disk) > 0) {}
                const std::int64_t lastByte = disk->Position() - 1;
                // Positions are stored as int32 in the record, so anything above 2147483647 is
                // refused rather than truncated.
                if (firstByte > detail::MaxArchivePosition || lastByte > detail::MaxArchivePosition)
                    throw ETrvlCompress("A disk of the set cannot hold more than 2147483647 bytes");
                header.Record.FirstByte = static_cast<std::int32_t>(firstByte);
                header.Record.FirstDisk = static_cast<std::uint8_t>(firstDisk);
                header.Record.LastByte = static_cast<std::int32_t>(lastByte);
                header.Record.LastDisk = static_cast<std::uint8_t>(currentDisk_);
                // The records sit back to back after the head, so NextHeader points just past
                // record i.
                header.Record.NextHeader =
                    static_cast<std::int32_t>(ArchiveHead::Size + FileHeaderRecord::Size * (i + 1));
            }
            if (auto* file = dynamic_cast<rtl::TFileStream*>(disk.get()))
                file->Flush();
            // Both files are closed before disk 1 is opened again for update.
            disk.reset();
            source.reset();

            // Disk 1 again (asked for when another disk is in the drive), now
            // with the final positions.
            OpenDiskFile(1, TFileAccess::ReadWrite, diskPath_);
            // Writes the table over the zero-filled room, now with the real per-disk positions and
            // an entry count.
            headers_.WriteTable(*archive_);
            if (auto* file = dynamic_cast<rtl::TFileStream*>(archive_.get()))
                file->Flush();
        },
        forgetTable);
}

std::int64_t TTrvlCompress::CopyChunk(rtl::TStream& source, std::int64_t sourceEnd, std::string& destDir,
                                      std::string_view fileName, std::unique_ptr<rtl::TStream>& disk)
{
    CheckAbort();
    std::array<std::uint8_t, detail::CopyBlockSize> block;
    // Measured from the source's current position, so no separate count is kept. For 20000 bytes
    // the calls move 8192, 8192 and 3616 bytes, then return 0.
    const std::int64_t left = sourceEnd - source.Position();
    if (left <= 0)
        return 0;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
    source.ReadBuffer(block.data(), want);
    host_->ProcessMessages();

    // A short count means the disk is full; the bytes that did not fit are kept in block.
    const std::size_t written = detail::WriteSome(*disk, block.data(), want);
    if (written < want) {
        // This disk is full: the rest of the block starts the next one.
        disk.reset();
        ++currentDisk_;
        // FirstDisk and LastDisk are single bytes, so disk numbers stop at 255.
        if (currentDisk_ > 255)
            throw ETrvlCompress("An archive cannot be split across more than 255 disks");
        if (!OnNewDisk)
            throw ETrvlCompress(
                "There was no event handler for the OnNewDisk event, therefore no new disk could be inserted");
        std::string folder = rtl::ExcludeTrailingPathDelimiter(destDir);
        // The handler gets the folder without a trailing delimiter and may change it. The new
        // value is written back through destDir, so later disks and the caller use it too.
        OnNewDisk(*this, currentDisk_, folder);
        destDir = folder;
        const std::string next = detail::JoinPath(
            destDir, rtl::ChangeFileExt(rtl::ExtractFileName(fileName), detail::DiskExtension(currentDisk_)));
        try {
            disk = host_->OpenFile(next, TFileAccess::Create);
        } catch (const rtl::EStreamError&) {
            throw ETrvlCompress("Cannot create the file %s", {next});
        }
        // The remainder of the block has to fit on the new disk in a single write.
        if (detail::WriteSome(*disk, block.data() + written, want - written) < want - written)
            throw ETrvlCompress("There is too little space on this disk to operate");
    }
    stats_.FileBytesDone += static_cast<std::int32_t>(want);
    stats_.TotalBytesDone += static_cast<std::int64_t>(want);
    // Progress counts compressed bytes, since a split copies data without inflating it.
    stats_.FilePercent = PercentOf(stats_.FileBytesDone, stats_.CompressedSize);
    stats_.TotalPercent = PercentOf(stats_.TotalBytesDone, stats_.TotalCompressedSize);
    OnStatus(*this, stats_);
    return static_cast<std::int64_t>(want);
}

}  // namespace kit
