// A RIFF/WAVE file of 16-bit PCM. The sizes in the header are brought up to
// date at the end of every pass and on close, so the file is complete
// whenever nothing is being written. Restarting keeps appending: the file
// holds everything the device was given, like a recording of the speaker.
#include "mp3core/PcmSink.h"
#include "vcl/KernelHandle.h"

#include <algorithm>
#include <array>

namespace mp3core {
namespace {

// 12 bytes of RIFF chunk header, 24 of "fmt " chunk and 8 of "data" chunk header, so the samples
// start at byte 44.
constexpr DWORD kHeaderSize = 44;

// Little-endian, low byte first: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, then high half, so all four bytes are little-endian as RIFF requires.
void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

class WavFileSink final : public PcmSink {
public:
    explicit WavFileSink(std::wstring path) : path_(std::move(path)) {}
    // The body runs before file_ is destroyed, so the final sizes reach the file before the handle
    // closes; a failure here is ignored.
    ~WavFileSink() override { WriteHeader(); }

    bool Open(int rate, int channels) override
    {
        // CREATE_ALWAYS empties an existing file; FILE_SHARE_READ lets others read it while it is
        // written.
        file_ = vcl::TKernelHandle(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_)
            return false;
        rate_ = static_cast<std::uint32_t>(rate);
        channels_ = static_cast<std::uint32_t>(channels);
        // With both counters at zero the header describes an empty data chunk, and WriteHeader
        // leaves the file pointer at byte 44.
        dataBytes_ = 0;
        played_ = 0;
        return WriteHeader();
    }

    std::size_t Write(const std::int16_t* samples, std::size_t frames) override
    {
        // Once a write has failed, every later Write takes 0 frames.
        if (failed_ || !file_)
            return 0;
        // Samples are little-endian in memory on every Windows target.
        const std::size_t bytes = frames * channels_ * sizeof(std::int16_t);
        DWORD wrote = 0;
        // A short write counts as failure, and dataBytes_ is not advanced, so the header never
        // counts those bytes.
        if (!WriteFile(file_.Get(), samples, static_cast<DWORD>(bytes), &wrote, nullptr) || wrote != bytes) {
            failed_ = true;
            return 0;
        }
        dataBytes_ += bytes;
        played_ += static_cast<std::int64_t>(frames);
        return frames;
    }

    void Flush() override
    {
        if (!WriteHeader())
            failed_ = true;
    }
    bool Drained() override { return true; }
    std::int64_t PlayedFrames() override { return played_; }
    // Only the frame counter restarts; dataBytes_ and the file pointer stay, so later writes
    // append after the earlier data.
    void Reset() override { played_ = 0; }
    void Pause() override {}
    void Resume() override {}
    bool Failed() const override { return failed_; }
    HANDLE WaitHandle() const override { return nullptr; }

private:
    bool WriteHeader()
    {
        if (!file_)
            return false;
        std::array<std::uint8_t, kHeaderSize> h{};
        // RIFF sizes are 32-bit: data is capped at 0xFFFFFFFF - 44 so that 36 + data below cannot
        // wrap.
        const std::uint32_t data = dataBytes_ > 0xFFFFFFFFull - kHeaderSize ? 0xFFFFFFFFu - kHeaderSize
                                                                            : static_cast<std::uint32_t>(dataBytes_);
        // Bytes per sample frame at 16 bits: 2 per channel, so 4 for stereo.
        const std::uint32_t align = channels_ * 2;
        std::copy_n("RIFF", 4, h.begin());
        // The RIFF size counts every byte after its own 8-byte header: 36 header bytes plus the
        // data.
        Put32(&h[4], 36 + data);
        std::copy_n("WAVE", 4, h.begin() + 8);
        std::copy_n("fmt ", 4, h.begin() + 12);
        Put32(&h[16], 16);
        Put16(&h[20], 1);  // PCM
        Put16(&h[22], channels_);
        Put32(&h[24], rate_);
        // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
        Put32(&h[28], rate_ * align);
        Put16(&h[32], align);
        Put16(&h[34], 16);
        std::copy_n("data", 4, h.begin() + 36);
        Put32(&h[40], data);
        LARGE_INTEGER zero{}, end{};
        DWORD wrote = 0;
        // Rewrites the header at byte 0, then moves back to the end so the next Write appends
        // after the data; the chain stops at the first step that fails.
        const bool ok = SetFilePointerEx(file_.Get(), zero, nullptr, FILE_BEGIN) &&
                        WriteFile(file_.Get(), h.data(), kHeaderSize, &wrote, nullptr) && wrote == kHeaderSize &&
                        SetFilePointerEx(file_.Get(), zero, &end, FILE_END);
        return ok;
    }

    std::wstring path_;
    vcl::TKernelHandle file_;
    std::uint32_t rate_ = 0;
    std::uint32_t channels_ = 1;
    std::uint64_t dataBytes_ = 0;
    std::int64_t played_ = 0;
    bool failed_ = false;
};

}  // namespace

// The file is not created until Open.
std::unique_ptr<PcmSink> MakeWavFileSink(const std::wstring& path) { return std::make_unique<WavFileSink>(path); }

}  // namespace mp3core
