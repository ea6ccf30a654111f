// MPEG audio to 16-bit PCM.
//   Mp3Decoder  opens a ByteSource, reports its format and length, decodes
//               frames of interleaved samples and seeks by sample frame
// Encoder delay and padding recorded by the encoder are removed (gapless), so
// a stream decodes to exactly the samples that were encoded.
// Two builds of this class exist, one per library: mp3core decodes layers
// 1-3 through libmpg123; mp3core_system decodes layer 3 through the MP3 codec
// that Windows carries (the Audio Compression Manager) and opens no stream of
// layer 1 or 2.
#pragma once

#include "mp3core/ByteSource.h"

#include <cstdint>
#include <memory>

namespace mp3core {

class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Takes the source and reads up to the first audio frame. False (and
    // nothing open) when the bytes hold no MPEG audio.
    bool Open(std::unique_ptr<ByteSource> source);
    // Releases the decoder, then the source.
    void Close();
    bool IsOpen() const { return engine_ != nullptr; }

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Sample frames in the whole stream; -1 when the source cannot tell.
    std::int64_t LengthFrames() const { return length_; }
    int BitrateKbps() const;
    int Layer() const;
    bool Seekable() const { return source_ && source_->Seekable(); }

    // Decodes up to `maxFrames` frames into `out` (Channels() samples each):
    // the frames decoded, 0 at the end of the stream, -1 on an error.
    long Read(std::int16_t* out, std::size_t maxFrames);
    // The next Read starts at sample frame `frame`. A source that cannot seek
    // is rewound and decoded up to the frame.
    bool SeekFrame(std::int64_t frame);

private:
    struct Engine;  // the decoding itself, as each build does it

    std::unique_ptr<ByteSource> source_;  // declared first: the engine reads it until it goes
    std::unique_ptr<Engine> engine_;
    int rate_ = 0;
    int channels_ = 0;
    std::int64_t length_ = -1;
};

}  // namespace mp3core
