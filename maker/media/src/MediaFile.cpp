/*
 * Writes a show's media file and reads its index back. WriteMediaFile measures every picture and
 * the sound and has PlanMediaLayout place their bodies. It then writes the settings record, the
 * counts record, one entry per body and the bodies in entry order, deleting the partial file if
 * anything fails. ReadMediaIndex reads the head, keeps only entries the file really holds whose
 * bodies lie inside it, and marks the index incomplete otherwise. ReadMediaBody fetches one body
 * at the offset and size its entry gives.
 */
#include "media/MediaFile.h"

#include <algorithm>
#include <array>

#include "rtl/FileUtils.h"
#include "rtl/Streams.h"

namespace media {
namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// Copies exactly `size` bytes of the file at `path` to `target`. A file
// shorter or longer than `size` (it changed since its entry was made) fails,
// so no later body lands away from its recorded offset.
void CopyBody(rtl::TStream& target, const std::string& path, std::int64_t size)
{
    rtl::TFileStream source(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::int64_t left = size;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyChunk));
        const std::size_t got = source.Read(buffer.data(), want);
        // A read of nothing before `size` bytes arrive means the file shrank since it was
        // measured.
        if (got == 0)
            throw rtl::EReadError("%s changed while the media file was written", {path});
        target.WriteBuffer(buffer.data(), got);
        left -= static_cast<std::int64_t>(got);
    }
    // One more byte still readable means the file grew since it was measured.
    std::uint8_t extra = 0;
    if (source.Read(&extra, 1) != 0)
        throw rtl::EReadError("%s changed while the media file was written", {path});
}

MediaSource SourceOf(const std::string& path)
{
    const std::int64_t size = rtl::FileSize(path);
    // A negative size is taken to mean the file is missing.
    if (size < 0)
        throw rtl::EFOpenError("Cannot open file \"%s\". The file does not exist", {path});
    return MediaSource{path, size};
}

}  // namespace

MediaSettings FillMediaSettings(const project::ProjectData& p, std::string_view saverName)
{
    MediaSettings s;
    s.saverName = std::string(saverName);
    s.originalSize = p.originalSize;
    s.intervalSeconds = p.intervalSeconds;
    s.inOrder = p.inOrder;
    s.backgroundColor = p.backgroundColor;
    s.noSound = p.soundPath.empty();
    s.transitions = p.transitions;
    s.authorUrl = p.authorUrl;
    s.company = p.companyName;
    s.copyright = p.copyright;
    return s;
}

void WriteMediaFile(std::string_view path, const MediaSettings& settings, const std::vector<std::string>& pictures,
                    std::string_view soundPath)
{
    // Sizes first: a missing picture or a show too large for the format is
    // refused before the file is touched.
    std::vector<MediaSource> sources;
    sources.reserve(pictures.size());
    for (const std::string& picture : pictures)
        sources.push_back(SourceOf(picture));
    std::optional<MediaSource> sound;
    // A sound path naming no existing file is dropped rather than refused, so the show is written
    // without sound.
    if (!soundPath.empty() && rtl::FileExists(soundPath))
        sound = SourceOf(std::string(soundPath));
    const MediaLayout layout = PlanMediaLayout(sources, sound);
    MediaSettings stored = settings;
    // noSound follows the sound actually stored, not the flag passed in, so a vanished sound file
    // still yields a consistent record.
    stored.noSound = !sound;
    const auto settingsBytes = EncodeMediaSettings(stored);
    const auto counts =
        EncodeMediaCounts(static_cast<std::int32_t>(sources.size()), static_cast<std::int32_t>(sound ? 1 : 0));

    // Set only after the flush, so a failure anywhere before it removes the half-written file
    // before the error goes on.
    bool written = false;
    try {
        rtl::TFileStream file(path, rtl::fmCreate);
        file.WriteBuffer(settingsBytes);
        file.WriteBuffer(counts);
        // The whole entry table goes before any body, matching PlanMediaLayout's offsets, which
        // start the bodies after kMediaEntriesAt plus the table.
        for (const MediaEntry& entry : layout.entries)
            file.WriteBuffer(EncodeMediaEntry(entry));
        for (const MediaEntry& entry : layout.entries)
            CopyBody(file, entry.sourcePath, entry.size);
        file.Flush();
        written = true;
    } catch (...) {
        if (!written)
            rtl::DeleteFile(path);
        throw;
    }
}

MediaIndex ReadMediaIndex(rtl::TStream& file)
{
    const std::int64_t fileSize = file.Size();
    // A file shorter than the settings and counts records cannot hold a head at all.
    if (fileSize < static_cast<std::int64_t>(kMediaEntriesAt))
        throw EMediaFileError("The show file is damaged: it is too short");
    file.SetPosition(0);
    std::array<std::uint8_t, kMediaEntriesAt> head{};
    file.ReadBuffer(head);

    MediaIndex index;
    index.settings = DecodeMediaSettings(std::span(head).first(kMediaSettingsSize));
    const auto counts = std::span<const std::uint8_t>(head).subspan(kMediaSettingsSize);
    // Each count is a little-endian 32-bit value, at bytes 0 and 8 of the counts record; bytes 4
    // to 7 are not read.
    index.declaredPictures = static_cast<std::int32_t>(counts[0] | counts[1] << 8 | counts[2] << 16 |
                                                       static_cast<std::uint32_t>(counts[3]) << 24);
    index.declaredSounds = static_cast<std::int32_t>(counts[8] | counts[9] << 8 | counts[10] << 16 |
                                                     static_cast<std::uint32_t>(counts[11]) << 24);

    // Only the entries the file holds: a stated count is outside input and
    // may be anything.
    const std::int64_t statedPictures = std::max<std::int32_t>(index.declaredPictures, 0);
    // Any positive sound count adds a single entry: pictures 3 and sounds 2 give four stated
    // entries.
    const std::int64_t statedEntries = statedPictures + (index.declaredSounds > 0 ? 1 : 0);
    // Whole entries only: a table cut off partway through an entry does not count that entry.
    const std::int64_t presentEntries =
        (fileSize - static_cast<std::int64_t>(kMediaEntriesAt)) / static_cast<std::int64_t>(kMediaEntrySize);
    const std::int64_t entryCount = std::min(statedEntries, presentEntries);
    // Incomplete when the picture count is negative or the file holds fewer entries than stated;
    // an entry outside the file also clears it below.
    index.complete = index.declaredPictures >= 0 && entryCount == statedEntries;

    std::vector<std::uint8_t> table(static_cast<std::size_t>(entryCount) * kMediaEntrySize);
    file.ReadBuffer(table.data(), table.size());
    for (std::int64_t i = 0; i < entryCount; ++i) {
        const MediaEntry entry = DecodeMediaEntry(std::span<const std::uint8_t>(table).subspan(
            static_cast<std::size_t>(i) * kMediaEntrySize, kMediaEntrySize));
        // The end is summed in 64 bits, so a large offset plus a large size cannot wrap into
        // range.
        const bool inside =
            entry.offset >= 0 && entry.size >= 0 && static_cast<std::int64_t>(entry.offset) + entry.size <= fileSize;
        // A skipped entry leaves no gap: later pictures move up a place, and a sound entry outside
        // the file leaves index.sound unset.
        if (!inside) {
            index.complete = false;
            continue;
        }
        MediaBody body{entry.offset, entry.size, entry.sourcePath};
        // The position in the table, not the entry's number, tells a picture from the sound.
        if (i < statedPictures)
            index.pictures.push_back(std::move(body));
        else
            index.sound = std::move(body);
    }
    return index;
}

std::vector<std::uint8_t> ReadMediaBody(rtl::TStream& file, const MediaBody& body)
{
    // Checked again because a body may come from any index and the file may have changed; size is
    // compared with what remains after offset, so nothing overflows.
    if (body.offset < 0 || body.size < 0 || body.offset > file.Size() || body.size > file.Size() - body.offset)
        throw rtl::EReadError("The show file ends before a picture or the sound");
    file.SetPosition(body.offset);
    return file.ReadBytes(static_cast<std::size_t>(body.size));
}

}  // namespace media
