#include "mp3core/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>
#include <vector>

namespace mp3core {
namespace {

// libmpg123 reads through these two functions; the handle is our ByteSource.
ssize_t ReadThunk(void* handle, void* buffer, size_t count)
{
    return static_cast<ByteSource*>(handle)->Read(buffer, count);
}

off_t SeekThunk(void* handle, off_t offset, int whence)
{
    auto* source = static_cast<ByteSource*>(handle);
    // A source that cannot seek still answers "where am I" so the decoder can
    // tell it apart from a broken one; anything else fails.
    if (!source->Seekable() && !(whence == SEEK_CUR && offset == 0))
        return -1;
    return source->Seek(offset, whence);
}

void InitLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// A decoder reading from `source` through the two functions above.
mpg123_handle* OpenHandle(ByteSource* source)
{
    InitLibraryOnce();
    int err = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &err);
    if (!handle)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Accept every rate the decoder knows, always as 16-bit samples.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(handle, ReadThunk, SeekThunk, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, source) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

}  // namespace

struct Mp3Decoder::Engine {
    explicit Engine(mpg123_handle* h) : handle(h) {}
    ~Engine()
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    mpg123_handle* handle;
};

Mp3Decoder::Mp3Decoder() = default;

Mp3Decoder::~Mp3Decoder() { Close(); }

bool Mp3Decoder::Open(std::unique_ptr<ByteSource> source)
{
    Close();
    if (!source)
        return false;
    source_ = std::move(source);
    mpg123_handle* handle = OpenHandle(source_.get());
    if (!handle) {
        Close();
        return false;
    }
    engine_ = std::make_unique<Engine>(handle);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2)) {
        Close();
        return false;
    }
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    // One output format for the whole stream: the device is opened once.
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
    if (source_->Seekable()) {
        // A full scan gives the exact length, also of streams without a header
        // that states it (variable bit rate without a table).
        mpg123_scan(handle);
        const off_t len = mpg123_length(handle);
        length_ = len >= 0 ? static_cast<std::int64_t>(len) : -1;
    } else {
        length_ = -1;
    }
    return true;
}

void Mp3Decoder::Close()
{
    engine_.reset();
    source_.reset();
    rate_ = channels_ = 0;
    length_ = -1;
}

int Mp3Decoder::BitrateKbps() const
{
    mpg123_frameinfo info{};
    if (!engine_ || mpg123_info(engine_->handle, &info) != MPG123_OK)
        return 0;
    return info.vbr == MPG123_ABR ? info.abr_rate : info.bitrate;
}

int Mp3Decoder::Layer() const
{
    mpg123_frameinfo info{};
    if (!engine_ || mpg123_info(engine_->handle, &info) != MPG123_OK)
        return 0;
    return info.layer;
}

long Mp3Decoder::Read(std::int16_t* out, std::size_t maxFrames)
{
    if (!engine_)
        return -1;
    mpg123_handle* handle = engine_->handle;
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(std::int16_t);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::size_t filled = 0;
    const std::size_t want = maxFrames * frameBytes;
    while (filled < want) {
        size_t done = 0;
        const int rc = mpg123_read(handle, bytes + filled, want - filled, &done);
        filled += done;
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) {
            if (done == 0 && rc == MPG123_OK)
                break;
            continue;
        }
        if (rc == MPG123_DONE)
            break;
        // Damaged data the decoder cannot step over ends the stream; what was
        // decoded before it still plays.
        if (filled == 0)
            return rc == MPG123_ERR ? -1 : 0;
        break;
    }
    return static_cast<long>(filled / frameBytes);
}

bool Mp3Decoder::SeekFrame(std::int64_t frame)
{
    if (!engine_)
        return false;
    mpg123_handle* handle = engine_->handle;
    if (frame < 0)
        frame = 0;
    if (source_->Seekable())
        return mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
    // A one-way stream: start it again and decode up to the frame.
    mpg123_close(handle);
    if (!source_->Rewind() || mpg123_open_handle(handle, source_.get()) != MPG123_OK)
        return false;
    std::vector<std::int16_t> scratch(4096 * static_cast<std::size_t>(channels_));
    while (frame > 0) {
        const std::size_t step = frame < 4096 ? static_cast<std::size_t>(frame) : 4096;
        const long got = Read(scratch.data(), step);
        if (got <= 0)
            break;
        frame -= got;
    }
    return true;
}

}  // namespace mp3core
