// Decoding speed of mpegdll.dll against libmpg123 used directly, on the same
// file, both writing 16-bit PCM to a file. Not a test: it prints the times
// and their ratio (reference time / library time; 1.0 means equally fast).
// Usage: mpegdll_bench <file.mp3> [rounds]
#include "mpegdll/MpegDllApi.h"

#include <mpg123.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class T>
T Entry(HMODULE m, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One decode through the library's PCM-file device, from Open to the end flag.
double DecodeWithLibrary(HMODULE m, const std::string& mp3, const std::string& out)
{
    auto open = Entry<MpegOpenFn>(m, "Open");
    auto setOut = Entry<MpegSetOutputDeviceFn>(m, "SetOutputDevice");
    auto play = Entry<MpegPlayFn>(m, "Play");
    auto close = Entry<MpegCloseFn>(m, "Close");
    std::atomic<std::uint8_t> flag{0};
    const auto t = Clock::now();
    open(mp3.c_str(), mpegdll::kModeFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    setOut(mpegdll::kDevicePcmFile, out.c_str());
    if (play(0, 0, reinterpret_cast<std::uint8_t*>(&flag)) != 0)
        return -1;
    while (!flag.load())
        std::this_thread::yield();
    close();
    return SecondsSince(t);
}

// The same with libmpg123 called directly: open, scan, read, write.
double DecodeWithLibmpg123(const std::string& mp3, const std::string& out)
{
    const auto t = Clock::now();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(mh, mp3.c_str()) != MPG123_OK)
        return -1;
    mpg123_scan(mh);
    long rate = 0;
    int channels = 0, enc = 0;
    mpg123_getformat(mh, &rate, &channels, &enc);
    mpg123_format_none(mh);
    mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    std::vector<unsigned char> buf(4608 * 4);
    size_t done = 0;
    int rc;
    while ((rc = mpg123_read(mh, buf.data(), buf.size(), &done)) == MPG123_OK || rc == MPG123_NEW_FORMAT || done > 0) {
        std::fwrite(buf.data(), 1, done, f);
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            break;
    }
    std::fclose(f);
    mpg123_close(mh);
    mpg123_delete(mh);
    return SecondsSince(t);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mpegdll_bench <file.mp3> [rounds]\n");
        return 2;
    }
    const std::string mp3 = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    const std::string out = std::string(dir) + "mpegdll_bench.wav";

    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"mpegdll.dll";
    HMODULE m = LoadLibraryW(path.c_str());
    if (!m) {
        std::fprintf(stderr, "cannot load mpegdll.dll\n");
        return 1;
    }
    Entry<MpegInitFn>(m, "init")();
    mpg123_init();

    // Best of `rounds`, alternating, after one warm-up each.
    DecodeWithLibrary(m, mp3, out);
    DecodeWithLibmpg123(mp3, out);
    double lib = 1e9, ref = 1e9;
    for (int i = 0; i < rounds; ++i) {
        lib = std::min(lib, DecodeWithLibrary(m, mp3, out));
        ref = std::min(ref, DecodeWithLibmpg123(mp3, out));
    }
    std::printf("mpegdll.dll (PCM file device): %.4f s\n", lib);
    std::printf("libmpg123 directly:            %.4f s\n", ref);
    std::printf("speed ratio (reference time / mpegdll time): %.3f\n", ref / lib);
    Entry<MpegDeinitFn>(m, "deinit")();
    DeleteFileA(out.c_str());
    return 0;
}
