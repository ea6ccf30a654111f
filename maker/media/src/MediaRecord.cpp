/*
 * Encodes and decodes the fixed-size records of a media file (the settings record, the counts
 * record and each entry) as little-endian 32-bit fields and short strings at fixed offsets, and
 * plans where each body goes. Decoding pads short input with zeros, so a truncated record reads as
 * cleared fields, while strings are read only from the bytes present. PlanMediaLayout puts the
 * entry table right after the head and the bodies one after another, pictures first and the sound
 * last, refusing any layout that would pass kMediaMaxFileSize.
 */
#include "media/MediaRecord.h"

#include <algorithm>

#include "rtl/Endian.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/ShortString.h"

namespace media {
namespace {

// Field offsets of the settings record.
constexpr std::size_t kSaverNameAt = 0;
constexpr std::size_t kReservedAt = 252;
constexpr std::size_t kImageSizeAt = 256;
constexpr std::size_t kIntervalAt = 260;
constexpr std::size_t kSequenceAt = 264;
constexpr std::size_t kBackgroundAt = 268;
constexpr std::size_t kNoSoundAt = 272;
constexpr std::size_t kTransitionsAt = 276;
// The 64 bytes from 276 to 340 give room for sixteen four-byte transition flags; each author text
// then takes 251 bytes.
constexpr std::size_t kAuthorUrlAt = 340;
constexpr std::size_t kCompanyAt = 591;
constexpr std::size_t kCopyrightAt = 842;
// The reserved field always holds 1.
constexpr std::int32_t kReservedValue = 1;

// Field offsets of the counts record and of an entry.
constexpr std::size_t kPictureCountAt = 0;
// Bytes 4 to 7 of the counts record are never written and stay zero.
constexpr std::size_t kSoundCountAt = 8;
constexpr std::size_t kNumberAt = 0;
constexpr std::size_t kOffsetAt = 4;
constexpr std::size_t kSizeAt = 8;
constexpr std::size_t kSourcePathAt = 12;

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

// Flags are stored as 1 or 0; decoding takes only exactly 1 as true.
std::int32_t Flag(bool b) { return b ? 1 : 0; }

// A cleared record of N bytes holding the bytes present, so that integer
// fields beyond them read as zero.
template <std::size_t N>
std::array<std::uint8_t, N> Padded(ConstBytes bytes)
{
    std::array<std::uint8_t, N> full{};
    // Input longer than N is cut to N; shorter input leaves the rest zero.
    const std::size_t n = std::min(bytes.size(), N);
    std::copy_n(bytes.begin(), n, full.begin());
    return full;
}

}  // namespace

std::array<std::uint8_t, kMediaSettingsSize> EncodeMediaSettings(const MediaSettings& s)
{
    std::array<std::uint8_t, kMediaSettingsSize> bytes{};
    const Bytes r(bytes);
    rtl::WriteShortStringAt(r, kSaverNameAt, kSaverNameCapacity, s.saverName);
    // Written on every encode, never checked on decode.
    rtl::StoreLEI32(r, kReservedAt, kReservedValue);
    rtl::StoreLEI32(r, kImageSizeAt, Flag(s.originalSize));
    rtl::StoreLEI32(r, kIntervalAt, s.intervalSeconds);
    rtl::StoreLEI32(r, kSequenceAt, Flag(s.inOrder));
    rtl::StoreLE32(r, kBackgroundAt, s.backgroundColor);
    rtl::StoreLEI32(r, kNoSoundAt, Flag(s.noSound));
    for (int i = 0; i < kMediaTransitionCount; ++i)
        rtl::StoreLEI32(r, kTransitionsAt + 4 * static_cast<std::size_t>(i),
                        Flag(s.transitions[static_cast<std::size_t>(i)]));
    rtl::WriteShortStringAt(r, kAuthorUrlAt, kAuthorTextCapacity, s.authorUrl);
    rtl::WriteShortStringAt(r, kCompanyAt, kAuthorTextCapacity, s.company);
    rtl::WriteShortStringAt(r, kCopyrightAt, kAuthorTextCapacity, s.copyright);
    return bytes;
}

MediaSettings DecodeMediaSettings(ConstBytes bytes)
{
    // Strings are read from the bytes present rather than from the padded copy.
    const ConstBytes present = bytes.first(std::min(bytes.size(), kMediaSettingsSize));
    const auto full = Padded<kMediaSettingsSize>(present);
    const ConstBytes r(full);
    MediaSettings s;
    s.saverName = rtl::ReadShortStringAt(present, kSaverNameAt, kSaverNameCapacity);
    // Any value other than 1, such as 2, reads as false.
    s.originalSize = rtl::LoadLEI32(r, kImageSizeAt) == 1;
    s.intervalSeconds = rtl::LoadLEI32(r, kIntervalAt);
    s.inOrder = rtl::LoadLEI32(r, kSequenceAt) == 1;
    s.backgroundColor = rtl::LoadLE32(r, kBackgroundAt);
    s.noSound = rtl::LoadLEI32(r, kNoSoundAt) == 1;
    for (int i = 0; i < kMediaTransitionCount; ++i)
        s.transitions[static_cast<std::size_t>(i)] =
            rtl::LoadLEI32(r, kTransitionsAt + 4 * static_cast<std::size_t>(i)) == 1;
    s.authorUrl = rtl::ReadShortStringAt(present, kAuthorUrlAt, kAuthorTextCapacity);
    s.company = rtl::ReadShortStringAt(present, kCompanyAt, kAuthorTextCapacity);
    s.copyright = rtl::ReadShortStringAt(present, kCopyrightAt, kAuthorTextCapacity);
    return s;
}

std::array<std::uint8_t, kMediaCountsSize> EncodeMediaCounts(std::int32_t pictures, std::int32_t sounds)
{
    std::array<std::uint8_t, kMediaCountsSize> bytes{};
    rtl::StoreLEI32(bytes, kPictureCountAt, pictures);
    rtl::StoreLEI32(bytes, kSoundCountAt, sounds);
    return bytes;
}

std::string SourcePathToStore(std::string_view sourcePath)
{
    // The full path is kept when it fits, else just the file name, else nothing: a long folder
    // holding "photo.jpg" stores "photo.jpg".
    if (rtl::FitsShortString(sourcePath, kSourcePathCapacity))
        return std::string(sourcePath);
    const std::string name = rtl::ExtractFileName(sourcePath);
    if (rtl::FitsShortString(name, kSourcePathCapacity))
        return name;
    return {};
}

std::array<std::uint8_t, kMediaEntrySize> EncodeMediaEntry(const MediaEntry& e)
{
    std::array<std::uint8_t, kMediaEntrySize> bytes{};
    const Bytes r(bytes);
    rtl::StoreLEI32(r, kNumberAt, e.number);
    rtl::StoreLEI32(r, kOffsetAt, e.offset);
    rtl::StoreLEI32(r, kSizeAt, e.size);
    rtl::WriteShortStringAt(r, kSourcePathAt, kSourcePathCapacity, SourcePathToStore(e.sourcePath));
    return bytes;
}

MediaEntry DecodeMediaEntry(ConstBytes bytes)
{
    const ConstBytes present = bytes.first(std::min(bytes.size(), kMediaEntrySize));
    const auto full = Padded<kMediaEntrySize>(present);
    const ConstBytes r(full);
    MediaEntry e;
    e.number = rtl::LoadLEI32(r, kNumberAt);
    e.offset = rtl::LoadLEI32(r, kOffsetAt);
    e.size = rtl::LoadLEI32(r, kSizeAt);
    e.sourcePath = rtl::ReadShortStringAt(present, kSourcePathAt, kSourcePathCapacity);
    return e;
}

MediaLayout PlanMediaLayout(const std::vector<MediaSource>& pictures, const std::optional<MediaSource>& sound)
{
    const std::int64_t entryCount = static_cast<std::int64_t>(pictures.size()) + (sound ? 1 : 0);
    MediaLayout layout;
    // Checked step by step in 64 bits: neither the table nor any body may end
    // beyond what a 32-bit offset holds.
    std::int64_t offset = static_cast<std::int64_t>(kMediaEntriesAt);
    // Written as a division so that entryCount times the entry size cannot overflow before the
    // comparison.
    if (entryCount > (kMediaMaxFileSize - offset) / static_cast<std::int64_t>(kMediaEntrySize))
        throw rtl::EWriteError("Too many pictures for a media file (%u)", {pictures.size()});
    offset += entryCount * static_cast<std::int64_t>(kMediaEntrySize);

    auto add = [&](std::int32_t number, const MediaSource& source) {
        // A negative size marks a source that could not be measured.
        if (source.size < 0)
            throw rtl::EWriteError("The size of %s is unknown", {source.path});
        // Compared with the room left rather than summed, so offset never passes kMediaMaxFileSize
        // and the 32-bit casts below keep their values.
        if (source.size > kMediaMaxFileSize - offset)
            throw rtl::EWriteError("The pictures and the sound take more than %d bytes; a media file cannot hold them",
                                   {kMediaMaxFileSize});
        layout.entries.push_back(
            MediaEntry{number, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(source.size), source.path});
        offset += source.size;
    };
    // Pictures are numbered from 1 in the order given.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        add(static_cast<std::int32_t>(i + 1), pictures[i]);
    // The sound has its own number 1 and comes after every picture.
    if (sound)
        add(1, *sound);
    // The end of the last body, or the end of the table when there are no bodies.
    layout.fileSize = offset;
    return layout;
}

}  // namespace media
