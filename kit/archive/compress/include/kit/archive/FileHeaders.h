// The archive compressor's table: one TFileHeader per entry, in table order.
//   TlzhFileStats   the progress record every status event receives
//   TRecordedFolder the folder an add records as the place of the files it reads
//   CheckSourcePath, CheckSourcePaths   refuse paths the header cannot hold
//   TFileHeader     one FileHeaderRecord and whether it is in the archive yet
//   TFileHeaders    the owned, ordered headers and the archive's layout byte
#pragma once

#include "kit/archive/ArchiveFormat.h"

#include "rtl/Streams.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class TCompressHost;

// Sizes of single entries fit the archive's int32 fields; the totals of a
// whole operation are kept in 64 bits, since the original sizes of several
// entries may add up past them.
struct TlzhFileStats {
    std::uint8_t FilePercent = 0;     // percent of the current file done
    std::int32_t FileBytesDone = 0;   // bytes of the current file done
    std::string EntryName;            // `SourcePath` of the entry (copies: the source path)
    std::int32_t CompressedSize = 0;  // compressed size (while adding: compressed bytes so far)
    std::uint8_t Ratio = 0;           // CompressedSize as a percent of OriginalSize
    std::int32_t OriginalSize = 0;    // uncompressed size
    FileHeaderRecord Header;          // copy of the entry's header
    bool Finished = false;            // the current file is done (or stays as it is)
    std::uint8_t TotalPercent = 0;    // percent of the whole operation done
    std::int64_t TotalBytesDone = 0;
    std::int64_t TotalCompressedSize = 0;  // while adding: compressed bytes of the files done
    std::uint8_t TotalRatio = 0;
    std::int64_t TotalOriginalSize = 0;
};

// Done as a percent of Whole, rounded to the nearest integer (halves up);
// 0 when Whole is 0, and never above 255.
std::uint8_t PercentOf(std::int64_t done, std::int64_t whole);

// Where an add records the files it reads: a file whose path lies in Folder
// (begins with Folder and a separator, compared without regard to case) is
// recorded as lying in RecordedAs, the rest of its path kept as it is; any
// other file, and every file while Folder is empty, as it lies. A build may
// read from one folder the files its setup asks for by their place in
// another.
struct TRecordedFolder {
    std::string Folder;
    std::string RecordedAs;
    // The `SourcePath` recorded for the file at `path`.
    std::string RecordedPath(std::string_view path) const;
};

// Refuses a source path that the header's field cannot hold whole: entries
// are found by their whole path, so a path stored cut could never be found
// again. Raises ETrvlCompress naming the path when it takes more than 100
// characters of the archive's code page, and EConvertError when the code page
// cannot hold it at all.
void CheckSourcePath(std::string_view path);
// CheckSourcePath for the path recorded for every non-blank item of a list
// (the item's text up to its first ";"), in list order.
void CheckSourcePaths(const rtl::TStringList& list, const TRecordedFolder& recorded = {});

class TFileHeader {
public:
    FileHeaderRecord Record;
    // The header was read from an archive (its data is there already).
    bool Stored = false;
    // The file an add reads the entry from (FillFromFile); its `SourcePath`
    // may record it in another folder.
    std::string SourceFile;
    // The header of the file an item of a list names: the item's text up to
    // its first ";" is the file, and its path as `recorded` records it is
    // stored whole (see CheckSourcePath): the key by which the entry is found
    // again. Raises ETrvlCompress "Cannot open the file %s" when it cannot be
    // read, and a clear message when the file is too large for the archive's
    // fields. A version text longer than its field is stored cut.
    void FillFromFile(std::string_view item, TCompressHost& host, const TRecordedFolder& recorded = {});
    // 172 bytes at the stream's position.
    void ReadFrom(rtl::TStream& stream);
    void WriteTo(rtl::TStream& stream) const;
    void ToStats(TlzhFileStats& stats) const;
    // The trimmed `SourcePath` is not empty.
    bool IsValid() const;
};

class TFileHeaders {
public:
    std::uint8_t MultiPartition = 0;

    int Count() const noexcept { return static_cast<int>(headers_.size()); }
    // "%d is an invalid TFileHeader index in TFileHeaders.GetFileHeaders".
    TFileHeader& GetHeader(int index);
    const TFileHeader& GetHeader(int index) const;
    // Only a valid header ("Tried to add an invalid file header").
    void AddHeader(std::unique_ptr<TFileHeader> header);
    void Clear() noexcept { headers_.clear(); }
    // Drops the headers from `count` on.
    void Truncate(int count);
    // A header per non-blank item, filled from its file, `ListPosition` its
    // 1-based place in the list, its path recorded as `recorded` says;
    // appended behind the headers there are when `append`, else in their
    // place. Nothing changes when one item fails. Every path is checked
    // (CheckSourcePaths) before any file is opened.
    void CreateFromList(const rtl::TStringList& list, bool append, TCompressHost& host,
                        const TRecordedFolder& recorded = {});
    // First header whose `SourcePath` equals the request's text up to its
    // first ";", without regard to case; -1 when none does.
    int FindByName(std::string_view name) const;
    void InitStats(TlzhFileStats& stats) const;
    void SumSizes(TlzhFileStats& stats) const;
    // Reads the table of the archive starting at `offset` (every header
    // marked Stored). ETrvlCompress with the table messages when it is short
    // or does not make sense.
    void ReadTable(rtl::TStream& stream, std::int64_t offset);
    // At the stream's start: the head with every header counted and, in the
    // disk-set layout, all headers one after the other.
    void WriteTable(rtl::TStream& stream) const;
    // At the stream's start: only the head, counting `count` entries.
    void WriteHead(rtl::TStream& stream, std::int32_t count) const;

private:
    std::vector<std::unique_ptr<TFileHeader>> headers_;
};

}  // namespace kit
