/*
 * Wraps one ACM conversion stream that turns MP3 frames into 16-bit PCM with the same rate and
 * channels. The constructor opens the stream, sizes an 8192-byte input buffer and an output
 * buffer, and prepares a single header over both that stays prepared until destruction. Convert
 * appends a frame to the input buffer and runs the conversion, and Finish runs it with the end
 * flag. Run repeats the conversion, shifting unconsumed input to the front and appending each
 * output to the caller's vector. Opened is true only after the header was prepared.
 */
#include "AcmMp3Stream.h"

#include <algorithm>
#include <cstring>

namespace mp3core {
namespace {

// Room for a few of the longest frames (1441 bytes) and what the codec left.
constexpr DWORD kInputBytes = 8192;

}  // namespace

// Closes only a handle that acmStreamOpen filled in; the constructor clears it on failure.
AcmMp3Stream::Stream::~Stream()
{
    if (handle)
        acmStreamClose(handle, 0);
}

// State is recorded only when preparing succeeds, so a failed Prepare leaves Prepared() false and
// the destructor does nothing.
bool AcmMp3Stream::Preparation::Prepare(HACMSTREAM stream, ACMSTREAMHEADER& header)
{
    if (acmStreamPrepareHeader(stream, &header, 0) != MMSYSERR_NOERROR)
        return false;
    stream_ = stream;
    header_ = &header;
    srcLength_ = header.cbSrcLength;
    dstLength_ = header.cbDstLength;
    return true;
}

AcmMp3Stream::Preparation::~Preparation()
{
    if (!header_)
        return;
    // The codec checks that the lengths are those it prepared.
    header_->cbSrcLength = srcLength_;
    header_->cbDstLength = dstLength_;
    acmStreamUnprepareHeader(stream_, header_, 0);
}

AcmMp3Stream::AcmMp3Stream(const FrameHeader& frame)
{
    MPEGLAYER3WAVEFORMAT mp3{};
    mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    mp3.wfx.nChannels = static_cast<WORD>(frame.channels);
    mp3.wfx.nSamplesPerSec = static_cast<DWORD>(frame.rate);
    // Taken from the first frame's bitrate: 128 kbps gives 128 * 1000 / 8 = 16000 bytes per
    // second.
    mp3.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.bitrateKbps * 1000 / 8);
    mp3.wfx.nBlockAlign = 1;
    mp3.wfx.wBitsPerSample = 0;
    mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    mp3.wID = MPEGLAYER3_ID_MPEG;
    mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    mp3.nBlockSize = static_cast<WORD>(frame.bytes);
    mp3.nFramesPerBlock = 1;
    mp3.nCodecDelay = 0;

    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = static_cast<WORD>(frame.channels);
    pcm.nSamplesPerSec = static_cast<DWORD>(frame.rate);
    pcm.wBitsPerSample = 16;
    // Two bytes per sample per channel: stereo gives 4, so 44100 Hz gives 176400 bytes per second.
    pcm.nBlockAlign = static_cast<WORD>(frame.channels * 2);
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;

    if (acmStreamOpen(&stream_.handle, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0, 0) != MMSYSERR_NOERROR) {
        stream_.handle = nullptr;
        return;
    }
    DWORD outBytes = 0;
    // A failed estimate counts as 0, leaving the size to leastOut.
    if (acmStreamSize(stream_.handle, kInputBytes, &outBytes, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
        outBytes = 0;
    // At least the samples of the frames the input can hold, whatever the
    // codec estimates.
    const DWORD leastOut = (kInputBytes / 48 + 2) * 1152 * pcm.nBlockAlign;
    in_.resize(kInputBytes);
    // For stereo, leastOut is (8192 / 48 + 2) * 1152 * 4 = 172 * 1152 * 4 = 792576 bytes.
    out_.resize(std::max(outBytes, leastOut));
    header_.cbStruct = sizeof header_;
    header_.pbSrc = in_.data();
    header_.cbSrcLength = static_cast<DWORD>(in_.size());
    header_.pbDst = out_.data();
    header_.cbDstLength = static_cast<DWORD>(out_.size());
    // The result is not checked here; Opened() reports it, and Convert and Finish refuse to run
    // without it.
    preparation_.Prepare(stream_.handle, header_);
}

bool AcmMp3Stream::Convert(std::span<const std::uint8_t> frame, std::vector<std::int16_t>& pcm)
{
    // A frame that does not fit beside the bytes the codec has not yet taken is refused without
    // being copied.
    if (!Opened() || frame.size() > in_.size() - inUsed_)
        return false;
    std::memcpy(in_.data() + inUsed_, frame.data(), frame.size());
    inUsed_ += frame.size();
    DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN;
    // Only the first Convert carries START; started_ is never cleared.
    if (!started_)
        flags |= ACM_STREAMCONVERTF_START;
    started_ = true;
    return Run(flags, pcm);
}

bool AcmMp3Stream::Finish(std::vector<std::int16_t>& pcm)
{
    if (!Opened())
        return false;
    // END without BLOCKALIGN, so the codec may give back a partial block.
    return Run(ACM_STREAMCONVERTF_END, pcm);
}

// Converts what in_ holds, again while the codec fills the whole output
// buffer (it may have more) and while it takes input.
bool AcmMp3Stream::Run(DWORD flags, std::vector<std::int16_t>& pcm)
{
    for (int round = 0; round < 64; ++round) {
        // Every round offers only the untaken input and the whole output buffer, and clears the
        // used counts.
        header_.cbSrcLength = static_cast<DWORD>(inUsed_);
        header_.cbSrcLengthUsed = 0;
        header_.cbDstLength = static_cast<DWORD>(out_.size());
        header_.cbDstLengthUsed = 0;
        if (acmStreamConvert(stream_.handle, &header_, flags) != MMSYSERR_NOERROR)
            return false;
        // The reported counts are clamped to what the buffers hold before they size the memmove
        // and memcpy.
        const std::size_t taken = std::min<std::size_t>(header_.cbSrcLengthUsed, inUsed_);
        const std::size_t given = std::min<std::size_t>(header_.cbDstLengthUsed, out_.size()) / 2;
        if (taken > 0) {
            // Untaken input moves to the front so the next frame is appended after it.
            std::memmove(in_.data(), in_.data() + taken, inUsed_ - taken);
            inUsed_ -= taken;
        }
        if (given > 0) {
            const std::size_t at = pcm.size();
            pcm.resize(at + given);
            std::memcpy(pcm.data() + at, out_.data(), given * 2);
        }
        // A full output buffer means the codec may hold more, so the loop goes on; otherwise it
        // stops once no input was taken or none is left.
        const bool full = given * 2 == out_.size();
        if (!full && (taken == 0 || inUsed_ == 0))
            return true;
        // Later rounds continue the same stream, so START is dropped.
        flags &= ~static_cast<DWORD>(ACM_STREAMCONVERTF_START);
    }
    return true;
}

}  // namespace mp3core
