// Helpers the compressor's operations share (not part of its interface).
#pragma once

#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace kit {
namespace detail {

#ifdef _WIN32
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// Block sizes: compressed output while adding and archive input while
// extracting are read and written 64 KB at a time; inflated output is made
// (and reported) 4 KB at a time and written 64 KB at a time; split and copied
// data move 8 KB at a time.
inline constexpr std::size_t CompressBlockSize = 65536;
inline constexpr std::size_t InflateInputSize = 65536;
inline constexpr std::size_t InflateOutputSize = 4096;
inline constexpr std::size_t InflateWriteSize = 65536;
inline constexpr std::size_t CopyBlockSize = 8192;
// Compressing input that shrinks to almost nothing still reports progress
// (and notices Abort) after this much input.
inline constexpr std::int64_t StatusInputStep = 1 << 20;
inline constexpr std::int64_t MaxArchivePosition = std::numeric_limits<std::int32_t>::max();

// Folder and name with one delimiter between them.
std::string JoinPath(std::string_view folder, std::string_view name);
// The extension of disk file `disk` of a set: "." and the number.
std::string DiskExtension(int disk);
// Writes what fits; a stream error counts as nothing written.
std::size_t WriteSome(rtl::TStream& stream, const std::uint8_t* data, std::size_t count);

// A file written beside its destination, which replaces the destination only
// when it is complete; deleted in every other case.
class TTempFile {
public:
    TTempFile(TCompressHost& host, const std::string& dest);
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    rtl::TStream& Stream() { return *stream_; }
    const std::string& Path() const { return path_; }
    // Writes out what is buffered and closes the file (a full disk fails).
    void Finish(TTrvlCompress& owner);
    // Moves the closed file into the destination's place.
    void Replace(const std::string& dest);

private:
    TCompressHost& host_;
    std::string path_;
    std::unique_ptr<rtl::TStream> stream_;
};

}  // namespace detail

template <typename Body, typename Cleanup>
void TTrvlCompress::RunOperation(bool silentFails, Body&& body, Cleanup&& cleanup)
{
    try {
        body();
    } catch (const EtrcAborted&) {
        cleanup();
        abort_ = true;
        // Without a handler the abort still reaches the caller as a failure.
        if (!OnAborted)
            throw;
        OnAborted(this);
        return;
    } catch (const rtl::EAbort&) {
        cleanup();
        if (silentFails) {
            abort_ = true;
            throw;
        }
        return;
    } catch (...) {
        cleanup();
        abort_ = true;
        throw;
    }
    cleanup();
}

}  // namespace kit
