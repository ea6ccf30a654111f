/*
 * Adapts the host's six stream callbacks to mp3core::ByteSource. OpenCallbackSource checks that
 * all six are set, calls open once to learn the stream's context and whether it can seek, and
 * hands both to the source. Every later callback gets the host's user pointer and that context,
 * and close runs when the source is destroyed. The source keeps its own byte position, advanced by
 * reads and set by seeks and rewinds, so a position query never reaches the host.
 */
#include "CallbackByteSource.h"

#include <climits>

namespace mpegdll {
namespace {

class CallbackByteSource final : public mp3core::ByteSource {
public:
    CallbackByteSource(const StreamCallbacks& cb, void* context, bool seekable)
        : cb_(cb), context_(context), seekable_(seekable)
    {}
    ~CallbackByteSource() override { cb_.close(cb_.user, context_); }

    long Read(void* buffer, std::size_t count) override
    {
        // The callback takes an int32 count, so a larger request is cut to INT_MAX bytes.
        if (count > INT_MAX)
            count = INT_MAX;
        std::int32_t got = 0;
        std::uint8_t ok = 0;
        cb_.read(cb_.user, context_, buffer, static_cast<std::int32_t>(count), &got, &ok);
        // A count beyond the request or a negative one is taken as an error.
        if (!ok || got < 0 || static_cast<std::size_t>(got) > count)
            return -1;
        position_ += got;
        return got;
    }

    long Seek(long offset, int whence) override
    {
        // "Where am I" needs no callback, so one-way streams can answer it.
        if (whence == 1 && offset == 0)
            return position_;
        if (!seekable_)
            return -1;
        std::int32_t res = -1;
        cb_.seek(cb_.user, context_, offset, whence, &res);
        if (res < 0)
            return -1;
        position_ = res;
        return res;
    }

    bool Seekable() const override { return seekable_; }

    bool Rewind() override
    {
        // A stream that can seek rewinds through Seek; otherwise the host's restart callback
        // starts it again.
        if (seekable_)
            return Seek(0, 0) == 0;
        std::uint8_t ok = 0;
        cb_.restart(cb_.user, context_, &ok);
        if (ok)
            position_ = 0;
        return ok != 0;
    }

private:
    StreamCallbacks cb_;
    void* context_;
    bool seekable_;
    long position_ = 0;
};

}  // namespace

std::unique_ptr<mp3core::ByteSource> OpenCallbackSource(const StreamCallbacks& cb)
{
    if (!cb.open || !cb.close || !cb.restart || !cb.read || !cb.seek || !cb.size)
        return nullptr;
    std::uint8_t nonseekable = 0;
    void* context = nullptr;
    cb.open(cb.user, &nonseekable, &context);
    // The source can seek only when open left the nonseekable flag at 0.
    return std::make_unique<CallbackByteSource>(cb, context, nonseekable == 0);
}

}  // namespace mpegdll
