/*
 * Builds the fixtures the compressor tests share. TScratch makes a uniquely named folder under the
 * temporary folder and removes it, with everything in it, on destruction. WriteBytes and ReadBytes
 * move whole files, and TextBytes and RandomBytes rebuild the same content from the same seed.
 * TTestHost forwards every open to the default host and logs it in Opened. For a non-read open in
 * a folder listed in DiskCapacity, it wraps the stream in TCappedStream, which charges growth to
 * that folder's shared DiskUsed counter, so several files together fill one simulated disk.
 */
#include "CompressTestSupport.h"

#include "rtl/FileUtils.h"
#include "rtl/Streams.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>

namespace kit::test {

namespace fs = std::filesystem;

TScratch::TScratch()
{
    // The clock stamp alone could repeat for two folders made in quick succession; the atomic
    // counter keeps each name distinct within the process.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path dir =
        fs::temp_directory_path() / ("lumora-cmp-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // The overload without an error_code throws if the folder cannot be made, so no test runs
    // without its folder.
    fs::create_directories(dir);
    dir_ = rtl::PathToUtf8(dir);
}

TScratch::~TScratch()
{
    // The error_code overload keeps the destructor from throwing; anything that cannot be removed
    // simply stays.
    std::error_code ec;
    fs::remove_all(rtl::Utf8Path(dir_), ec);
}

std::string TScratch::Path(const std::string& name) const
{
    // An empty name yields the folder with a trailing delimiter, which tests use to build paths of
    // a chosen length.
    std::string path = dir_;
#ifdef _WIN32
    path += '\\';
    // Forward slashes become backslashes, so "src/first.txt" becomes "<dir>\src\first.txt".
    for (char c : name)
        path += c == '/' ? '\\' : c;
#else
    path += '/';
    path += name;
#endif
    return path;
}

std::string TScratch::Child(const std::string& folder, const std::string& name)
{
#ifdef _WIN32
    // Unlike Path, the name is not converted; Child(folder, "") gives the folder with a trailing
    // delimiter.
    return folder + '\\' + name;
#else
    return folder + '/' + name;
#endif
}

std::vector<std::string> TScratch::FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // With the error_code constructor, a missing folder yields an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(folder), ec))
        names.push_back(rtl::PathToUtf8(entry.path().filename()));
    return names;
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    // The parent folder is made first, so nested names need no separate setup.
    rtl::ForceDirectories(rtl::ExtractFilePath(path));
    rtl::TFileStream file(path, rtl::fmCreate);
    file.WriteBuffer(bytes.data(), bytes.size());
}

Bytes ReadBytes(const std::string& path)
{
    rtl::TFileStream file(path, rtl::fmOpenRead);
    return file.ReadBytes(static_cast<std::size_t>(file.Size()));
}

Bytes TextBytes(std::size_t size, unsigned seed)
{
    static const char* const words[] = {"screen ", "saver ", "picture ",   "install ", "archive ",
                                        "the ",    "and ",   "folder\r\n", "setup ",   "disk "};
    std::mt19937 random(seed);
    Bytes bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        // The inner loop stops mid-word once size is reached, so the result is exactly size bytes:
        // size 5 starting with "screen " gives "scree".
        const char* word = words[random() % 10];
        for (const char* c = word; *c && bytes.size() < size; ++c)
            bytes.push_back(static_cast<std::uint8_t>(*c));
    }
    return bytes;
}

Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

namespace {

// A file on a small disk: writes stop where the disk is full.
class TCappedStream : public rtl::TStream {
public:
    TCappedStream(std::unique_ptr<rtl::TStream> inner, std::int64_t& used, std::int64_t capacity)
        : inner_(std::move(inner)), used_(used), capacity_(capacity)
    {}
    std::size_t Read(void* buffer, std::size_t count) override { return inner_->Read(buffer, count); }
    std::size_t Write(const void* buffer, std::size_t count) override
    {
        // Bytes already in the file are overwritten in place; only growth
        // takes room on the disk.
        const std::int64_t room = capacity_ - used_ + (inner_->Size() - inner_->Position());
        // A short or zero-length result is how a full disk shows to the writer.
        const std::size_t allowed = room <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(room, count));
        const std::int64_t before = inner_->Size();
        const std::size_t done = inner_->Write(buffer, allowed);
        // Growth is measured from the size rather than from done, so overwrites cost nothing.
        const std::int64_t grown = inner_->Size() - before;
        if (grown > 0)
            used_ += grown;
        return done;
    }
    std::int64_t Seek(std::int64_t offset, rtl::TSeekOrigin origin) override { return inner_->Seek(offset, origin); }
    std::int64_t Size() override { return inner_->Size(); }
    void SetSize(std::int64_t size) override { inner_->SetSize(size); }

private:
    std::unique_ptr<rtl::TStream> inner_;
    // Refers into TTestHost::DiskUsed, shared by every stream of the folder; the host must outlive
    // the stream.
    std::int64_t& used_;
    std::int64_t capacity_;
};

}  // namespace

std::unique_ptr<rtl::TStream> TTestHost::OpenFile(const std::string& path, TFileAccess access)
{
    // Recorded before the open, so the log holds the request whatever the open does.
    Opened.emplace_back(path, access);
    auto stream = DefaultCompressHost().OpenFile(path, access);
    // The key is the parent folder without a trailing delimiter, so DiskCapacity keys must be
    // written that way.
    const std::string folder = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(path));
    const auto capped = DiskCapacity.find(folder);
    if (capped == DiskCapacity.end() || access == TFileAccess::Read)
        return stream;
    // DiskUsed[folder] starts at zero on the folder's first capped open.
    return std::make_unique<TCappedStream>(std::move(stream), DiskUsed[folder], capped->second);
}

void AddToArchive(TCompressHost& host, const std::string& archive, const std::vector<std::string>& files,
                  TlzhCommand command, TCompressionLevel level, int uniqueId)
{
    // Passing &host routes every file access through the given host.
    TTrvlCompress compressor(nullptr, &host);
    compressor.SetCompressedFile(archive);
    compressor.SetCompressionLevel(level);
    for (const auto& file : files)
        compressor.FilesToProcess().Add(file);
    compressor.AddFiles(command, uniqueId);
}

}  // namespace kit::test
