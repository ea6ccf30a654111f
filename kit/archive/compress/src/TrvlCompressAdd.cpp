// Adding files: each new entry is one zlib stream written straight behind its
// header; the header is written again once its sizes are known, and the head
// counts the new entries only after the last of them is complete.
#include "TrvlCompressInternal.h"

#include "rtl/FileUtils.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace kit {

namespace {

// colMax, and any value not listed, give level 9; colDefault gives zlib's own default.
int ZlibLevel(TCompressionLevel level)
{
    switch (level) {
    case colNone:
        return 0;
    case colFastest:
        return 1;
    case colDefault:
        return Z_DEFAULT_COMPRESSION;
    case colMax:
        break;
    }
    return 9;
}

// Owns one deflate stream.
class TDeflater {
public:
    explicit TDeflater(int level)
    {
        // The destructor calls deflateEnd, so the stream is freed even when compression throws
        // partway through.
        if (deflateInit(&stream_, level) != Z_OK)
            throw ETrvlCompress("error");
    }
    ~TDeflater() { deflateEnd(&stream_); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;
    z_stream& operator*() { return stream_; }

private:
    z_stream stream_{};
};

}  // namespace

// lzcOnlyAdd on an existing archive appends to it; any other command, or a missing archive,
// creates the file anew. Every new entry gets uniqueId, so the index ends up pointing at the last
// of them.
void TTrvlCompress::AddFiles(TlzhCommand command, int uniqueId)
{
    // Whatever happens, the archive is closed and the list consumed.
    auto cleanup = [this] {
        archive_.reset();
        filesToProcess_.Clear();
        current_ = nullptr;
    };
    RunOperation(
        false,
        [&] {
            abort_ = false;
            mode_ = TMode::Adding;
            // Cleared so a later EnsureLoaded reads the table back from disk.
            tableLoaded_ = false;
            headers_.MultiPartition = 0;
            offset_ = 0;
            // A path the archive could not find its entry by again is refused
            // before anything on disk changes.
            CheckSourcePaths(filesToProcess_, recordedFolder_);

            const std::string folder = rtl::ExtractFilePath(compressedFile_);
            // A bare file name without a folder is refused.
            if (folder.empty() || !rtl::ForceDirectories(folder))
                throw ETrvlCompress("Unable to create directory");

            // The archive as it stands: its complete entries and where they end.
            int keptCount = 0;
            // With no entries kept, new data starts just behind the head.
            std::int64_t keptEnd = ArchiveHead::Size;
            const bool append = command == lzcOnlyAdd && host_->FileExists(compressedFile_);
            try {
                archive_ = host_->OpenFile(compressedFile_, append ? TFileAccess::ReadWrite : TFileAccess::Create);
            } catch (const rtl::EStreamError&) {
                throw ETrvlCompress("Cannot create the file %s", {compressedFile_});
            }
            if (append) {
                headers_.ReadTable(*archive_, 0);
                if (headers_.MultiPartition != 0) {
                    // The table is dropped so that the disk set's entries do not stay loaded.
                    headers_.Clear();
                    throw ETrvlCompress("Files cannot be added to the archive %s: it is split across disks",
                                        {compressedFile_});
                }
                keptCount = headers_.Count();
                if (keptCount > 0) {
                    const FileHeaderRecord& last = headers_.GetHeader(keptCount - 1).Record;
                    // An entry ends at the larger of NextHeader and LastByte + 1. Example:
                    // LastByte 999 and NextHeader 1000 give 1000.
                    keptEnd = std::max<std::int64_t>(last.NextHeader, static_cast<std::int64_t>(last.LastByte) + 1);
                }
            } else {
                headers_.Clear();
                // A new archive first gets a head counting 0 entries, so an interrupted add leaves
                // an archive that claims no entries.
                headers_.WriteHead(*archive_, 0);
            }

            try {
                // Appends the new headers behind the kept ones; a failure here is undone by the
                // catch below, before any data is written.
                headers_.CreateFromList(filesToProcess_, true, *host_, recordedFolder_);
                // Bytes behind the last complete entry belong to no entry.
                archive_->SetSize(keptEnd);
                archive_->SetPosition(keptEnd);
                headers_.InitStats(stats_);
                // The whole of this operation is the new files: entries already
                // in the archive take no part in its progress.
                for (int i = 0; i < keptCount; ++i)
                    stats_.TotalOriginalSize -= headers_.GetHeader(i).Record.OriginalSize;
                // Example: 1000 bytes kept and 500 new give a total of 1500 - 1000 = 500.
                stats_.TotalCompressedSize = 0;

                for (int i = keptCount; i < headers_.Count(); ++i) {
                    TFileHeader& header = headers_.GetHeader(i);
                    current_ = &header;
                    header.Record.UniqueID = uniqueId;
                    CompressCurrent(header, *archive_);
                    stats_.TotalCompressedSize += header.Record.CompressedSize;
                    if (uniqueId >= 0 && uniqueId < MaxUniqueIDs)
                        uidIndex_[static_cast<std::size_t>(uniqueId)] = i;
                    OnAfterAdding(*this, stats_);
                }
                // Every new entry is complete: only now does the head count them.
                if (auto* file = dynamic_cast<rtl::TFileStream*>(archive_.get()))
                    file->Flush();
                // The data is flushed before the head counts it, and the head is flushed
                // afterwards.
                headers_.WriteHead(*archive_, headers_.Count());
                if (auto* file = dynamic_cast<rtl::TFileStream*>(archive_.get()))
                    file->Flush();
            } catch (...) {
                // Back to the archive as it was: its head still counts only the
                // old entries; the bytes of the unfinished ones go.
                try {
                    headers_.WriteHead(*archive_, keptCount);
                    archive_->SetSize(keptEnd);
                } catch (...) {}
                // Drops the new headers and rebuilds the index without them, so neither refers to
                // data that was cut away.
                headers_.Truncate(keptCount);
                BuildIndex();
                throw;
            }
        },
        cleanup);
}

void TTrvlCompress::CompressCurrent(TFileHeader& header, rtl::TStream& archive)
{
    header.ToStats(stats_);
    stats_.CompressedSize = 0;
    OnBeforeAdding(*this, stats_);

    std::unique_ptr<rtl::TStream> source;
    try {
        source = host_->OpenFile(header.SourceFile, TFileAccess::Read);
    } catch (const rtl::EStreamError&) {
        throw ETrvlCompress("Cannot open the file %s", {header.SourceFile});
    }

    // The header goes first with its sizes unknown, so the data can follow it
    // directly; it is written again below.
    const std::int64_t headerPosition = archive.Position();
    // The data follows its header directly; every position must fit the 32-bit fields.
    const std::int64_t firstByte = headerPosition + static_cast<std::int64_t>(FileHeaderRecord::Size);
    if (firstByte > detail::MaxArchivePosition)
        throw ETrvlCompress("The archive %s cannot hold more than 2147483647 bytes", {compressedFile_});
    header.Record.FirstByte = static_cast<std::int32_t>(firstByte);
    // LastByte = FirstByte - 1 together with CompressedSize 0 describes empty data until the
    // header is rewritten.
    header.Record.LastByte = header.Record.FirstByte - 1;
    header.Record.NextHeader = header.Record.FirstByte;
    header.Record.CompressedSize = 0;
    header.Record.FirstDisk = 0;
    header.Record.LastDisk = 0;
    {
        const auto bytes = header.Record.Encode();
        WriteAll(archive, bytes.data(), bytes.size());
    }

    TDeflater deflater(ZlibLevel(level_));
    z_stream& z = *deflater;
    std::vector<std::uint8_t> input(detail::CompressBlockSize);
    std::vector<std::uint8_t> output(detail::CompressBlockSize);
    std::int64_t read = 0;
    std::int64_t compressed = 0;
    std::int64_t readAtLastStatus = 0;

    auto writeOutput = [&](std::size_t count) {
        // The last byte written, at firstByte + compressed + count - 1, may not pass
        // MaxArchivePosition.
        if (firstByte + compressed + static_cast<std::int64_t>(count) > detail::MaxArchivePosition + 1)
            throw ETrvlCompress("The archive %s cannot hold more than 2147483647 bytes", {compressedFile_});
        WriteAll(archive, output.data(), count);
        compressed += static_cast<std::int64_t>(count);
    };

    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    for (;;) {
        const std::size_t n = source->Read(input.data(), input.size());
        read += static_cast<std::int64_t>(n);
        // Counted again while reading, so a file that grew after FillFromFile is still caught.
        if (read > std::numeric_limits<std::int32_t>::max())
            throw ETrvlCompress(
                "The file %s is too large for an archive: it holds %d bytes, an archive entry at most 2147483647",
                {header.SourceFile, read});
        // A zero-byte read means the end of the source and switches to Z_FINISH.
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(n);
        int result = Z_OK;
        do {
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR)
                throw ETrvlCompress("error");
            // A full output buffer is written out and reported before deflate goes on.
            if (z.avail_out == 0) {
                writeOutput(output.size());
                z.next_out = output.data();
                z.avail_out = static_cast<uInt>(output.size());
                AddStatus(read, compressed);
                readAtLastStatus = read;
            }
        } while (z.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        if (flush == Z_FINISH)
            break;
        // Reports at least every StatusInputStep bytes read, even when output is slow to fill, as
        // with data that compresses well.
        if (read - readAtLastStatus >= detail::StatusInputStep) {
            AddStatus(read, compressed);
            readAtLastStatus = read;
        }
    }
    // The last, partial buffer; a count of 0 writes nothing.
    writeOutput(output.size() - z.avail_out);
    source.reset();

    // Sizes come from the bytes actually read, not from the size taken at FillFromFile.
    header.Record.OriginalSize = static_cast<std::int32_t>(read);
    header.Record.CompressedSize = static_cast<std::int32_t>(compressed);
    header.Record.LastByte = static_cast<std::int32_t>(firstByte + compressed - 1);
    header.Record.NextHeader = static_cast<std::int32_t>(firstByte + compressed);
    stats_.OriginalSize = header.Record.OriginalSize;
    stats_.Header = header.Record;
    // Finished is true for the final report only. Example: 1000 bytes read and 250 written give a
    // Ratio of 25.
    stats_.Finished = true;
    AddStatus(read, compressed);
    stats_.Ratio = PercentOf(compressed, read);
    stats_.Finished = false;

    // The header is rewritten in place, and the stream returns to the end for the next entry.
    archive.SetPosition(headerPosition);
    header.WriteTo(archive);
    archive.Seek(0, rtl::TSeekOrigin::soEnd);
    stats_.Header = header.Record;
}

void TTrvlCompress::AddStatus(std::int64_t sourceBytesRead, std::int64_t compressedBytes)
{
    // Every report is also the point where an abort is noticed.
    CheckAbort();
    host_->ProcessMessages();
    if (!archive_)
        throw ETrvlCompress("AddStatus has Nil DestFile");
    // Adds only what was read since the last report. Example: FileBytesDone 4096 and 10000 now
    // read add 5904; ToStats has reset FileBytesDone to 0 for each file.
    stats_.TotalBytesDone += sourceBytesRead - stats_.FileBytesDone;
    stats_.FileBytesDone = static_cast<std::int32_t>(sourceBytesRead);
    stats_.CompressedSize = static_cast<std::int32_t>(compressedBytes);
    stats_.FilePercent = PercentOf(stats_.FileBytesDone, stats_.OriginalSize);
    stats_.TotalPercent = PercentOf(stats_.TotalBytesDone, stats_.TotalOriginalSize);
    OnStatus(*this, stats_);
}

}  // namespace kit
