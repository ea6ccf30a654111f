/*
 * Tells the kind of a picture or sound from its first bytes, falling back to the file's extension
 * only when no signature matches, and gives the extension that names each kind. Content wins over
 * the name: a JPEG named .bmp is Jpeg. An empty head makes SniffMediaKind judge by extension
 * alone.
 */
#include "media/MediaKind.h"

#include <algorithm>
#include <string>

#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

namespace media {
namespace {

bool StartsWith(std::span<const std::uint8_t> head, std::string_view text, std::size_t at = 0)
{
    if (head.size() < at + text.size())
        return false;
    return std::equal(text.begin(), text.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// An MPEG audio frame header: eleven set sync bits, a defined version and a
// defined layer.
bool IsMpegFrame(std::span<const std::uint8_t> head)
{
    // 0xFF and the top three bits of the next byte make the eleven sync bits.
    if (head.size() < 2 || head[0] != 0xFF || (head[1] & 0xE0) != 0xE0)
        return false;
    // In an MPEG audio header version value 1 and layer value 0 are reserved; bytes FF FB give
    // version 3 and layer 1, which is Layer III, so they pass.
    const int version = (head[1] >> 3) & 3;
    const int layer = (head[1] >> 1) & 3;
    return version != 1 && layer != 0;
}

MediaKind KindOfExtension(std::string_view path)
{
    // Upper-cased so ".Mp3" and ".mp3" both match.
    const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(path));
    if (ext == ".JPG" || ext == ".JPEG")
        return MediaKind::Jpeg;
    if (ext == ".BMP")
        return MediaKind::Bitmap;
    if (ext == ".MP3")
        return MediaKind::Mp3;
    if (ext == ".WAV")
        return MediaKind::Wave;
    if (ext == ".MID" || ext == ".MIDI")
        return MediaKind::Midi;
    if (ext == ".RMI")
        return MediaKind::Rmi;
    return MediaKind::Unknown;
}

}  // namespace

MediaKind SniffMediaKind(std::span<const std::uint8_t> head, std::string_view sourcePath)
{
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return MediaKind::Jpeg;
    if (StartsWith(head, "BM"))
        return MediaKind::Bitmap;
    // WAV and RMI files both open with "RIFF" and are told apart by the form type at byte 8.
    if (StartsWith(head, "RIFF") && StartsWith(head, "WAVE", 8))
        return MediaKind::Wave;
    if (StartsWith(head, "RIFF") && StartsWith(head, "RMID", 8))
        return MediaKind::Rmi;
    if (StartsWith(head, "MThd"))
        return MediaKind::Midi;
    if (StartsWith(head, "ID3") || IsMpegFrame(head))
        return MediaKind::Mp3;
    return KindOfExtension(sourcePath);
}

std::string_view ExtensionOf(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Jpeg:
        return ".jpg";
    case MediaKind::Bitmap:
        return ".bmp";
    case MediaKind::Mp3:
        return ".mp3";
    case MediaKind::Wave:
        return ".wav";
    case MediaKind::Midi:
        return ".mid";
    case MediaKind::Rmi:
        return ".rmi";
    case MediaKind::Unknown:
        break;
    }
    // Unknown gives an empty extension.
    return {};
}

}  // namespace media
