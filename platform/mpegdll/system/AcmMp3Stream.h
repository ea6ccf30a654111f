// One conversion stream of the system's MP3 codec (Audio Compression
// Manager): MPEG layer 3 frames in, 16-bit PCM out.
//   AcmMp3Stream  opened for the format of a stream's frames; takes frames one
//                 by one and appends the samples the codec gives back
#pragma once

#include "mp3core/MpegFrames.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
// clang-format on

#include <cstdint>
#include <span>
#include <vector>

namespace mp3core {

class AcmMp3Stream {
public:
    // Opens the codec for frames like `frame`; Opened() tells whether the
    // system has one for them.
    explicit AcmMp3Stream(const FrameHeader& frame);
    AcmMp3Stream(const AcmMp3Stream&) = delete;
    AcmMp3Stream& operator=(const AcmMp3Stream&) = delete;

    bool Opened() const { return preparation_.Prepared(); }

    // Converts one more frame: the samples it gives (the codec may hold some
    // back for a later call) are appended to `pcm`. False when the codec fails.
    bool Convert(std::span<const std::uint8_t> frame, std::vector<std::int16_t>& pcm);
    // The end of the stream: appends what the codec still holds.
    bool Finish(std::vector<std::int16_t>& pcm);

private:
    class Stream {
    public:
        Stream() = default;
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        HACMSTREAM handle = nullptr;
    };
    // The header stays prepared from the stream's opening to its closing.
    class Preparation {
    public:
        Preparation() = default;
        ~Preparation();
        Preparation(const Preparation&) = delete;
        Preparation& operator=(const Preparation&) = delete;
        bool Prepare(HACMSTREAM stream, ACMSTREAMHEADER& header);
        bool Prepared() const { return header_ != nullptr; }

    private:
        HACMSTREAM stream_ = nullptr;
        ACMSTREAMHEADER* header_ = nullptr;
        DWORD srcLength_ = 0;
        DWORD dstLength_ = 0;
    };

    bool Run(DWORD flags, std::vector<std::int16_t>& pcm);

    // In this order: the header is unprepared before the buffers go, and
    // those before the stream closes.
    Stream stream_;
    std::vector<std::uint8_t> in_;
    std::vector<std::uint8_t> out_;
    ACMSTREAMHEADER header_{};
    Preparation preparation_;
    std::size_t inUsed_ = 0;  // bytes at the start of in_ not yet taken by the codec
    bool started_ = false;
};

}  // namespace mp3core
