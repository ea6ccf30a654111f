// The wave mapper: a ring of buffers handed to waveOut in order. The driver
// signals an event as each buffer finishes; the playing thread waits on it
// when every buffer is queued.
#include "mp3core/PcmSink.h"
#include "vcl/KernelHandle.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mp3core {
namespace {

constexpr std::size_t kBufferCount = 8;
constexpr int kBuffersPerSecond = 20;  // 50 ms each: 400 ms queued at most

class WaveOutSink final : public PcmSink {
public:
    // An auto-reset event, not signalled at first; with CALLBACK_EVENT the driver sets it as each
    // buffer finishes.
    WaveOutSink() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    // The body runs before the members are destroyed, so the device is closed and the headers
    // unprepared before buffers_ and done_ go.
    ~WaveOutSink() override { CloseDevice(); }

    bool Open(int rate, int channels) override
    {
        // Opening again first closes the current device and frees its buffers.
        CloseDevice();
        if (!done_)
            return false;
        channels_ = channels;
        WAVEFORMATEX fmt{};
        fmt.wFormatTag = WAVE_FORMAT_PCM;
        fmt.nChannels = static_cast<WORD>(channels);
        fmt.nSamplesPerSec = static_cast<DWORD>(rate);
        fmt.wBitsPerSample = 16;
        fmt.nBlockAlign = static_cast<WORD>(channels * 2);
        fmt.nAvgBytesPerSec = fmt.nSamplesPerSec * fmt.nBlockAlign;
        if (waveOutOpen(&device_, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(done_.Get()), 0, CALLBACK_EVENT) !=
            MMSYSERR_NOERROR) {
            device_ = nullptr;
            return false;
        }
        // 50 ms of frames per buffer: 44100 Hz gives 2205; rates below 20 still get 1 frame.
        const std::size_t frames =
            static_cast<std::size_t>(rate / kBuffersPerSecond > 0 ? rate / kBuffersPerSecond : 1);
        // Each header points into its own vector, so buffers_ must not be resized while headers
        // are prepared; only CloseDevice clears it.
        buffers_.assign(kBufferCount, Buffer{});
        for (Buffer& b : buffers_) {
            b.samples.assign(frames * static_cast<std::size_t>(channels), 0);
            b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
            b.header.dwBufferLength = static_cast<DWORD>(b.samples.size() * sizeof(std::int16_t));
            // CloseDevice unprepares just the headers already marked prepared.
            if (waveOutPrepareHeader(device_, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                CloseDevice();
                return false;
            }
            b.prepared = true;
        }
        capacity_ = frames;
        ResetCounters();
        return true;
    }

    std::size_t Write(const std::int16_t* samples, std::size_t frames) override
    {
        // Finished buffers are freed first, so the ring has as much room as the driver allows.
        Reap();
        std::size_t taken = 0;
        while (taken < frames && !failed_) {
            Buffer& b = buffers_[fill_];
            // The buffer being filled is still queued only when all eight are with the driver.
            if (b.queued)
                break;  // the ring is full
            // With 2205 frames per buffer, 2000 already filled and 500 offered, 205 fill this
            // buffer and submit it, and the other 295 go to the next one.
            const std::size_t n = std::min(frames - taken, capacity_ - fillFrames_);
            std::memcpy(b.samples.data() + fillFrames_ * channels_, samples + taken * channels_,
                        n * channels_ * sizeof(std::int16_t));
            fillFrames_ += n;
            taken += n;
            if (fillFrames_ == capacity_)
                Submit();
        }
        // Fewer than `frames` when the ring fills or a submit fails; the caller waits on
        // WaitHandle and offers the rest again.
        return taken;
    }

    void Flush() override
    {
        // A part-filled buffer is sent as it is; one that is still queued is left alone.
        if (fillFrames_ > 0 && !buffers_[fill_].queued)
            Submit();
    }

    bool Drained() override
    {
        Reap();
        // Frames not yet submitted mean not drained; after a failure it reports drained, since no
        // buffer will finish.
        if (fillFrames_ > 0 || failed_)
            return failed_;
        for (const Buffer& b : buffers_)
            if (b.queued)
                return false;
        return true;
    }

    std::int64_t PlayedFrames() override
    {
        Reap();
        return played_;
    }

    void Reset() override
    {
        // waveOutReset hands every buffer back; clearing queued keeps Reap from counting their
        // frames as played.
        if (device_)
            waveOutReset(device_);
        for (Buffer& b : buffers_)
            b.queued = false;
        // The headers stay prepared for reuse; the frames of a part-filled buffer are dropped.
        ResetCounters();
    }

    void Pause() override
    {
        if (device_)
            waveOutPause(device_);
    }
    void Resume() override
    {
        if (device_)
            waveOutRestart(device_);
    }
    bool Failed() const override { return failed_; }
    HANDLE WaitHandle() const override { return done_.Get(); }

private:
    struct Buffer {
        WAVEHDR header{};
        std::vector<std::int16_t> samples;
        // Frames submitted in this buffer, added to played_ once the driver finishes it.
        std::size_t frames = 0;
        bool prepared = false;
        bool queued = false;
    };

    void ResetCounters()
    {
        fill_ = oldest_ = 0;
        fillFrames_ = 0;
        played_ = 0;
    }

    void Submit()
    {
        Buffer& b = buffers_[fill_];
        b.frames = fillFrames_;
        // A part-filled buffer is sent with a shorter length; the length is set anew on each
        // submit.
        b.header.dwBufferLength = static_cast<DWORD>(fillFrames_ * channels_ * sizeof(std::int16_t));
        // On failure fill_ does not advance and the buffer stays unqueued; failed_ stops the Write
        // loop.
        if (waveOutWrite(device_, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            failed_ = true;
            return;
        }
        b.queued = true;
        fill_ = (fill_ + 1) % buffers_.size();
        fillFrames_ = 0;
    }

    // Counts the buffers the driver has finished, oldest first.
    void Reap()
    {
        while (!buffers_.empty()) {
            Buffer& b = buffers_[oldest_];
            // The driver sets WHDR_DONE from its own thread, so the flag is read from memory on
            // each pass.
            const volatile DWORD& flags = b.header.dwFlags;
            // Stops at the first unfinished buffer: the driver finishes them in order, so played_
            // grows only by completed buffers.
            if (!b.queued || !(flags & WHDR_DONE))
                break;
            b.queued = false;
            played_ += static_cast<std::int64_t>(b.frames);
            oldest_ = (oldest_ + 1) % buffers_.size();
        }
    }

    void CloseDevice()
    {
        if (!device_)
            return;
        // Resetting first returns every queued buffer, so each header can then be unprepared.
        waveOutReset(device_);
        for (Buffer& b : buffers_)
            if (b.prepared)
                waveOutUnprepareHeader(device_, &b.header, sizeof(WAVEHDR));
        waveOutClose(device_);
        device_ = nullptr;
        buffers_.clear();
    }

    vcl::TKernelHandle done_;
    HWAVEOUT device_ = nullptr;
    std::vector<Buffer> buffers_;
    std::size_t capacity_ = 0;
    std::size_t channels_ = 1;
    // fill_ is the buffer being filled and oldest_ the next one to reap; both step round the ring.
    std::size_t fill_ = 0;
    std::size_t oldest_ = 0;
    std::size_t fillFrames_ = 0;
    // Frames of buffers the driver has finished since the last ResetCounters.
    std::int64_t played_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<PcmSink> MakeWaveOutSink() { return std::make_unique<WaveOutSink>(); }

}  // namespace mp3core
