// How long the maker's Create takes for a large show, against raw zlib
// deflate at level 9 of the same picture bytes, and how much memory the maker
// needs meanwhile. The real Lumora20.exe is driven as a person would: a
// project of N pictures (default 100 of 2 MB, about 200 MB) is opened
// through File > Open, then Create is clicked on step 3 and timed until its
// report. Prints the sizes, both times, their ratio (deflate time / Create
// time: 1.0 means Create costs no more than the compression alone) and the
// maker's peak memory before and after Create. A measurement, not a test: it
// never fails on a figure.
//
// Usage: maker_create_bench [pictures] [megabytes per picture]
//        maker_create_bench --setup-size MEDIA_OUT
// The second form creates a small show from fixed inputs (three pictures and
// a 1.5-second MP3 of the test data) and prints what its setup is made of:
// the loader, the setup engine, the player, the uninstaller and the media
// file, each as the setup stores it, and the archives' own records; it
// writes the media file to MEDIA_OUT for an installer to compare with
// (scripts/bench-size).
// Run it by hand under Wine, on the test display, in a prefix of its own:
// it replaces C:\Lumora and C:\lumora-bench.
#include <kit/archive/ArchiveTable.h>
#include <kit/archive/SelfExtractTrailer.h>
#include <project/ProjectFile.h>
#include <rtl/Streams.h>
#include <testsupport/TestData.h>
#include <testsupport/Process.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>

#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <windows.h>

#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Picture-like bytes: runs of a few values between stretches of noise, so
// that deflate finds about as much to do as in photographs stored
// losslessly (it neither skips them as random nor folds them to nothing).
std::vector<std::uint8_t> PictureBytes(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (std::size_t i = 0; i < size;) {
        const std::uint32_t r = next();
        const std::size_t run = 1 + (r >> 24) % 24;
        const std::uint8_t base = static_cast<std::uint8_t>(r);
        for (std::size_t k = 0; k < run && i < size; ++k, ++i)
            bytes[i] = static_cast<std::uint8_t>(base + ((r >> 8) & 1 ? next() % 8 : 0));
    }
    return bytes;
}

struct Memory {
    double peakWorkingSetMB = 0;
    double peakCommitMB = 0;
    double commitMB = 0;
};

Memory MemoryOf(DWORD pid)
{
    Memory m;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return m;
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        m.peakWorkingSetMB = counters.PeakWorkingSetSize / 1048576.0;
        m.peakCommitMB = counters.PeakPagefileUsage / 1048576.0;
        m.commitMB = counters.PagefileUsage / 1048576.0;
    }
    CloseHandle(process);
    return m;
}

void SetText(HWND hwnd, const std::wstring& text)
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, &ignored);
}

void Click(HWND window, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

bool Fail(const char* what)
{
    std::printf("failed: %s\n", what);
    return false;
}

// Drives the maker: opens the project, shows step 3, clicks Create and waits
// for its report. Fills the Create's time and the maker's memory.
bool RunCreate(const std::wstring& projectPath, double& createSeconds, Memory& before, Memory& after,
               std::wstring& report)
{
    testsupport::ChildProcess maker(testsupport::BuiltProgram(L"Lumora20.exe"), L"");
    HWND main = testsupport::FindWindowWait(maker.Id(), L"TMainForm", L"Lumora 2.0.12", 60s);
    if (!main)
        return Fail("the main window did not appear");
    PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, L'f');
    std::this_thread::sleep_for(500ms);
    PostMessageW(main, WM_CHAR, L'o', 1);
    HWND dialog = testsupport::FindWindowWait(maker.Id(), L"#32770");
    if (!dialog)
        return Fail("no open dialog");
    std::this_thread::sleep_for(500ms);
    SetText(testsupport::FileNameBox(dialog), projectPath);
    testsupport::PressDialogButton(dialog, IDOK);
    if (!testsupport::WaitForChild(main, L"Edit", L"Bench Show"))
        return Fail("the project did not open");
    for (int page = 0; page < 2; ++page) {
        PostMessageW(testsupport::WaitForChild(main, L"Button", L"&Next"), BM_CLICK, 0, 0);
        std::this_thread::sleep_for(300ms);
    }
    HWND result = testsupport::WaitForChild(main, L"Edit", L"C:\\Lumora\\Result\\BenchShow.exe");
    if (!result)
        return Fail("step 3 did not show");
    std::this_thread::sleep_for(500ms);
    before = MemoryOf(maker.Id());
    const auto start = Clock::now();
    Click(GetParent(result), 16 + 47, 111 + 12);  // "Click here" to create
    HWND box = testsupport::FindWindowWait(maker.Id(), L"#32770", 30min);
    createSeconds = Seconds(Clock::now() - start);
    after = MemoryOf(maker.Id());
    if (!box)
        return Fail("no report from Create");
    report = testsupport::MessageBoxText(box);
    testsupport::PressDialogButton(box, IDOK);
    std::this_thread::sleep_for(2s);
    // Explorer on the result folder, then the maker, go.
    for (const wchar_t* cls : {L"ExplorerWClass", L"CabinetWClass"})
        if (HWND explorer = FindWindowW(cls, nullptr))
            PostMessageW(explorer, WM_CLOSE, 0, 0);
    PostMessageW(main, WM_CLOSE, 0, 0);
    maker.Wait(60s);
    return true;
}

// Saves `show` as the bench's project and creates it in the maker.
bool CreateShow(const project::ProjectData& show, double& createSeconds, Memory& before, Memory& after,
                std::wstring& report)
{
    const std::string projectPath = "C:\\lumora-bench\\Bench.spr";
    project::WriteProjectFile(projectPath, show);
    return RunCreate(rtl::Utf8ToWide(projectPath), createSeconds, before, after, report);
}

// The inflated bytes of one archive entry of a setup file.
std::vector<std::uint8_t> Inflated(rtl::TStream& file, std::int64_t archive, const kit::FileHeaderRecord& entry)
{
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(entry.CompressedSize));
    file.SetPosition(archive + entry.FirstByte);
    file.ReadBuffer(packed.data(), packed.size());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.OriginalSize));
    uLongf length = static_cast<uLongf>(bytes.size());
    if (uncompress(bytes.data(), &length, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
        bytes.clear();
    bytes.resize(length);
    return bytes;
}

// Creates the fixed small show and prints what its setup is made of.
int SetupSize(const std::wstring& mediaOut)
{
    project::ProjectData show;
    show.title = "Bench Show";
    int n = 0;
    for (const char* picture : {"img_large.jpg", "pv_quad.jpg", "img_gradient.jpg"}) {
        const std::string path = "C:\\lumora-bench\\picture" + std::to_string(++n) + ".jpg";
        fs::copy_file(rtl::Utf8Path(testsupport::DataPath(picture)), rtl::Utf8Path(path));
        show.pictures.push_back(path);
    }
    show.soundPath = "C:\\lumora-bench\\sound.mp3";
    fs::copy_file(rtl::Utf8Path(testsupport::DataPath("mp3_tone.mp3")), rtl::Utf8Path(show.soundPath));
    show.soundPresent = true;
    double createSeconds = 0;
    Memory before, after;
    std::wstring report;
    if (!CreateShow(show, createSeconds, before, after, report))
        return 1;
    rtl::TFileStream file("C:\\Lumora\\Result\\BenchShow.exe", rtl::fmOpenRead | rtl::fmShareDenyNone);
    const std::optional<kit::SelfExtractTrailer> trailer = kit::ReadSelfExtractTrailer(file);
    if (!trailer || !trailer->HasFiles())
        return Fail("the result has no setup trailer or no files");
    const kit::ArchiveTable setup = kit::ReadArchiveTable(file, trailer->SetupFirst);
    const kit::ArchiveTable files = kit::ReadArchiveTable(file, trailer->FilesFirst);

    // Each part as the setup stores it; whatever is left is the archives'
    // heads and headers and the trailer.
    std::int64_t engine = 0, player = 0, uninstaller = 0, media = 0, other = 0;
    auto endsWith = [](const std::string& s, std::string_view end) {
        return s.size() >= end.size() && std::equal(end.rbegin(), end.rend(), s.rbegin(),
                                                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    for (const kit::FileHeaderRecord& entry : setup.Entries)
        (endsWith(entry.SourcePath, "instavo.exe") ? engine : other) += entry.CompressedSize;
    for (const kit::FileHeaderRecord& entry : files.Entries) {
        if (endsWith(entry.SourcePath, ".scr"))
            player += entry.CompressedSize;
        else if (endsWith(entry.SourcePath, "uninstall.exe"))
            uninstaller += entry.CompressedSize;
        else if (endsWith(entry.SourcePath, ".smf")) {
            media += entry.CompressedSize;
            const std::vector<std::uint8_t> bytes = Inflated(file, trailer->FilesFirst, entry);
            std::ofstream(fs::path(mediaOut), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        } else
            other += entry.CompressedSize;
    }
    const std::int64_t total = file.Size();
    const std::int64_t loader = trailer->SetupFirst;
    const std::int64_t records = total - loader - engine - player - uninstaller - media - other;
    std::printf("report: %ls\n", report.c_str());
    std::printf("%-34s %10s\n", "created setup (fixed inputs)", "bytes");
    std::printf("%-34s %10lld\n", "loader", static_cast<long long>(loader));
    std::printf("%-34s %10lld\n", "engine (deflated)", static_cast<long long>(engine));
    std::printf("%-34s %10lld\n", "player (deflated)", static_cast<long long>(player));
    std::printf("%-34s %10lld\n", "uninstaller (deflated)", static_cast<long long>(uninstaller));
    std::printf("%-34s %10lld\n", "media file (deflated)", static_cast<long long>(media));
    std::printf("%-34s %10lld\n", "other files (deflated)", static_cast<long long>(other));
    std::printf("%-34s %10lld\n", "archive records and trailer", static_cast<long long>(records));
    std::printf("%-34s %10lld\n", "setup file", static_cast<long long>(total));
    std::printf("%-34s %10lld\n", "programs (loader to uninstaller)",
                static_cast<long long>(loader + engine + player + uninstaller));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 2 && std::wstring(argv[1]) == L"--setup-size") {
        std::error_code ec;
        fs::remove_all(L"C:\\Lumora", ec);
        fs::remove_all(L"C:\\lumora-bench", ec);
        fs::create_directories(L"C:\\lumora-bench", ec);
        return SetupSize(argv[2]);
    }
    const int count = argc > 1 ? std::max(1, _wtoi(argv[1])) : 100;
    const std::size_t pictureSize = static_cast<std::size_t>(argc > 2 ? std::max(1, _wtoi(argv[2])) : 2) << 20;

    std::error_code ec;
    fs::remove_all(L"C:\\Lumora", ec);
    fs::remove_all(L"C:\\lumora-bench", ec);
    fs::create_directories(L"C:\\lumora-bench", ec);

    // The pictures, and raw deflate at level 9 of the same bytes.
    project::ProjectData show;
    show.title = "Bench Show";
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<std::uint8_t> out(1 << 20);
    std::uint64_t total = 0, deflated = 0;
    Clock::duration deflateTime{};
    for (int i = 0; i < count; ++i) {
        const std::vector<std::uint8_t> bytes = PictureBytes(pictureSize, static_cast<std::uint32_t>(i + 1));
        const std::string path = "C:\\lumora-bench\\picture" + std::to_string(i + 1) + ".jpg";
        std::ofstream(rtl::Utf8Path(path), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        show.pictures.push_back(path);
        total += bytes.size();
        const auto start = Clock::now();
        z.next_in = const_cast<Bytef*>(bytes.data());
        z.avail_in = static_cast<uInt>(bytes.size());
        const int flush = i + 1 == count ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            deflated += out.size() - z.avail_out;
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
        deflateTime += Clock::now() - start;
    }
    deflateEnd(&z);
    double createSeconds = 0;
    Memory before, after;
    std::wstring report;
    if (!CreateShow(show, createSeconds, before, after, report))
        return 1;
    const std::uintmax_t resultSize = fs::file_size(L"C:\\Lumora\\Result\\BenchShow.exe", ec);

    std::printf("pictures: %d x %.1f MB = %.1f MB\n", count, pictureSize / 1048576.0, total / 1048576.0);
    std::printf("report: %ls\n", report.c_str());
    std::printf("raw deflate level 9: %.2f s, %.1f MB\n", Seconds(deflateTime), deflated / 1048576.0);
    std::printf("Create: %.2f s, result %.1f MB\n", createSeconds, resultSize / 1048576.0);
    std::printf("ratio (deflate time / Create time): %.2f\n", Seconds(deflateTime) / createSeconds);
    std::printf("maker memory before Create: commit %.1f MB, peak working set %.1f MB\n", before.commitMB,
                before.peakWorkingSetMB);
    std::printf("maker memory after Create: peak commit %.1f MB (+%.1f MB over before), peak working set %.1f MB\n",
                after.peakCommitMB, after.peakCommitMB - before.commitMB, after.peakWorkingSetMB);
    return 0;
}
