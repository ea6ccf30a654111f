// A file read through the wide-character API, so any path works.
#include "mp3core/ByteSource.h"
#include "mp3core/Win32Handle.h"

#include <windows.h>

#include <climits>

namespace mp3core {
namespace {

class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(Win32Handle file) : file_(std::move(file)) {}

    long Read(void* buffer, std::size_t count) override {
        if (count > 0x10000000) count = 0x10000000;
        DWORD got = 0;
        if (!ReadFile(file_.Get(), buffer, static_cast<DWORD>(count), &got, nullptr)) return -1;
        return static_cast<long>(got);
    }

    long Seek(long offset, int whence) override {
        static const DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
        if (whence < 0 || whence > 2) return -1;
        LARGE_INTEGER to{}, now{};
        to.QuadPart = offset;
        if (!SetFilePointerEx(file_.Get(), to, &now, kMethods[whence])) return -1;
        if (now.QuadPart > LONG_MAX) return -1;
        return static_cast<long>(now.QuadPart);
    }

    bool Seekable() const override { return true; }

private:
    Win32Handle file_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::wstring& path) {
    Win32Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return nullptr;
    LARGE_INTEGER size{};
    // Offsets inside the decoder are 32-bit: larger files are not MP3 sounds we play.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > LONG_MAX) return nullptr;
    return std::make_unique<FileByteSource>(std::move(file));
}

}  // namespace mp3core
