// Benchmark (not a test): how fast the loader unpacks a 50 MB setup.1
// compared with a plain zlib inflate of the same streams into files.
//
//   loader_bench WORKDIR [--window]   builds the setup file, times both, prints the ratio
//                                     (the loader runs with *QUIET unless --window is given)
//   loader_bench --inflate FILE START OUTDIR   the plain inflate (run as its own process,
//                                     so both sides pay for one process start)
//
// The ratio is plain time / loader time: 1.0 means the loader is as fast as
// zlib alone, 0.9 that it takes 11 % longer. Both sides are also timed on a
// setup that carries only the setup program, and the unpacking alone is
// compared with those times taken off: what is left is the time per byte,
// without the start of a process, the loader's window and its starting the
// setup program, which under Wine cost far more than on Windows.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

Bytes ReadFileBytes(const std::wstring& path)
{
    Bytes b;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return b;
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    b.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ReadFile(f, b.data(), static_cast<DWORD>(b.size()), &got, nullptr);
    CloseHandle(f);
    return b;
}

bool WriteFileBytes(const std::wstring& path, const Bytes& b)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(f, b.data(), static_cast<DWORD>(b.size()), &written, nullptr);
    CloseHandle(f);
    return written == b.size();
}

void PutInt32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t GetInt32(const unsigned char* p)
{
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Data that compresses about as well as programs and media do (roughly 2:1).
Bytes SampleData(size_t size, unsigned seed)
{
    static const char* const words[] = {"screen ", "saver ",  "install ", "setup ", "file ",
                                        "\r\n",    "Lumora ", "picture ", "sound ", "folder "};
    Bytes b;
    b.reserve(size);
    while (b.size() < size) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 28) < 13) {
            const char* w = words[(seed >> 16) % 10];
            b.insert(b.end(), w, w + std::strlen(w));
        } else {
            for (int i = 0; i < 24; ++i) {
                seed = seed * 1103515245u + 12345u;
                b.push_back(static_cast<unsigned char>(seed >> 16));
            }
        }
    }
    b.resize(size);
    return b;
}

Bytes BuildArchive(const std::vector<std::pair<std::string, Bytes>>& files)
{
    Bytes a(5, 0);
    PutInt32(a, 0, static_cast<int32_t>(files.size()));
    for (const auto& [name, data] : files) {
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        Bytes stream(size);
        compress2(stream.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
        stream.resize(size);
        Bytes h(172, 0);
        auto first = static_cast<int32_t>(a.size() + 172);
        auto last = static_cast<int32_t>(first + stream.size() - 1);
        PutInt32(h, 0, 1);
        double date = 45000.5;
        std::memcpy(&h[4], &date, 8);
        PutInt32(h, 16, last);
        h[20] = static_cast<unsigned char>(name.size());
        std::memcpy(&h[21], name.data(), name.size());
        PutInt32(h, 124, last + 1);
        PutInt32(h, 128, static_cast<int32_t>(data.size()));
        PutInt32(h, 132, first);
        PutInt32(h, 136, static_cast<int32_t>(stream.size()));
        a.insert(a.end(), h.begin(), h.end());
        a.insert(a.end(), stream.begin(), stream.end());
    }
    return a;
}

double RunTimed(const std::wstring& program, const std::wstring& args, const std::wstring& tempFolder)
{
    std::wstring cmd = L"\"" + program + L"\" " + args;
    std::vector<wchar_t> buf(cmd.begin(), cmd.end());
    buf.push_back(0);
    SetEnvironmentVariableW(L"TMP", tempFolder.c_str());
    SetEnvironmentVariableW(L"TEMP", tempFolder.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    auto start = Clock::now();
    if (!CreateProcessW(program.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    auto end = Clock::now();
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (code != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void DeleteTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring n = found.cFileName;
            if (n == L"." || n == L"..")
                continue;
            std::wstring p = folder + L"\\" + n;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(p);
            else
                DeleteFileW(p.c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

// The plain side: every stream of the archive inflated with zlib into a file.
int PlainInflate(const std::wstring& file, long long start, const std::wstring& outDir)
{
    HANDLE in = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return 2;
    auto readAt = [&](long long pos, void* buf, DWORD n) {
        LARGE_INTEGER p;
        p.QuadPart = pos;
        SetFilePointerEx(in, p, nullptr, FILE_BEGIN);
        DWORD got = 0;
        ReadFile(in, buf, n, &got, nullptr);
        return got;
    };
    unsigned char head[5];
    readAt(start, head, 5);
    int count = GetInt32(head);
    std::vector<unsigned char> inBuf(65536), outBuf(65536);
    long long pos = 5;
    for (int i = 0; i < count; ++i) {
        unsigned char h[172];
        readAt(start + pos, h, 172);
        int32_t last = GetInt32(h + 16), first = GetInt32(h + 132);
        pos = GetInt32(h + 124);
        std::wstring out = outDir + L"\\plain" + std::to_wstring(i);
        HANDLE o = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        z_stream z{};
        inflateInit(&z);
        long long at = first;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                long long want = std::min<long long>(65536, last - at + 1);
                if (want <= 0)
                    break;
                z.avail_in = readAt(start + at, inBuf.data(), static_cast<DWORD>(want));
                z.next_in = inBuf.data();
                at += z.avail_in;
            }
            z.next_out = outBuf.data();
            z.avail_out = static_cast<uInt>(outBuf.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                return 3;
            DWORD written = 0;
            WriteFile(o, outBuf.data(), static_cast<DWORD>(outBuf.size() - z.avail_out), &written, nullptr);
        }
        inflateEnd(&z);
        CloseHandle(o);
    }
    CloseHandle(in);
    return 0;
}

struct Timing {
    double loader = 1e9;
    double plain = 1e9;
};

// Builds a setup file of the loader, the setup program and `count` files
// of `total` bytes together, and times the loader and the plain inflate on
// it (best of five rounds each).
bool TimeSetup(const std::wstring& work, const std::wstring& self, const std::wstring& loader, size_t total,
               int count, bool window, Timing& best)
{
    // The setup program: a copy of the benchmark itself, which ends at once
    // when started without arguments it understands.
    std::vector<std::pair<std::string, Bytes>> files;
    files.emplace_back("C:\\Bench\\SETUP.EXE", ReadFileBytes(self));
    for (int i = 0; i < count; ++i)
        files.emplace_back("C:\\Bench\\data" + std::to_string(i) + ".bin", SampleData(total / count, 1000u + i));
    Bytes archive = BuildArchive(files);
    Bytes setup = ReadFileBytes(loader);
    auto setupFirst = static_cast<int32_t>(setup.size());
    setup.insert(setup.end(), archive.begin(), archive.end());
    Bytes trailer(136, 0);
    trailer[0] = 14;
    std::memcpy(&trailer[1], "SELFEXTRACTING", 14);
    PutInt32(trailer, 16, setupFirst);
    PutInt32(trailer, 20, static_cast<int32_t>(setup.size() - 1));
    setup.insert(setup.end(), trailer.begin(), trailer.end());
    std::wstring setupFile = work + L"\\BenchSetup.exe";
    WriteFileBytes(setupFile, setup);
    std::printf("setup.1: %zu MB unpacked, %zu MB packed, %d files\n", total >> 20, archive.size() >> 20, count + 1);

    for (int round = 0; round < 5; ++round) {
        std::wstring tmp = work + L"\\tmp";
        DeleteTree(tmp);
        CreateDirectoryW(tmp.c_str(), nullptr);
        double l = RunTimed(setupFile, window ? L"" : L"*QUIET", tmp + L"\\");
        std::wstring out = work + L"\\plain";
        DeleteTree(out);
        CreateDirectoryW(out.c_str(), nullptr);
        double p =
            RunTimed(self, L"--inflate \"" + setupFile + L"\" " + std::to_wstring(setupFirst) + L" \"" + out + L"\"",
                     tmp + L"\\");
        if (l < 0 || p < 0) {
            std::fprintf(stderr, "a run failed\n");
            return false;
        }
        best.loader = std::min(best.loader, l);
        best.plain = std::min(best.plain, p);
        std::printf("round %d: loader %.3f s, plain inflate %.3f s\n", round + 1, l, p);
    }
    DeleteTree(work + L"\\tmp");
    DeleteTree(work + L"\\plain");
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 5 && std::wstring(argv[1]) == L"--inflate")
        return PlainInflate(argv[2], std::wcstoll(argv[3], nullptr, 10), argv[4]);
    if (argc > 1 && std::wstring(argv[1]) == L"-c")
        return 0;  // started by the loader as the setup program
    const bool window = argc == 3 && std::wstring(argv[2]) == L"--window";
    if (argc != 2 && !window) {
        std::fprintf(stderr, "usage: loader_bench WORKDIR [--window]\n");
        return 2;
    }
    std::wstring work = argv[1];
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring bin = self;
    bin.resize(bin.find_last_of(L'\\') + 1);
    std::wstring loader = bin + L"TarvelLoadProgram.exe";
    CreateDirectoryW(work.c_str(), nullptr);

    std::printf("loader %s\n", window ? "with its window and progress bar" : "quiet (*QUIET)");
    // What each side costs whatever it unpacks (starting a process; for the
    // loader also its window and starting the setup program): a setup that
    // carries only the setup program.
    Timing fixed, full;
    if (!TimeSetup(work, self, loader, 0, 0, window, fixed) || !TimeSetup(work, self, loader, 50u << 20, 20, window, full))
        return 1;
    std::printf("best: loader %.3f s, plain inflate %.3f s, ratio (plain / loader) %.2f\n", full.loader, full.plain,
                full.plain / full.loader);
    std::printf("setup program only: loader %.3f s, plain inflate %.3f s\n", fixed.loader, fixed.plain);
    std::printf("unpacking alone (each side less its setup-program-only time): ratio %.2f\n",
                (full.plain - fixed.plain) / (full.loader - fixed.loader));
    return 0;
}
