// Extracting entries, in the single-file and the disk-set layout.
#include "TrvlCompressInternal.h"

#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace kit {

namespace {

// Owns one inflate stream.
class TInflater {
public:
    TInflater()
    {
        // The destructor calls inflateEnd on every path out, including a throw.
        if (inflateInit(&stream_) != Z_OK)
            throw ETrvlCompress("error");
    }
    ~TInflater() { inflateEnd(&stream_); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    z_stream& operator*() { return stream_; }

private:
    z_stream stream_{};
};

[[noreturn]] void SizeMismatch(const std::string& sourcePath)
{
    throw ETrvlCompress("The decompressed file's size does not match with the actual size of the file.  The file is %s",
                        {sourcePath});
}

}  // namespace

void TTrvlCompress::ExtractFiles()
{
    auto cleanup = [this] {
        archive_.reset();
        filesToProcess_.Clear();
        destFileName_.clear();
        current_ = nullptr;
    };
    RunOperation(
        false,
        [&] {
            abort_ = false;
            mode_ = TMode::Extracting;
            EnsureLoaded();
            currentDisk_ = 0;
            // The totals cover every entry in the archive, not only the names asked for.
            headers_.InitStats(stats_);
            headers_.SumSizes(stats_);

            for (int item = 0; item < filesToProcess_.Count(); ++item) {
                const std::string& name = filesToProcess_[item];
                const int index = headers_.FindByName(name);
                // The first name that is missing stops the operation; entries before it stay
                // extracted.
                if (index < 0)
                    throw ETrvlCompress("The file <%s> was not found in the archive <%s>", {name, compressedFile_});
                TFileHeader& header = headers_.GetHeader(index);
                current_ = &header;
                header.ToStats(stats_);
                // A name set before the call applies to the first entry only, since it is cleared
                // after each entry.
                if (rtl::Trim(destFileName_).empty())
                    destFileName_ = rtl::ExtractFileName(header.Record.SourcePath);
                OnBeforeExtracting(*this, stats_);

                // Only a bare name that stays inside the extraction folder.
                auto destination = [&] {
                    const auto bare = SafeBareFileName(destFileName_);
                    if (!bare)
                        throw ETrvlCompress("The file <%s> of the archive <%s> cannot be unpacked under the name <%s>",
                                            {header.Record.SourcePath, compressedFile_, destFileName_});
                    return detail::JoinPath(extractDirectory_, *bare);
                };
                std::string dest = destination();

                bool replace = true;
                if (host_->FileExists(dest)) {
                    const TOverwriteDecision decision =
                        host_->CompareForOverwrite(header.Record.FileVersion, dest, overwrite_, header.Record.FileDate);
                    if (decision == odFailed)
                        throw ETrvlCompress("Error comparing file versions in TTrvlCompress");
                    replace = decision != odEqual && decision != odKeep;
                    if (replace && OnReplace) {
                        OnReplace(*this, stats_);
                        // The name or folder may have changed in OnReplace, so it is checked and
                        // joined again.
                        dest = destination();
                    }
                }
                if (replace) {
                    ExtractCurrent(header, dest);
                } else {
                    // A skipped entry is reported as finished without adding to the totals.
                    stats_.Finished = true;
                    OnStatus(*this, stats_);
                }
                destFileName_.clear();
            }
        },
        cleanup);
}

void TTrvlCompress::ExtractCurrent(TFileHeader& header, const std::string& dest)
{
    diskPath_ = compressedFile_;
    // FirstDisk 0 means a single file, which opens disk 1; outside the disk-set layout the path
    // keeps its name.
    OpenDiskFile(header.Record.FirstDisk > 0 ? header.Record.FirstDisk : 1, TFileAccess::Read, diskPath_);
    // A currentDisk_ of 0 is never below LastDisk 0, so refill reads up to LastByte.
    currentDisk_ = header.Record.FirstDisk;
    if (!rtl::ForceDirectories(extractDirectory_))
        throw ETrvlCompress("Unable to create directory");

    detail::TTempFile temp(*host_, dest);
    // Record positions count from offset_.
    archive_->SetPosition(offset_ + header.Record.FirstByte);
    InflateCurrent(temp.Stream());
    archive_.reset();
    stats_.Finished = true;
    OnStatus(*this, stats_);
    // The size is checked before Finish and Replace, so a short entry never replaces dest; the
    // temp file is deleted.
    if (stats_.FileBytesDone != header.Record.OriginalSize)
        SizeMismatch(header.Record.SourcePath);
    temp.Finish(*this);
    if (!host_->SetFileDate(temp.Path(), header.Record.FileDate))
        throw ETrvlCompress("Cannot set the date of the file just extracted.");
    temp.Replace(dest);
}

void TTrvlCompress::InflateCurrent(rtl::TStream& dest)
{
    const FileHeaderRecord& record = current_->Record;
    const int lastDisk = record.LastDisk;
    TInflater inflater;
    z_stream& z = *inflater;
    std::vector<std::uint8_t> input(detail::InflateInputSize);
    // Inflated 4 KB at a time (each block reported), written 64 KB at a time.
    std::vector<std::uint8_t> output(detail::InflateWriteSize);
    std::size_t filled = 0;
    std::int64_t produced = 0;

    // The next stretch of the entry's data: on its last disk up to LastByte,
    // on earlier disks to the end of the disk file, then on to the next disk.
    auto refill = [&]() -> std::size_t {
        for (;;) {
            const std::int64_t position = archive_->Position();
            const std::int64_t limit =
                currentDisk_ >= lastDisk ? offset_ + static_cast<std::int64_t>(record.LastByte) + 1 : archive_->Size();
            if (position < limit) {
                const auto want = static_cast<std::size_t>(std::min<std::int64_t>(limit - position, input.size()));
                const std::size_t n = archive_->Read(input.data(), want);
                if (n > 0)
                    return n;
            }
            if (currentDisk_ >= lastDisk)
                return 0;
            ++currentDisk_;
            OpenDiskFile(currentDisk_, TFileAccess::Read, diskPath_);
            archive_->SetPosition(0);
        }
    };

    bool ended = false;
    bool inputDone = false;
    while (!ended) {
        // New input is read only after zlib has used up the last batch.
        if (z.avail_in == 0 && !inputDone) {
            const std::size_t n = refill();
            inputDone = n == 0;
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(n);
        }
        // At most InflateOutputSize bytes per call, so progress is reported block by block.
        const std::size_t room = std::min(detail::InflateOutputSize, output.size() - filled);
        z.next_out = output.data() + filled;
        z.avail_out = static_cast<uInt>(room);
        // A Z_BUF_ERROR with no input left only means no progress; the count of 0 below handles
        // it.
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            ended = true;
        else if (result != Z_OK && !(result == Z_BUF_ERROR && z.avail_in == 0))
            throw ETrvlCompress("error");
        const std::size_t count = room - z.avail_out;
        if (count == 0) {
            // With the data used up, a call that produces nothing ends it.
            if (inputDone)
                break;
            continue;
        }
        CheckAbort();
        host_->ProcessMessages();
        // More bytes than the header promises: the entry is damaged, and
        // nothing beyond its size is written.
        if (produced + static_cast<std::int64_t>(count) > record.OriginalSize)
            SizeMismatch(record.SourcePath);
        filled += count;
        // Writes only once the buffer is full.
        if (filled == output.size()) {
            WriteAll(dest, output.data(), filled);
            filled = 0;
        }
        produced += static_cast<std::int64_t>(count);
        stats_.FileBytesDone = static_cast<std::int32_t>(produced);
        stats_.TotalBytesDone += static_cast<std::int64_t>(count);
        stats_.FilePercent = PercentOf(stats_.FileBytesDone, stats_.OriginalSize);
        stats_.TotalPercent = PercentOf(stats_.TotalBytesDone, stats_.TotalOriginalSize);
        OnStatus(*this, stats_);
    }
    // Writes the remainder. Data that ends without Z_STREAM_END is an error, even when the size
    // matched.
    WriteAll(dest, output.data(), filled);
    if (produced != record.OriginalSize)
        SizeMismatch(record.SourcePath);
    if (!ended)
        throw ETrvlCompress("error");
}

void TTrvlCompress::OpenDiskFile(int disk, TFileAccess access, std::string& path)
{
    std::string tried = path;
    // Up to 4 tries. A missing file lets OnNewDisk name another folder, and the same file name is
    // then looked for there.
    for (int attempt = 0; attempt < 4; ++attempt) {
        archive_.reset();
        if (headers_.MultiPartition == static_cast<std::uint8_t>(ArchiveLayout::DiskSet))
            path = rtl::ChangeFileExt(path, detail::DiskExtension(disk));
        tried = path;
        if (!host_->FileExists(path)) {
            if (!OnNewDisk)
                throw ETrvlCompress("Could not open the correct disk file %d", {disk});
            std::string folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(path));
            OnNewDisk(*this, disk, folder);
            path = detail::JoinPath(folder, rtl::ExtractFileName(path));
            continue;
        }
        try {
            archive_ = host_->OpenFile(path, access);
            return;
        } catch (const rtl::EStreamError&) {
            throw ETrvlCompress("Cannot open the compressed file %s", {path});
        }
    }
    // Names the last path tried.
    throw ETrvlCompress("Cannot open the compressed file %s", {tried});
}

}  // namespace kit
