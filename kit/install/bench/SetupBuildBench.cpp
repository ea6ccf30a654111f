// Benchmark (not a test): building a stand-alone setup of about 100 MB of
// mixed files, against a plain zlib level-9 deflate of the same bytes in the
// same run.
//
//   kit_setup_build_bench WORKDIR [megabytes]
//
// Prints the build time, the plain time and their ratio (plain / build: 1.0
// means the build costs no more than deflating its files; the goal is 0.9 or
// more), the size of setup.exe against the sum of the plain deflate streams,
// and the process's peak memory (goal: 64 MB or less). The build's folder
// and the kit's loader come from the bin folder this program lies in.
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/TarvelInfo.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "vcl/Registry.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t Block = 1 << 16;

// The kinds of bytes a screensaver setup carries: text, program-like data
// that deflates about 2:1, data that does not deflate (pictures, sound), and
// long runs.
void WriteSample(const fs::path& Path, std::size_t Size, int Kind, unsigned Seed)
{
    static const char* const words[] = {"screen ", "saver ",  "install ", "setup ", "file ",
                                        "\r\n",    "Lumora ", "picture ", "sound ", "folder "};
    std::ofstream out(Path, std::ios::binary);
    std::vector<char> block;
    block.reserve(Block + 64);
    std::size_t written = 0;
    while (written < Size) {
        block.clear();
        while (block.size() < Block) {
            Seed = Seed * 1103515245u + 12345u;
            switch (Kind) {
            case 0: {
                const char* w = words[(Seed >> 16) % 10];
                block.insert(block.end(), w, w + std::char_traits<char>::length(w));
                break;
            }
            case 1:
                if ((Seed >> 28) < 12) {
                    const char* w = words[(Seed >> 16) % 10];
                    block.insert(block.end(), w, w + std::char_traits<char>::length(w));
                } else {
                    for (int i = 0; i < 24; ++i) {
                        Seed = Seed * 1103515245u + 12345u;
                        block.push_back(static_cast<char>(Seed >> 16));
                    }
                }
                break;
            case 2:
                block.push_back(static_cast<char>(Seed >> 16));
                break;
            default:
                block.insert(block.end(), 4096, static_cast<char>(Seed >> 24));
                break;
            }
        }
        const std::size_t n = std::min(block.size(), Size - written);
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// Deflates File at level 9 into Out (a plain zlib stream); the stream's size.
std::uint64_t DeflateFile(const fs::path& File, const fs::path& Out)
{
    std::ifstream in(File, std::ios::binary);
    std::ofstream out(Out, std::ios::binary);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<unsigned char> input(Block), output(Block);
    std::uint64_t total = 0;
    int flush = Z_NO_FLUSH;
    do {
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(in.gcount());
        flush = in.eof() ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = output.data();
            z.avail_out = static_cast<uInt>(output.size());
            deflate(&z, flush);
            const std::size_t have = output.size() - z.avail_out;
            out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(have));
            total += have;
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return total;
}

std::string ThisProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(rtl::WideToUtf8(std::wstring_view(path, n))));
}

double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kit_setup_build_bench WORKDIR [megabytes]\n");
        return 2;
    }
    try {
        const fs::path work(argv[1]);
        const std::size_t megabytes = argc > 2 ? std::stoul(rtl::WideToUtf8(argv[2])) : 100;
        const fs::path sources = work / "src", plain = work / "plain", build = work / "build";
        fs::remove_all(work);
        fs::create_directories(sources);
        fs::create_directories(plain);

        // 20 files of mixed kinds, megabytes in all.
        std::vector<fs::path> files;
        const std::size_t each = megabytes * 1024 * 1024 / 20;
        for (int i = 0; i < 20; ++i) {
            const int kind = i % 5 == 4 ? 3 : i % 5 == 3 ? 2 : i % 5 == 2 ? 0 : 1;
            files.push_back(sources / ("file" + std::to_string(i) + ".dat"));
            WriteSample(files.back(), each, kind, 1234u + static_cast<unsigned>(i));
        }
        const fs::path program = sources / "BenchSetup.exe";
        WriteSample(program, 300 * 1024, 1, 99u);

        vcl::TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        user.OpenKey(kit::KitLibraryKey, true);
        user.WriteString(kit::KitSearchPathValue, ThisProgramFolder());

        // The plain side: every file deflated at level 9 into a file of its
        // own. It runs before and after the build; the faster run counts, so
        // the order of the two sides does not favour either.
        std::uint64_t plainBytes = 0;
        const auto plainRun = [&] {
            plainBytes = 0;
            const auto start = Clock::now();
            for (const fs::path& file : files)
                plainBytes += DeflateFile(file, plain / file.filename());
            return Seconds(Clock::now() - start);
        };
        double plainTime = plainRun();

        // The build: a driver with the same files, into one self-extracting setup.
        double buildTime = 0;
        {
            rtl::TDataModule module;
            auto* driver = new kit::TInstall(&module);
            driver->SetName("Install");
            for (const fs::path& file : files)
                kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(&module, rtl::PathToUtf8(file), driver);
            const auto buildStart = Clock::now();
            driver->BuildSetup(rtl::PathToUtf8(program), rtl::PathToUtf8(build), true);
            buildTime = Seconds(Clock::now() - buildStart);
        }
        plainTime = std::min(plainTime, plainRun());
        const std::uintmax_t setupBytes = fs::file_size(build / "setup.exe");
        const std::uintmax_t loaderBytes =
            fs::file_size(fs::path(rtl::Utf8Path(ThisProgramFolder())) / "TarvelLoadProgram.exe");

        PROCESS_MEMORY_COUNTERS memory{};
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
        std::printf("files                  20, %zu MB in all (text, program-like, noise, runs)\n", megabytes);
        std::printf("plain deflate (lvl 9)  %.2f s, %llu bytes\n", plainTime,
                    static_cast<unsigned long long>(plainBytes));
        std::printf("setup build            %.2f s, setup.exe %llu bytes (loader %llu, setup program included)\n",
                    buildTime, static_cast<unsigned long long>(setupBytes),
                    static_cast<unsigned long long>(loaderBytes));
        std::printf("throughput ratio       %.3f (plain time / build time; goal >= 0.9)\n", plainTime / buildTime);
        std::printf("size ratio             %.4f (setup.exe / sum of plain deflate streams)\n",
                    static_cast<double>(setupBytes) / static_cast<double>(plainBytes));
        std::printf("peak memory            working set %.1f MB, private %.1f MB (goal <= 64 MB)\n",
                    memory.PeakWorkingSetSize / 1048576.0, memory.PeakPagefileUsage / 1048576.0);
        fs::remove_all(work);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
