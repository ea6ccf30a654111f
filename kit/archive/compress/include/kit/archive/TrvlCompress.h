// The archive compressor: packs files into the kit's archives, unpacks them
// with the replacement decision, splits an archive across removable disks,
// copies single files, and answers what an archive holds. Every long
// operation streams block by block (memory use does not grow with the files),
// reports progress, lets the application process its messages between blocks
// and stops when `Abort` is set.
//   TCompressionLevel    colNone, colFastest, colDefault, colMax
//   TlzhCommand          lzcOverwrite (new archive), lzcOnlyAdd (append)
//   TlzhFileStatsEvent, TlzhNewDiskEvent
//   TTrvlCompress
#pragma once

#include "kit/archive/CompressHost.h"
#include "kit/archive/FileHeaders.h"
#include "kit/types_Tarvel.h"

#include "rtl/Component.h"
#include "rtl/Event.h"
#include "rtl/StringList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kit {

enum TCompressionLevel : std::uint8_t {
    colNone = 0,     // zlib level 0 (stored blocks)
    colFastest = 1,  // zlib level 1
    colDefault = 2,  // zlib's default level
    colMax = 3,      // zlib level 9
};

enum TlzhCommand : std::uint8_t {
    lzcOverwrite = 0,  // write a new archive
    lzcOnlyAdd = 1,    // append to an existing archive (a new one when there is none)
};

class TTrvlCompress;

// The stats are the compressor's own running record: read them, keep a copy.
using TlzhFileStatsEvent = rtl::Event<TTrvlCompress&, const TlzhFileStats&>;
// DiskNumber is the disk asked for; Path comes in as the folder where its file
// was expected (no trailing delimiter) and goes out as the folder where it is.
using TlzhNewDiskEvent = rtl::Event<TTrvlCompress&, int, std::string&>;

class TTrvlCompress : public rtl::TComponent {
public:
    static constexpr int MaxUniqueIDs = 2000;

    // Level colMax, Offset 0, no files, no table. `host` (not owned) answers
    // the compressor's questions to the system; by default DefaultCompressHost().
    explicit TTrvlCompress(rtl::TComponent* owner, TCompressHost* host = nullptr);
    ~TTrvlCompress() override;

    // --- attributes -----------------------------------------------------------
    // Cancel request, tested between blocks. Cleared when an operation starts;
    // set by the user interface, and by an operation that fails.
    bool Abort() const noexcept { return abort_; }
    void SetAbort(bool value) noexcept { abort_ = value; }

    // The archive, or disk 1 of a disk set. Another path drops the loaded
    // table, unless both name disks of one set (equal once their extensions
    // are ".1").
    const std::string& CompressedFile() const noexcept { return compressedFile_; }
    void SetCompressedFile(std::string_view value);

    TCompressionLevel CompressionLevel() const noexcept { return level_; }
    void SetCompressionLevel(TCompressionLevel value) noexcept { level_ = value; }

    const std::string& ExtractDirectory() const noexcept { return extractDirectory_; }
    void SetExtractDirectory(std::string_view value) { extractDirectory_ = value; }

    // The files for the next add or extract. Setting it first deletes the
    // blank items from the given list itself, then copies it.
    const rtl::TStringList& FilesToProcess() const noexcept { return filesToProcess_; }
    rtl::TStringList& FilesToProcess() noexcept { return filesToProcess_; }
    void SetFilesToProcess(rtl::TStringList& value);

    // Where the archive's first byte lies in CompressedFile (an archive inside
    // a self-extracting file). Adding and copying set it to 0.
    std::int64_t Offset() const noexcept { return offset_; }
    void SetOffset(std::int64_t value) noexcept { offset_ = value; }

    // Where AddFiles records the files it reads (TRecordedFolder); by
    // default each as it lies.
    const TRecordedFolder& RecordedFolder() const noexcept { return recordedFolder_; }
    void SetRecordedFolder(TRecordedFolder value) noexcept { recordedFolder_ = std::move(value); }

    TOverwriteType Overwrite() const noexcept { return overwrite_; }
    void SetOverwrite(TOverwriteType value) noexcept { overwrite_ = value; }

    // The name the next extracted entry gets (only its bare name counts);
    // blank: the bare name of the entry's `SourcePath`. Cleared after each entry.
    const std::string& DestFileName() const noexcept { return destFileName_; }
    void SetDestFileName(std::string_view value) { destFileName_ = value; }

    TCompressHost& Host() const noexcept { return *host_; }
    void SetHost(TCompressHost* host) noexcept;

    // --- events ---------------------------------------------------------------
    rtl::TNotifyEvent OnAborted;  // an operation stopped because Abort was set
    TlzhFileStatsEvent OnBeforeAdding;
    TlzhFileStatsEvent OnAfterAdding;
    TlzhFileStatsEvent OnBeforeExtracting;
    TlzhFileStatsEvent OnAfterExtracting;  // published; no operation calls it
    TlzhFileStatsEvent OnListing;          // published; no operation calls it
    rtl::TNotifyEvent OnFullDisk;          // called instead of failing on a short write
    TlzhNewDiskEvent OnNewDisk;
    TlzhFileStatsEvent OnReplace;  // an existing file is about to be replaced
    TlzhFileStatsEvent OnStatus;   // progress

    // --- operations -----------------------------------------------------------
    // Packs FilesToProcess into CompressedFile, each new entry carrying
    // `uniqueId`. The head counts the new entries only once all of them are
    // complete: an add that fails or is aborted leaves the archive as it was
    // before (a new archive: empty). Clears FilesToProcess.
    void AddFiles(TlzhCommand command, int uniqueId);
    // Unpacks the entries FilesToProcess names into ExtractDirectory. Each
    // file is written beside its destination under a temporary name and takes
    // the destination's place only when it unpacked whole (its size and
    // checksum right): a failure leaves an existing file untouched and no
    // partial file behind. Clears FilesToProcess.
    void ExtractFiles();
    // Writes the archive as a disk set whose disk 1 is `fileName` in `destDir`;
    // further disks come through OnNewDisk. The source is only read.
    void SplitToDisks(std::string_view destDir, std::string_view fileName);
    // Copies one file uncompressed, with the replacement decision; like an
    // extraction, the destination is replaced only by a whole copy.
    // (<windows.h> defines CopyFile as a macro; whichever name it gives at
    // the call site, this operation is meant.)
#pragma push_macro("CopyFile")
#undef CopyFile
    void CopyFile(std::string_view source, std::string_view dest);
    void CopyFileW(std::string_view source, std::string_view dest) { CopyFile(source, dest); }
    void CopyFileA(std::string_view source, std::string_view dest) { CopyFile(source, dest); }
#pragma pop_macro("CopyFile")

    int Count();
    // The totals of the archive with the fields of entry `index`.
    TlzhFileStats GetStats(int index);
    // The index of the entry with this unique id; -1 outside 0 to 1999 or
    // when no entry has it.
    int GetIndexByUID(int uniqueId);
    // Calls OnFullDisk when assigned, else raises EtrcDiskFull "The disk is full".
    virtual void DiskFull();

    // The table (read-only use; operations rebuild it).
    const TFileHeaders& Headers() const noexcept { return headers_; }

private:
    enum class TMode { None, Adding, Extracting };

    void LoadHeaders();
    void EnsureLoaded();
    void BuildIndex();
    void AddStatus(std::int64_t sourceBytesRead, std::int64_t compressedBytes);
    void CompressCurrent(TFileHeader& header, rtl::TStream& archive);
    void ExtractCurrent(TFileHeader& header, const std::string& dest);
    void InflateCurrent(rtl::TStream& dest);
    void OpenDiskFile(int disk, TFileAccess access, std::string& path);
    std::int64_t CopyChunk(rtl::TStream& source, std::int64_t sourceEnd, std::string& destDir,
                           std::string_view fileName, std::unique_ptr<rtl::TStream>& disk);
    void CopyWhole(const std::string& source, const std::string& dest);
    void WriteAll(rtl::TStream& stream, const void* data, std::size_t count);
    void CheckAbort();
    // The failure rule of the operations: `cleanup` runs first in every case;
    // then an abort calls OnAborted (or, with no handler, travels on as a
    // failure); a silent EAbort ends quietly unless `silentFails`; anything
    // else sets Abort and travels on.
    template <typename Body, typename Cleanup>
    void RunOperation(bool silentFails, Body&& body, Cleanup&& cleanup);

    TCompressHost* host_;
    bool abort_ = false;
    std::string compressedFile_;
    TCompressionLevel level_ = colMax;
    std::string extractDirectory_;
    rtl::TStringList filesToProcess_;
    std::int64_t offset_ = 0;
    TRecordedFolder recordedFolder_;
    TOverwriteType overwrite_ = owAlways;
    std::string destFileName_;

    TMode mode_ = TMode::None;
    bool tableLoaded_ = false;
    int currentDisk_ = 0;
    std::string diskPath_;  // the disk set's current path
    TFileHeaders headers_;
    TFileHeader* current_ = nullptr;
    TlzhFileStats stats_;
    std::unique_ptr<rtl::TStream> archive_;
    std::array<int, MaxUniqueIDs> uidIndex_{};
};

}  // namespace kit
