// Where decoded 16-bit PCM goes.
//   PcmSink      the interface the playing thread writes through
//   WaveOutSink  the wave mapper (waveOut), paced by the sound device
//   WavFileSink  a PCM .wav file, written as fast as the decoder runs
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace mp3core {

class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Prepares the device for `rate` Hz and `channels` channels; false when it
    // cannot be opened.
    virtual bool Open(int rate, int channels) = 0;
    // Takes as many of `frames` frames as fit now: the frames taken. Taking
    // fewer means "wait on WaitHandle and try again".
    virtual std::size_t Write(const std::int16_t* samples, std::size_t frames) = 0;
    // Hands over a partly filled buffer (at the end of a pass).
    virtual void Flush() = 0;
    // True when everything written has been played.
    virtual bool Drained() = 0;
    // Frames played since Open or the last Reset.
    virtual std::int64_t PlayedFrames() = 0;
    // Drops what is queued and counts from 0 again.
    virtual void Reset() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // True after a write the device refused.
    virtual bool Failed() const = 0;
    // Signalled when queued sound has been played; null when writes never wait.
    virtual HANDLE WaitHandle() const = 0;
};

std::unique_ptr<PcmSink> MakeWaveOutSink();
std::unique_ptr<PcmSink> MakeWavFileSink(const std::wstring& path);

}  // namespace mp3core
