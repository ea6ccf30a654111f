// A file read through the wide-character API, so any path works.
#include "mp3core/ByteSource.h"
#include "vcl/KernelHandle.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace mp3core {
namespace {

// Reads ahead in blocks: the decoder asks for a few hundred bytes at a time.
class FileByteSource final : public ByteSource {
public:
    FileByteSource(vcl::TKernelHandle file, long long size) : file_(std::move(file)), size_(size), buffer_(kBlock) {}

    long Read(void* buffer, std::size_t count) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            if (pos_ == len_ && !Fill())
                return done > 0 ? static_cast<long>(done) : (failed_ ? -1 : 0);
            const std::size_t n = std::min(count - done, len_ - pos_);
            std::memcpy(out + done, buffer_.data() + pos_, n);
            pos_ += n;
            done += n;
        }
        return static_cast<long>(done);
    }

    long Seek(long offset, int whence) override
    {
        const long long here = blockStart_ + static_cast<long long>(pos_);
        long long target = offset;
        if (whence == 1)
            target += here;
        else if (whence == 2)
            target += size_;
        else if (whence != 0)
            return -1;
        if (target < 0 || target > LONG_MAX)
            return -1;
        if (target >= blockStart_ && target <= blockStart_ + static_cast<long long>(len_)) {
            pos_ = static_cast<std::size_t>(target - blockStart_);
        } else {
            blockStart_ = target;
            pos_ = len_ = 0;
        }
        return static_cast<long>(target);
    }

    bool Seekable() const override { return true; }

private:
    static constexpr std::size_t kBlock = 64 * 1024;

    bool Fill()
    {
        blockStart_ += static_cast<long long>(len_);
        pos_ = len_ = 0;
        LARGE_INTEGER to{};
        to.QuadPart = blockStart_;
        DWORD got = 0;
        if (!SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN) ||
            !ReadFile(file_.Get(), buffer_.data(), static_cast<DWORD>(kBlock), &got, nullptr)) {
            failed_ = true;
            return false;
        }
        len_ = got;
        return got > 0;
    }

    vcl::TKernelHandle file_;
    long long size_;
    std::vector<unsigned char> buffer_;
    long long blockStart_ = 0;  // file offset of buffer_[0]
    std::size_t pos_ = 0;       // next byte in buffer_
    std::size_t len_ = 0;       // valid bytes in buffer_
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::wstring& path)
{
    vcl::TKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return nullptr;
    LARGE_INTEGER size{};
    // Offsets inside the decoder are 32-bit: larger files are not MP3 sounds we play.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > LONG_MAX)
        return nullptr;
    return std::make_unique<FileByteSource>(std::move(file), size.QuadPart);
}

}  // namespace mp3core
