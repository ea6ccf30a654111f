// Plays one MP3 stream on a thread of its own.
//   Playback  open a stream, choose the output, then Play / Pause / Restart /
//             Stop / Seek / Close from one controlling thread; positions and
//             lengths in milliseconds; the end of a pass is reported through
//             a byte that the playing thread sets
//
// Every operation returns a code of mpegdll/MpegDllApi.h (kErrNone on
// success). Operations hold a lock shared with the playing thread, so each
// one takes effect before it returns: after Restart, for instance, the end of
// the previous pass can no longer be reported.
#pragma once

#include "mp3core/ByteSource.h"
#include "mp3core/Mp3Decoder.h"
#include "mp3core/PcmSink.h"
#include "vcl/KernelHandle.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mp3core {

class Playback {
public:
    Playback();
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Closes what was open, then opens `source`: kErrInput when it holds no
    // MPEG audio.
    int Open(std::unique_ptr<ByteSource> source);
    // Ends playback and releases the stream; closing nothing is no error.
    void Close();

    // kDeviceWaveMapper, or kDevicePcmFile with the file to write. Takes
    // effect at the next Play.
    int SetOutput(int device, const std::wstring& path);
    // A Win32 thread priority; applied at once when a pass plays.
    int SetPriority(int priority);

    // Starts a pass from startMs to endMs (0 or beyond the end: to the end)
    // and opens the output. `endFlag` (may be null) is cleared now and set to
    // 1 by the playing thread once the pass has been played to its end.
    int Play(std::int32_t startMs, std::int32_t endMs, std::uint8_t* endFlag);
    // Pauses or resumes the running pass; a pass that has ended ignores it.
    int Pause(bool pause);
    // Plays the last pass again from its start (also after it ended).
    int Restart();
    // Ends the pass and closes the output; the stream stays open.
    int Stop();
    // Moves the running pass to `ms`.
    int Seek(std::int32_t ms);

    std::int32_t PositionMs();
    std::int32_t LengthMs();
    std::int32_t Frequency();
    std::int32_t BitrateKbps();
    std::int32_t Layer();
    std::int32_t Mode();

private:
    enum class State { Closed, Stopped, Playing, Paused, Ended };

    static DWORD WINAPI ThreadEntry(void* self);
    void Run();
    void EndFailedPass();
    void StopThread(std::unique_lock<std::mutex>& lock);
    bool RewindPass();
    std::int64_t MsToFrames(std::int32_t ms) const;
    std::int32_t FramesToMs(std::int64_t frames) const;
    void SetEndFlag(std::uint8_t value);

    std::mutex mutex_;
    Mp3Decoder decoder_;
    std::unique_ptr<PcmSink> sink_;
    vcl::TKernelHandle thread_;
    vcl::TKernelHandle wake_;  // auto-reset: a new command for the playing thread
    State state_ = State::Closed;
    bool quit_ = false;
    int device_ = 0;
    std::wstring outPath_;
    int priority_ = 0;
    std::uint8_t* endFlag_ = nullptr;

    std::int64_t startFrame_ = 0;
    std::int64_t endFrame_ = -1;  // -1: the end of the stream
    std::int64_t passBase_ = 0;   // the frame the sink's count starts from
    std::int64_t nextFrame_ = 0;  // the next frame to decode
    bool decodedAll_ = false;
    std::vector<std::int16_t> pending_;
    std::size_t pendingDone_ = 0;  // frames of pending_ already written
};

}  // namespace mp3core
