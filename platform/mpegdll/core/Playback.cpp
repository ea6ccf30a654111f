#include "mp3core/Playback.h"

#include "mpegdll/MpegDllApi.h"
#include "rtl/CallbackGuard.h"

#include <algorithm>
#include <atomic>

namespace mp3core {
namespace {

using namespace mpegdll;

constexpr std::size_t kChunkFrames = 4608;  // four MPEG-1 layer 3 frames

bool ValidPriority(int p)
{
    return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL ||
           (p >= THREAD_PRIORITY_LOWEST && p <= THREAD_PRIORITY_HIGHEST);
}

}  // namespace

Playback::Playback() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Playback::~Playback() { Close(); }

int Playback::Open(std::unique_ptr<ByteSource> source)
{
    Close();
    std::lock_guard lock(mutex_);
    if (!decoder_.Open(std::move(source)))
        return kErrInput;
    state_ = State::Stopped;
    return kErrNone;
}

void Playback::Close()
{
    std::unique_lock lock(mutex_);
    StopThread(lock);
    sink_.reset();
    decoder_.Close();
    state_ = State::Closed;
}

int Playback::SetOutput(int device, const std::wstring& path)
{
    std::lock_guard lock(mutex_);
    if (device != kDeviceWaveMapper && device != kDevicePcmFile)
        return kErrOutput;
    if (device == kDevicePcmFile && path.empty())
        return kErrOutput;
    device_ = device;
    outPath_ = device == kDevicePcmFile ? path : std::wstring();
    return kErrNone;
}

int Playback::SetPriority(int priority)
{
    std::lock_guard lock(mutex_);
    if (!ValidPriority(priority))
        return kErrInternal;
    priority_ = priority;
    if (thread_ && !SetThreadPriority(thread_.Get(), priority))
        return kErrInternal;
    return kErrNone;
}

int Playback::Play(std::int32_t startMs, std::int32_t endMs, std::uint8_t* endFlag)
{
    std::unique_lock lock(mutex_);
    if (state_ == State::Closed)
        return kErrMode;
    StopThread(lock);
    sink_.reset();
    state_ = State::Stopped;

    auto sink = device_ == kDevicePcmFile ? MakeWavFileSink(outPath_) : MakeWaveOutSink();
    if (!sink->Open(decoder_.Rate(), decoder_.Channels()))
        return kErrOutput;
    sink_ = std::move(sink);

    startFrame_ = MsToFrames(startMs < 0 ? 0 : startMs);
    endFrame_ = endMs > 0 ? MsToFrames(endMs) : -1;
    const std::int64_t length = decoder_.LengthFrames();
    if (length >= 0 && endFrame_ > length)
        endFrame_ = -1;
    // A start beyond the end makes an empty pass: it ends at once.
    if (length >= 0 && startFrame_ > length)
        startFrame_ = length;
    endFlag_ = endFlag;
    if (!RewindPass()) {
        sink_.reset();
        return kErrInput;
    }
    quit_ = false;
    state_ = State::Playing;
    DWORD id = 0;
    thread_ = vcl::TKernelHandle(CreateThread(nullptr, 0, &Playback::ThreadEntry, this, CREATE_SUSPENDED, &id));
    if (!thread_) {
        sink_.reset();
        state_ = State::Stopped;
        return kErrInternal;
    }
    SetThreadPriority(thread_.Get(), priority_);
    ResumeThread(thread_.Get());
    return kErrNone;
}

int Playback::Pause(bool pause)
{
    std::lock_guard lock(mutex_);
    switch (state_) {
    case State::Closed:
    case State::Stopped:
        return kErrMode;
    case State::Ended:
        return kErrNone;  // the end is already on its way to the caller
    case State::Playing:
        if (pause) {
            sink_->Pause();
            state_ = State::Paused;
        }
        return kErrNone;
    case State::Paused:
        if (!pause) {
            sink_->Resume();
            state_ = State::Playing;
            SetEvent(wake_.Get());
        }
        return kErrNone;
    }
    return kErrNone;
}

int Playback::Restart()
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Closed || state_ == State::Stopped || !sink_)
        return kErrMode;
    if (sink_->Failed())
        return kErrOutput;
    const bool wasPaused = state_ == State::Paused;
    sink_->Reset();
    if (wasPaused)
        sink_->Resume();
    if (!RewindPass()) {
        state_ = State::Ended;
        return kErrInput;
    }
    state_ = State::Playing;
    SetEvent(wake_.Get());
    return kErrNone;
}

int Playback::Stop()
{
    std::unique_lock lock(mutex_);
    if (state_ == State::Closed)
        return kErrMode;
    StopThread(lock);
    sink_.reset();
    state_ = State::Stopped;
    return kErrNone;
}

int Playback::Seek(std::int32_t ms)
{
    std::lock_guard lock(mutex_);
    if (state_ != State::Playing && state_ != State::Paused)
        return kErrMode;
    if (!decoder_.Seekable())
        return kErrNonSeekable;
    std::int64_t frame = MsToFrames(ms < 0 ? 0 : ms);
    if (endFrame_ >= 0 && frame > endFrame_)
        frame = endFrame_;
    if (!decoder_.SeekFrame(frame))
        return kErrInput;
    sink_->Reset();
    if (state_ == State::Paused)
        sink_->Pause();
    passBase_ = nextFrame_ = frame;
    decodedAll_ = false;
    pending_.clear();
    pendingDone_ = 0;
    SetEvent(wake_.Get());
    return kErrNone;
}

std::int32_t Playback::PositionMs()
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Closed || state_ == State::Stopped || !sink_)
        return 0;
    return FramesToMs(passBase_ + sink_->PlayedFrames());
}

std::int32_t Playback::LengthMs()
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Closed)
        return 0;
    const std::int64_t length = decoder_.LengthFrames();
    return length > 0 ? FramesToMs(length) : 0;
}

std::int32_t Playback::Frequency()
{
    std::lock_guard lock(mutex_);
    return decoder_.Rate();
}

std::int32_t Playback::BitrateKbps()
{
    std::lock_guard lock(mutex_);
    return decoder_.BitrateKbps();
}

std::int32_t Playback::Layer()
{
    std::lock_guard lock(mutex_);
    return decoder_.Layer();
}

std::int32_t Playback::Mode()
{
    std::lock_guard lock(mutex_);
    switch (state_) {
    case State::Closed:
        return kPlayerClosed;
    case State::Stopped:
        return kPlayerStopped;
    case State::Playing:
        return kPlayerPlaying;
    case State::Paused:
        return kPlayerPaused;
    case State::Ended:
        return kPlayerEnded;
    }
    return kPlayerClosed;
}

// Positions the decoder at the start of the pass; the sink counts from there.
bool Playback::RewindPass()
{
    SetEndFlag(0);
    pending_.clear();
    pendingDone_ = 0;
    decodedAll_ = false;
    passBase_ = nextFrame_ = startFrame_;
    return decoder_.SeekFrame(startFrame_);
}

void Playback::StopThread(std::unique_lock<std::mutex>& lock)
{
    if (!thread_)
        return;
    quit_ = true;
    SetEvent(wake_.Get());
    // The thread takes the lock to leave its loop: wait without holding it.
    lock.unlock();
    WaitForSingleObject(thread_.Get(), INFINITE);
    lock.lock();
    thread_.Reset();
    quit_ = false;
}

std::int64_t Playback::MsToFrames(std::int32_t ms) const
{
    return static_cast<std::int64_t>(ms) * decoder_.Rate() / 1000;
}

std::int32_t Playback::FramesToMs(std::int64_t frames) const
{
    const int rate = decoder_.Rate();
    if (rate <= 0)
        return 0;
    const std::int64_t ms = frames * 1000 / rate;
    return ms > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(ms);
}

void Playback::SetEndFlag(std::uint8_t value)
{
    // The owner of the byte polls it from its own thread.
    if (endFlag_)
        std::atomic_ref<std::uint8_t>(*endFlag_).store(value, std::memory_order_release);
}

// The playing thread's entry. An error that stops the thread (no memory for
// a chunk) ends the pass as if it had played, so an owner that waits for the
// end flag is not left waiting, and closes the output, so Restart refuses
// instead of waiting for a thread that is gone (Play starts a new one). The
// guard keeps the error from crossing the thread's entry.
DWORD WINAPI Playback::ThreadEntry(void* self)
{
    auto& playback = *static_cast<Playback*>(self);
    return rtl::GuardCallback(nullptr, DWORD{1}, [&] {
        try {
            playback.Run();
        } catch (...) {
            playback.EndFailedPass();
            throw;
        }
        return DWORD{0};
    });
}

void Playback::EndFailedPass()
{
    std::lock_guard lock(mutex_);
    if (state_ == State::Playing || state_ == State::Paused) {
        state_ = State::Ended;
        SetEndFlag(1);
    }
    sink_.reset();
}

// The playing thread: decode a chunk, hand it to the sink, wait when the sink
// is full; at the end of the pass wait until it has been played, then report.
// Waits happen without the lock, so commands get through at once.
void Playback::Run()
{
    std::vector<std::int16_t> chunk;
    std::unique_lock lock(mutex_);
    while (!quit_) {
        HANDLE waitFor = nullptr;
        if (state_ != State::Playing) {
            waitFor = wake_.Get();
        } else if (pendingDone_ < pending_.size() / static_cast<std::size_t>(decoder_.Channels())) {
            const std::size_t channels = static_cast<std::size_t>(decoder_.Channels());
            const std::size_t frames = pending_.size() / channels - pendingDone_;
            const std::size_t taken = sink_->Write(pending_.data() + pendingDone_ * channels, frames);
            pendingDone_ += taken;
            if (sink_->Failed()) {
                // The device refused the sound: end the pass as if it had played.
                state_ = State::Ended;
                SetEndFlag(1);
                continue;
            }
            if (taken < frames)
                waitFor = sink_->WaitHandle();
        } else if (!decodedAll_) {
            std::size_t want = kChunkFrames;
            if (endFrame_ >= 0) {
                const std::int64_t left = endFrame_ - nextFrame_;
                want = left <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(left, kChunkFrames));
            }
            long got = 0;
            if (want > 0) {
                chunk.resize(want * static_cast<std::size_t>(decoder_.Channels()));
                got = decoder_.Read(chunk.data(), want);
            }
            if (got <= 0) {
                decodedAll_ = true;
            } else {
                nextFrame_ += got;
                chunk.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(decoder_.Channels()));
                pending_.swap(chunk);
                pendingDone_ = 0;
            }
        } else {
            sink_->Flush();
            if (sink_->Drained()) {
                state_ = State::Ended;
                SetEndFlag(1);
                continue;
            }
            waitFor = sink_->WaitHandle();
        }
        if (waitFor) {
            lock.unlock();
            HANDLE handles[2] = {wake_.Get(), waitFor};
            WaitForMultipleObjects(waitFor == wake_.Get() ? 1 : 2, handles, FALSE, 200);
            lock.lock();
        }
    }
}

}  // namespace mp3core
