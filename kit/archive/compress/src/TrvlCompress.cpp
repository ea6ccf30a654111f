// The compressor's state, its table, its statistics and the failure rule of
// its operations. The operations themselves live in TrvlCompressAdd.cpp,
// TrvlCompressExtract.cpp and TrvlCompressSplit.cpp.
#include "kit/archive/TempFileName.h"
#include "kit/archive/TrvlCompress.h"

#include "TrvlCompressInternal.h"

#include "kit/exceptions_Tarvel.h"

#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

namespace kit {

// A null host falls back to DefaultCompressHost, one function-local static shared by every
// instance. A value of -1 in uidIndex_ means that no entry has that id.
TTrvlCompress::TTrvlCompress(rtl::TComponent* owner, TCompressHost* host)
    : rtl::TComponent(owner), host_(host ? host : &DefaultCompressHost())
{
    uidIndex_.fill(-1);
}

TTrvlCompress::~TTrvlCompress() = default;

void TTrvlCompress::SetHost(TCompressHost* host) noexcept { host_ = host ? host : &DefaultCompressHost(); }

void TTrvlCompress::SetCompressedFile(std::string_view value)
{
    // Both names are compared with their extension replaced by ".1", so "backup.3" and "backup.1"
    // count as one set and keep the loaded table.
    const bool sameSet = rtl::SameText(rtl::ChangeFileExt(compressedFile_, ".1"), rtl::ChangeFileExt(value, ".1"));
    compressedFile_ = value;
    if (!sameSet) {
        // Another archive: nothing of the old table may answer for it.
        tableLoaded_ = false;
        headers_.Clear();
        headers_.MultiPartition = 0;
        uidIndex_.fill(-1);
        // Leaving Adding makes Count and GetStats load the new archive's table instead of serving
        // the in-memory list.
        if (mode_ == TMode::Adding)
            mode_ = TMode::None;
    }
}

void TTrvlCompress::SetFilesToProcess(rtl::TStringList& value)
{
    // Removes blank lines from the caller's own list. The loop walks backwards so each Delete
    // shifts only lines already visited.
    for (int i = value.Count() - 1; i >= 0; --i)
        if (rtl::Trim(value[i]).empty())
            value.Delete(i);
    filesToProcess_.Clear();
    filesToProcess_.AddStrings(value);
}

void TTrvlCompress::LoadHeaders()
{
    // The existence check gives a clearer error than a failed open would.
    if (!host_->FileExists(compressedFile_))
        throw ETrvlCompress("Cannot open the compressed file %s", {compressedFile_});
    std::unique_ptr<rtl::TStream> file;
    try {
        file = host_->OpenFile(compressedFile_, TFileAccess::Read);
    } catch (const rtl::EStreamError&) {
        throw ETrvlCompress("Cannot open the compressed file %s", {compressedFile_});
    }
    uidIndex_.fill(-1);
    headers_.ReadTable(*file, offset_);
    BuildIndex();
    // The flag is set only after a complete read, so a failed load is tried again on the next
    // call.
    tableLoaded_ = true;
}

void TTrvlCompress::EnsureLoaded()
{
    if (!tableLoaded_)
        LoadHeaders();
}

void TTrvlCompress::BuildIndex()
{
    uidIndex_.fill(-1);
    for (int i = 0; i < headers_.Count(); ++i) {
        const std::int32_t id = headers_.GetHeader(i).Record.UniqueID;
        // Ids out of range are not indexed. With duplicate ids the later entry wins: entries 0 and
        // 2 with id 5 leave uidIndex_[5] = 2.
        if (id >= 0 && id < MaxUniqueIDs)
            uidIndex_[static_cast<std::size_t>(id)] = i;
    }
}

int TTrvlCompress::Count()
{
    // While adding, the list being built answers, instead of a table read from disk.
    if (!tableLoaded_ && mode_ != TMode::Adding)
        LoadHeaders();
    return headers_.Count();
}

TlzhFileStats TTrvlCompress::GetStats(int index)
{
    if (!tableLoaded_ && mode_ != TMode::Adding)
        LoadHeaders();
    if (index < 0 || index >= headers_.Count())
        throw ETrvlCompress("Tried to access the %dth file. This file is not defined", {index});
    TlzhFileStats stats;
    headers_.InitStats(stats);
    headers_.GetHeader(index).ToStats(stats);
    return stats;
}

int TTrvlCompress::GetIndexByUID(int uniqueId)
{
    EnsureLoaded();
    if (uniqueId < 0 || uniqueId >= MaxUniqueIDs)
        return -1;
    // -1 comes back both for an id out of range and for one no entry carries.
    return uidIndex_[static_cast<std::size_t>(uniqueId)];
}

void TTrvlCompress::DiskFull()
{
    // When the handler returns, the caller goes on: WriteAll then tries the rest once more.
    if (OnFullDisk) {
        OnFullDisk(this);
        return;
    }
    throw EtrcDiskFull("The disk is full");
}

void TTrvlCompress::CheckAbort()
{
    if (abort_)
        throw EtrcAborted("Operation aborted by user");
}

void TTrvlCompress::WriteAll(rtl::TStream& stream, const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // WriteSome turns stream errors into short counts. Example: of 100 bytes 60 are written,
    // DiskFull runs, and the remaining 40 are written; if any are still missing, the disk-full
    // error is thrown.
    std::size_t done = detail::WriteSome(stream, bytes, count);
    if (done == count)
        return;
    // A handler of OnFullDisk may make room: the rest gets one more try.
    DiskFull();
    done += detail::WriteSome(stream, bytes + done, count - done);
    if (done < count)
        throw EtrcDiskFull("The disk is full");
}

void TTrvlCompress::CopyFile(std::string_view source, std::string_view dest)
{
    RunOperation(
        false,
        [&] {
            abort_ = false;
            offset_ = 0;
            const std::string sourcePath(source);
            extractDirectory_ = rtl::ExtractFilePath(dest);
            destFileName_ = rtl::ExtractFileName(dest);
            stats_ = TlzhFileStats{};
            stats_.EntryName = sourcePath;
            const std::int64_t size = rtl::FileSize(sourcePath);
            if (size > std::numeric_limits<std::int32_t>::max())
                throw ETrvlCompress(
                    "The file %s is too large for an archive: it holds %d bytes, an archive entry at most 2147483647",
                    {sourcePath, size});
            // A negative size is taken as 0.
            stats_.OriginalSize = static_cast<std::int32_t>(size < 0 ? 0 : size);

            std::string target(dest);
            if (host_->FileExists(target)) {
                // odEqual and odKeep leave the existing file alone, and odFailed is an error.
                const TOverwriteDecision decision = host_->IsFileNewerByName(sourcePath, target, overwrite_);
                if (decision == odFailed)
                    throw ETrvlCompress("Error comparing file versions in TTrvlCompress");
                if (decision == odEqual || decision == odKeep)
                    return;
                if (OnReplace) {
                    OnReplace(*this, stats_);
                    // OnReplace may change the folder or the name, so the target is built again
                    // from them.
                    target = detail::JoinPath(extractDirectory_, destFileName_);
                }
            }
            CopyWhole(sourcePath, target);
        },
        [this] {
            // The name lives for this copy only, or it would name the next
            // extracted entry.
            destFileName_.clear();
            archive_.reset();
        });
}

void TTrvlCompress::CopyWhole(const std::string& source, const std::string& dest)
{
    std::unique_ptr<rtl::TStream> input;
    try {
        input = host_->OpenFile(source, TFileAccess::Read);
    } catch (const rtl::EStreamError&) {
        throw ETrvlCompress("Cannot open the file %s", {source});
    }
    detail::TTempFile temp(*host_, dest);
    std::array<std::uint8_t, detail::CopyBlockSize> block;
    // The loop ends on a short read, including 0. A file of exactly one block reads 0 bytes the
    // second time, and WriteAll with 0 bytes returns at once.
    for (;;) {
        CheckAbort();
        const std::size_t n = input->Read(block.data(), block.size());
        WriteAll(temp.Stream(), block.data(), n);
        stats_.FileBytesDone += static_cast<std::int32_t>(n);
        stats_.TotalBytesDone += static_cast<std::int64_t>(n);
        stats_.FilePercent = PercentOf(stats_.FileBytesDone, stats_.OriginalSize);
        // There is only one file, so the total progress equals the file progress.
        stats_.TotalPercent = stats_.FilePercent;
        OnStatus(*this, stats_);
        host_->ProcessMessages();
        if (n < block.size())
            break;
    }
    // The source is closed before its date is read and before the copy is put in place.
    input.reset();
    temp.Finish(*this);
    const auto date = host_->FileDate(source);
    // Any failure before Replace leaves dest untouched, and the temp file is deleted by its
    // destructor.
    if (!date || !host_->SetFileDate(temp.Path(), *date))
        throw ETrvlCompress("Cannot set the date of the file just extracted.");
    temp.Replace(dest);
    stats_.Finished = true;
    OnStatus(*this, stats_);
}

// --- helpers shared by the operations ----------------------------------------

namespace detail {

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // A separator is added unless the folder already ends in '\' or '/'. Example: "C:\out" and "a"
    // give "C:\out", PathDelimiter, "a".
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path.push_back(PathDelimiter);
    path.append(name);
    return path;
}

std::string DiskExtension(int disk)
{
    // Example: disk 3 gives ".3".
    std::string extension = std::to_string(disk);
    extension.insert(extension.begin(), '.');
    return extension;
}

std::size_t WriteSome(rtl::TStream& stream, const std::uint8_t* data, std::size_t count)
{
    // A count of 0 never reaches the stream.
    if (count == 0)
        return 0;
    try {
        return stream.Write(data, count);
    } catch (const rtl::EStreamError&) {
        return 0;
    }
}

TTempFile::TTempFile(TCompressHost& host, const std::string& dest) : host_(host)
{
    // A name nobody can guess, made by this very open: a file put there by
    // another program is never written into, nor removed afterwards. A name
    // that is taken after all is drawn again, a few times.
    const std::string folder = rtl::ExtractFilePath(dest);
    // An open that fails while the name exists neither as a file nor as a folder points at the
    // folder itself, so no more names are drawn.
    for (int attempt = 0; attempt < 8 && !stream_; ++attempt) {
        std::string candidate = FreshTempFileName(folder);
        try {
            stream_ = host.OpenFile(candidate, TFileAccess::CreateNew);
            path_ = std::move(candidate);
        } catch (const rtl::EStreamError&) {
            if (!host.FileExists(candidate) && !rtl::DirectoryExists(candidate))
                break;
        }
    }
    if (!stream_)
        throw ETrvlCompress("Cannot create the file %s", {dest});
}

TTempFile::~TTempFile()
{
    stream_.reset();
    // path_ is empty only after Replace, so a file that was put in place is never deleted here.
    if (!path_.empty())
        rtl::DeleteFile(path_);
}

void TTempFile::Finish(TTrvlCompress& owner)
{
    // Buffered bytes that find no room must fail here, before the file
    // replaces anything.
    try {
        // Only file streams buffer, so only they are flushed.
        if (auto* file = dynamic_cast<rtl::TFileStream*>(stream_.get()))
            file->Flush();
    } catch (const rtl::EStreamError&) {
        // The handler runs, but the bytes lost from the buffer cannot be sent again, so the
        // operation still fails.
        owner.DiskFull();
        throw EtrcDiskFull("The disk is full");
    }
    // The stream closes here so the file can be dated and moved.
    stream_.reset();
}

void TTempFile::Replace(const std::string& dest)
{
    if (!host_.PutInPlace(path_, dest))
        throw ETrvlCompress("Cannot create the file %s", {dest});
    // Clearing the path hands the file over: the destructor no longer deletes it.
    path_.clear();
}

}  // namespace detail

}  // namespace kit
