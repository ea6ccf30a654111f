// Unpacking the programs the maker carries.
#include <maker/PackedProgram.h>

#include <rtl/Exception.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace maker {

namespace {

constexpr std::array<std::uint8_t, 4> kMark{'L', 'Z', 'P', 'K'};
constexpr std::size_t kHeaderSize = kMark.size() + 4;

// zlib's state for one unpacking, ended however the unpacking ends.
class Inflater {
public:
    Inflater() { started_ = inflateInit(&stream_) == Z_OK; }
    ~Inflater()
    {
        if (started_)
            inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // True when `in` is one whole zlib stream that fills `out` exactly.
    bool UnpackExactly(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
    {
        if (!started_ || in.size() > std::numeric_limits<uInt>::max() ||
            out.size() > std::numeric_limits<uInt>::max())
            return false;
        stream_.next_in = const_cast<Bytef*>(in.data());
        stream_.avail_in = static_cast<uInt>(in.size());
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<uInt>(out.size());
        // One call with all the input and all the room: a stream that would
        // give more bytes stops at the end of `out` short of its end.
        return inflate(&stream_, Z_FINISH) == Z_STREAM_END && stream_.avail_in == 0 && stream_.avail_out == 0;
    }

private:
    z_stream stream_{};
    bool started_ = false;
};

}  // namespace

std::vector<std::uint8_t> UnpackProgram(std::span<const std::uint8_t> packed, std::string_view name)
{
    const auto damaged = [&] { return rtl::Exception("The program's resource " + std::string(name) + " is damaged"); };
    if (packed.size() < kHeaderSize || !std::equal(kMark.begin(), kMark.end(), packed.begin()))
        throw damaged();
    std::size_t size = 0;
    for (std::size_t i = 0; i < 4; ++i)
        size |= static_cast<std::size_t>(packed[kMark.size() + i]) << (8 * i);
    if (size == 0 || size > kMaxPackedProgramSize)
        throw damaged();
    std::vector<std::uint8_t> bytes(size);
    if (!Inflater().UnpackExactly(packed.subspan(kHeaderSize), bytes))
        throw damaged();
    return bytes;
}

}  // namespace maker
