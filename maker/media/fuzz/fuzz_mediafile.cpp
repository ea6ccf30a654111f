// Fuzz target: any bytes read as a media file, as the screensaver player
// reads one. Every body the index gives must lie inside the bytes and read
// whole.
#include <cstddef>
#include <cstdint>

#include "media/MediaFile.h"
#include "media/MediaKind.h"
#include "rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rtl::TMemoryStream file;
    if (size > 0)
        file.WriteBuffer(data, size);
    try {
        const media::MediaIndex index = media::ReadMediaIndex(file);
        auto check = [&](const media::MediaBody& body) {
            if (body.offset < 0 || body.size < 0 || body.offset + body.size > static_cast<std::int64_t>(size))
                __builtin_trap();
            const auto bytes = media::ReadMediaBody(file, body);
            if (static_cast<std::int64_t>(bytes.size()) != body.size)
                __builtin_trap();
            (void)media::SniffMediaKind(bytes, body.sourcePath);
        };
        for (const auto& picture : index.pictures)
            check(picture);
        if (index.sound)
            check(*index.sound);
    } catch (const media::EMediaFileError&) {
        // too short to be a media file: the reader's only refusal
    }
    return 0;
}
