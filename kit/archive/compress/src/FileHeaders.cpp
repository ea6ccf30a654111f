/*
 * Builds, checks, reads and writes the headers of archive entries, and computes the rounded
 * percentages used for progress and ratios. A TFileHeader holds one FileHeaderRecord: FillFromFile
 * fills it from a source file through the host, ReadFrom and WriteTo move its encoded bytes, and
 * ToStats copies it into progress statistics. TFileHeaders owns an ordered list of headers.
 * CreateFromList checks every path and builds every new header before it touches that list, so a
 * failure leaves the list as it was. ReadTable replaces the list with the table read at an offset,
 * and WriteTable always writes the head at position 0, followed by the records only in the
 * disk-set layout.
 */
#include "kit/archive/FileHeaders.h"

#include "kit/archive/ArchiveTable.h"
#include "kit/archive/CompressHost.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"

#include "rtl/AnsiText.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

#include <cmath>
#include <limits>

namespace kit {

namespace {

// The first `count` characters of a UTF-8 text (a character being a lead
// byte with its continuation bytes).
std::string CutToCharacters(std::string_view text, std::size_t count)
{
    // Counts characters by their lead bytes and stops at the lead byte of character number count +
    // 1. Example: "héllo" with count 2 has lead bytes at 0, 1 and 3, so at i = 3 it returns the
    // first 3 bytes, "hé".
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == count)
                return std::string(text.substr(0, i));
            ++characters;
        }
    }
    // A text of at most `count` characters comes back whole.
    return std::string(text);
}

}  // namespace

std::uint8_t PercentOf(std::int64_t done, std::int64_t whole)
{
    // A zero whole gives 0 rather than dividing by zero.
    if (whole == 0)
        return 0;
    // Rounds half up. Example: 2 of 3 gives 66.67 + 0.5, floored to 67. A negative result gives 0
    // and anything above 255 gives 255, so 5000 of 1000 (500) gives 255.
    const double percent = std::floor(static_cast<double>(done) * 100.0 / static_cast<double>(whole) + 0.5);
    if (percent <= 0)
        return 0;
    return percent >= 255 ? 255 : static_cast<std::uint8_t>(percent);
}

// Maps a path under Folder (compared with SameText) to RecordedAs. Example: with Folder "C:\data"
// and path "C:\data\a.txt", the rest "\a.txt" loses its separator, and the result is RecordedAs
// with a trailing delimiter plus "a.txt". "C:\database\x" leaves a rest of "base\x" and is
// returned unchanged.
std::string TRecordedFolder::RecordedPath(std::string_view path) const
{
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    // An empty Folder maps nothing, and a path must be strictly longer than Folder to match.
    if (Folder.empty() || path.size() <= Folder.size() || !rtl::SameText(path.substr(0, Folder.size()), Folder))
        return std::string(path);
    std::string_view rest = path.substr(Folder.size());
    if (!isSeparator(Folder.back())) {
        if (!isSeparator(rest.front()))
            return std::string(path);
        rest.remove_prefix(1);
    }
    return rtl::IncludeTrailingPathDelimiter(RecordedAs) + std::string(rest);
}

void CheckSourcePath(std::string_view path)
{
    // The field holds code-page bytes, one per character.
    const std::size_t length = rtl::Utf8ToAnsi(path).size();
    // The limit applies to the converted byte count, not to the UTF-8 length.
    if (length > FileHeaderRecord::SourcePathCapacity)
        throw ETrvlCompress(
            "The path of the file %s is too long for an archive: it holds %d characters, an archive entry at most 100",
            {std::string(path), static_cast<std::int64_t>(length)});
}

void CheckSourcePaths(const rtl::TStringList& list, const TRecordedFolder& recorded)
{
    // Blank lines are skipped here just as CreateFromList skips them, so both walk the same
    // entries.
    for (int i = 0; i < list.Count(); ++i)
        if (!rtl::Trim(list[i]).empty())
            CheckSourcePath(recorded.RecordedPath(ListField(list[i], 1)));
}

// --- TFileHeader ---------------------------------------------------------------

void TFileHeader::FillFromFile(std::string_view item, TCompressHost& host, const TRecordedFolder& recorded)
{
    const std::string path = ListField(item, 1);
    // The recorded path goes into the archive, while the path as listed stays in SourceFile for
    // reading the data later.
    Record.SourcePath = recorded.RecordedPath(path);
    CheckSourcePath(Record.SourcePath);
    SourceFile = path;
    std::int64_t size = 0;
    try {
        // The file is only opened to learn its size; it closes again when the try block ends.
        auto file = host.OpenFile(path, TFileAccess::Read);
        size = file->Size();
    } catch (const rtl::EStreamError&) {
        throw ETrvlCompress("Cannot open the file %s", {path});
    }
    // OriginalSize is a 32-bit field, so a larger file is refused here.
    if (size > std::numeric_limits<std::int32_t>::max())
        throw ETrvlCompress(
            "The file %s is too large for an archive: it holds %d bytes, an archive entry at most 2147483647",
            {path, size});
    const auto date = host.FileDate(path);
    // A missing date is reported with the same "cannot open" error.
    if (!date)
        throw ETrvlCompress("Cannot open the file %s", {path});
    Record.FileDate = *date;
    Record.OriginalSize = static_cast<std::int32_t>(size);
    // The version is cut by characters, so a multibyte character is never split.
    Record.FileVersion = CutToCharacters(host.FileVersion(path), FileHeaderRecord::FileVersionCapacity);
    // Text the ANSI code page cannot hold is refused now, before any byte of
    // the archive is written.
    (void)Record.Encode();
}

void TFileHeader::ReadFrom(rtl::TStream& stream)
{
    FileHeaderRecord::Bytes bytes;
    // A short read counts as a failure, so a truncated header is never decoded.
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size())
        throw ETrvlCompress(
            "Could not read the file headers for the compressed file. The Archive file could possible be corrupt");
    Record = FileHeaderRecord::Decode(bytes);
    // Stored marks a record that came from an archive rather than from a source file.
    Stored = true;
}

void TFileHeader::WriteTo(rtl::TStream& stream) const
{
    // Writes at the stream's current position; callers place the stream first.
    const auto bytes = Record.Encode();
    if (stream.Write(bytes.data(), bytes.size()) != bytes.size())
        throw ETrvlCompress("Could not write the file headers for the compressed file");
}

// Resets the per-file progress and leaves the totals alone, which is why GetStats calls InitStats
// first. Example: CompressedSize 400 and OriginalSize 1000 give a Ratio of 40.
void TFileHeader::ToStats(TlzhFileStats& stats) const
{
    stats.EntryName = Record.SourcePath;
    stats.OriginalSize = Record.OriginalSize;
    stats.CompressedSize = Record.CompressedSize;
    stats.FileBytesDone = 0;
    stats.FilePercent = 0;
    stats.Finished = false;
    stats.Ratio = PercentOf(Record.CompressedSize, Record.OriginalSize);
    stats.Header = Record;
}

// A SourcePath that is empty or only whitespace makes the header invalid.
bool TFileHeader::IsValid() const { return !rtl::Trim(Record.SourcePath).empty(); }

// --- TFileHeaders --------------------------------------------------------------

TFileHeader& TFileHeaders::GetHeader(int index)
{
    if (index < 0 || index >= Count())
        throw ETrvlCompress("%d is an invalid TFileHeader index in TFileHeaders.GetFileHeaders", {index});
    return *headers_[static_cast<std::size_t>(index)];
}

const TFileHeader& TFileHeaders::GetHeader(int index) const
{
    // Shares the bounds check of the non-const overload, which changes nothing.
    return const_cast<TFileHeaders*>(this)->GetHeader(index);
}

void TFileHeaders::AddHeader(std::unique_ptr<TFileHeader> header)
{
    if (!header || !header->IsValid())
        throw ETrvlCompress("Tried to add an invalid file header");
    headers_.push_back(std::move(header));
}

void TFileHeaders::Truncate(int count)
{
    // Only shrinks the list: a negative count, or one of at least Count(), leaves it unchanged.
    if (count >= 0 && count < Count())
        headers_.resize(static_cast<std::size_t>(count));
}

void TFileHeaders::CreateFromList(const rtl::TStringList& list, bool append, TCompressHost& host,
                                  const TRecordedFolder& recorded)
{
    // Every path is checked before any file is opened, so one path that is too long fails the
    // whole list.
    CheckSourcePaths(list, recorded);
    std::vector<std::unique_ptr<TFileHeader>> fresh;
    for (int i = 0; i < list.Count(); ++i) {
        if (rtl::Trim(list[i]).empty())
            continue;
        auto header = std::make_unique<TFileHeader>();
        header->FillFromFile(list[i], host, recorded);
        // The position is 1-based and counts blank lines. Example: from the list "a", "", "b" the
        // positions are 1 and 3.
        header->Record.ListPosition = i + 1;
        if (!header->IsValid())
            throw ETrvlCompress("Tried to add an invalid file header");
        fresh.push_back(std::move(header));
    }
    // The old list is cleared only after every new header has been built.
    if (!append)
        headers_.clear();
    for (auto& header : fresh)
        AddHeader(std::move(header));
}

int TFileHeaders::FindByName(std::string_view name) const
{
    // Returns the first matching entry in list order, or -1 when none matches.
    const std::string_view key = SourcePathKey(name);
    for (std::size_t i = 0; i < headers_.size(); ++i)
        if (SameSourcePath(headers_[i]->Record.SourcePath, key))
            return static_cast<int>(i);
    return -1;
}

void TFileHeaders::SumSizes(TlzhFileStats& stats) const
{
    // The totals are 64-bit, so the 32-bit sizes of many entries sum without overflow.
    stats.TotalOriginalSize = 0;
    stats.TotalCompressedSize = 0;
    for (const auto& header : headers_) {
        stats.TotalOriginalSize += header->Record.OriginalSize;
        stats.TotalCompressedSize += header->Record.CompressedSize;
    }
}

void TFileHeaders::InitStats(TlzhFileStats& stats) const
{
    stats.TotalBytesDone = 0;
    stats.TotalPercent = 0;
    stats.Finished = false;
    SumSizes(stats);
    // The total ratio is taken from the sums just computed, so SumSizes must run first.
    stats.TotalRatio = PercentOf(stats.TotalCompressedSize, stats.TotalOriginalSize);
}

void TFileHeaders::ReadTable(rtl::TStream& stream, std::int64_t offset)
{
    const std::int64_t size = stream.Size();
    // Fewer bytes than one head behind the offset gets its own "count" error before any read.
    if (offset < 0 || size - offset < static_cast<std::int64_t>(ArchiveHead::Size))
        throw ETrvlCompress("Could not read the file header count for the compressed file");
    ArchiveTable table;
    try {
        table = ReadArchiveTable(stream, offset);
    } catch (const rtl::Exception&) {
        // Any library failure while reading the table is reported as a damaged archive.
        throw ETrvlCompress(
            "Could not read the file headers for the compressed file. The Archive file could possible be corrupt");
    }
    // The old list is cleared only after the table was read in full, so a failed read keeps it.
    headers_.clear();
    MultiPartition = table.Head.MultiPartition;
    for (auto& record : table.Entries) {
        auto header = std::make_unique<TFileHeader>();
        header->Record = std::move(record);
        header->Stored = true;
        headers_.push_back(std::move(header));
    }
}

void TFileHeaders::WriteHead(rtl::TStream& stream, std::int32_t count) const
{
    const ArchiveHead head{count, MultiPartition};
    const auto bytes = head.Encode();
    // The head always sits at position 0; the stream is left just behind it.
    stream.SetPosition(0);
    if (stream.Write(bytes.data(), bytes.size()) != bytes.size())
        throw ETrvlCompress("Could not write the file headers for the compressed file");
}

void TFileHeaders::WriteTable(rtl::TStream& stream) const
{
    WriteHead(stream, Count());
    // Outside the disk-set layout only the head is written, carrying the count.
    if (MultiPartition != static_cast<std::uint8_t>(ArchiveLayout::DiskSet))
        return;
    for (const auto& header : headers_)
        header->WriteTo(stream);
}

}  // namespace kit
