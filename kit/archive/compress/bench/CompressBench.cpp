// Benchmark, not a test: adds ~100 MB of mixed files (text that compresses
// well, and random bytes that do not, as JPEG pictures) at level 9 and
// extracts them again, against plain zlib deflate and inflate of the same
// bytes with the same file I/O. Prints both as ratios (plain time divided by
// the compressor's time, so 1.0 means as fast) and the peak resident memory.
//
//   kit_compress_bench [work folder] [megabytes]
//
// Build it without sanitizers, e.g.
//   cmake --preset native -B build/bench -DLUMORA_SANITIZE=OFF -DBUILD_TESTING=OFF
//   cmake --build build/bench --target kit_compress_bench
//   /usr/bin/time -v build/bench/kit/archive/compress/kit_compress_bench
#include "kit/archive/ArchiveTable.h"
#include "kit/archive/TrvlCompress.h"

#include "rtl/FileUtils.h"
#include "rtl/Streams.h"

#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Writes `size` bytes in 64 KB blocks, so the generator needs no big buffer.
void MakeFile(const std::string& path, std::size_t size, bool text, unsigned seed)
{
    static const char* const words[] = {"screen ",    "saver ", "picture ", "install ",    "archive ", "the ",   "and ",
                                        "folder\r\n", "setup ", "disk ",    "transition ", "Windows ", "music ", "of "};
    std::mt19937 random(seed);
    rtl::TFileStream file(path, rtl::fmCreate);
    std::vector<std::uint8_t> block;
    block.reserve(65536 + 16);
    std::size_t written = 0;
    while (written < size) {
        block.clear();
        while (block.size() < 65536) {
            if (text) {
                for (const char* c = words[random() % 14]; *c; ++c)
                    block.push_back(static_cast<std::uint8_t>(*c));
            } else {
                block.push_back(static_cast<std::uint8_t>(random()));
            }
        }
        const std::size_t n = std::min(block.size(), size - written);
        file.WriteBuffer(block.data(), n);
        written += n;
    }
}

// Plain zlib: each file deflated at level 9 into one output file, read and
// written in 64 KB blocks.
void PlainDeflate(const std::vector<std::string>& files, const std::string& outPath)
{
    rtl::TFileStream out(outPath, rtl::fmCreate);
    std::vector<std::uint8_t> in(65536), buffer(65536);
    for (const auto& path : files) {
        rtl::TFileStream source(path, rtl::fmOpenRead);
        z_stream z{};
        deflateInit(&z, 9);
        int flush = Z_NO_FLUSH;
        do {
            const std::size_t n = source.Read(in.data(), in.size());
            flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
            do {
                z.next_out = buffer.data();
                z.avail_out = static_cast<uInt>(buffer.size());
                deflate(&z, flush);
                out.WriteBuffer(buffer.data(), buffer.size() - z.avail_out);
            } while (z.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&z);
    }
}

// Plain zlib: each entry's stream inflated into its own file.
void PlainInflate(const std::string& archive, const std::string& outFolder)
{
    rtl::TFileStream file(archive, rtl::fmOpenRead);
    const kit::ArchiveTable table = kit::ReadArchiveTable(file);
    std::vector<std::uint8_t> in(65536), buffer(65536);
    int index = 0;
    for (const auto& entry : table.Entries) {
        rtl::TFileStream out(outFolder + "/plain" + std::to_string(index++), rtl::fmCreate);
        file.SetPosition(entry.FirstByte);
        std::int64_t left = entry.CompressedSize;
        z_stream z{};
        inflateInit(&z);
        int result = Z_OK;
        while (result != Z_STREAM_END && left > 0) {
            const std::size_t n =
                file.Read(in.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, in.size())));
            left -= static_cast<std::int64_t>(n);
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
            do {
                z.next_out = buffer.data();
                z.avail_out = static_cast<uInt>(buffer.size());
                result = inflate(&z, Z_NO_FLUSH);
                out.WriteBuffer(buffer.data(), buffer.size() - z.avail_out);
            } while (z.avail_out == 0 && result == Z_OK);
        }
        inflateEnd(&z);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lumora-compress-bench";
    const std::size_t megabytes = argc > 2 ? std::stoul(argv[2]) : 100;
    fs::remove_all(work);
    fs::create_directories(work / "src");
    fs::create_directories(work / "out");
    fs::create_directories(work / "plain");

    // Twenty files, every other one text: half the bytes compress well.
    std::vector<std::string> files;
    const std::size_t fileSize = megabytes * 1024 * 1024 / 20;
    for (int i = 0; i < 20; ++i) {
        const bool text = i % 2 == 0;
        files.push_back(
            (work / "src" / ((text ? "text" : "picture") + std::to_string(i) + (text ? ".txt" : ".jpg"))).string());
        MakeFile(files.back(), fileSize, text, static_cast<unsigned>(i));
    }

    auto start = Clock::now();
    PlainDeflate(files, (work / "plain.z").string());
    const double plainDeflate = Seconds(start);

    kit::TTrvlCompress compressor(nullptr);
    compressor.SetCompressedFile((work / "files.1").string());
    compressor.SetCompressionLevel(kit::colMax);
    for (const auto& file : files)
        compressor.FilesToProcess().Add(file);
    start = Clock::now();
    compressor.AddFiles(kit::lzcOverwrite, 0);
    const double adding = Seconds(start);

    start = Clock::now();
    PlainInflate((work / "files.1").string(), (work / "plain").string());
    const double plainInflate = Seconds(start);

    compressor.SetExtractDirectory((work / "out").string());
    for (const auto& file : files)
        compressor.FilesToProcess().Add(file);
    start = Clock::now();
    compressor.ExtractFiles();
    const double extracting = Seconds(start);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("input: %zu MB in 20 files (half text, half random)\n", megabytes);
    std::printf("archive: %lld bytes; plain deflate output: %lld bytes\n",
                static_cast<long long>(rtl::FileSize((work / "files.1").string())),
                static_cast<long long>(rtl::FileSize((work / "plain.z").string())));
    std::printf("adding at level 9:  %.2f s, plain deflate %.2f s, ratio %.3f\n", adding, plainDeflate,
                plainDeflate / adding);
    std::printf("extracting:         %.2f s, plain inflate %.2f s, ratio %.3f\n", extracting, plainInflate,
                plainInflate / extracting);
    std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    fs::remove_all(work);
    return 0;
}
