// The whole road of a screensaver, with the real programs only: the maker,
// driven through its window, creates a setup from two pictures and an MP3;
// the setup is run as a user runs it (no parameters, the loader's window);
// the engine installs and its "Setup complete" page is finished; the saver is
// then in the system folder and active, shows its first picture when the
// system starts it and ends on a key; the uninstaller takes it all away.
#include <kit/archive/ArchiveTable.h>
#include <kit/archive/EntryInflater.h>
#include <kit/archive/SelfExtractTrailer.h>
#include <rtl/AnsiText.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <testsupport/Process.h>
#include <testsupport/TestData.h>
#include <testsupport/Wait.h>
#include <testsupport/Window.h>
#include <testsupport/XDisplay.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "MakerWindowDriving.h"
#include "SetupRunChecks.h"

namespace {

namespace fs = std::filesystem;
using namespace enginetest;
using namespace makertest;
using namespace std::chrono_literals;
using testsupport::FindWindowWait;
using testsupport::WaitForChild;
using testsupport::WindowClass;
using testsupport::WindowText;

// What a user brings: the title typed, the folder the pictures and the sound
// lie in, their names, and the result file chosen on step 3.
struct TRoad {
    const char* Name;
    std::wstring Title;  // as typed
    std::wstring Source;
    std::vector<std::wstring> PictureNames;  // the first shows pv_quad.jpg, the second img_gradient.jpg
    std::wstring SoundName;
    std::wstring Result;

    std::string SaverTitle() const { return rtl::WideToUtf8(Title) + " Screen Saver"; }
};

void PrintTo(const TRoad& Road, std::ostream* Out) { *Out << Road.Name; }

const TRoad Roads[] = {
    {"English", L"Ocean Waves", L"C:\\wholeroad", {L"sea.jpg", L"gradient.jpg"}, L"tone.mp3",
     L"C:\\Lumora\\Result\\OceanWaves.exe"},
    // French title, Nordic and German names in a folder of such letters, and
    // a result folder of its own: all of it Windows-1252, as the formats store it.
    {"Accented", L"Cr\u00E8me Br\u00FBl\u00E9e", L"C:\\Photos d'\u00E9t\u00E9 \u00C6r\u00F8",
     {L"Strand \u2013 \u00C6r\u00F8.jpg", L"Gr\u00F6\u00DFe \u00DCbung.jpg"}, L"Chanson No\u00EBl.mp3",
     L"C:\\Lumora\\R\u00E9sultats\\Cr\u00E8meBr\u00FBl\u00E9e.exe"},
};

// pv_quad.jpg, the show's first picture: red, green, blue and white quarters
// (0x00RRGGBB).
constexpr std::array<std::uint32_t, 4> QuarterColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 40 || d < -40)
            return false;
    }
    return true;
}

// The first picture somewhere on the screen, at its own size (the maker's
// default): each quarter a block of its colour, red left of green and above
// blue, white right of blue and below green.
bool ShowsFirstPicture(const testsupport::Picture& Shot)
{
    struct TBlock {
        long long x = 0, y = 0, count = 0;
    };
    std::array<TBlock, 4> blocks{};
    for (int y = 0; y < Shot.Height(); ++y)
        for (int x = 0; x < Shot.Width(); ++x)
            for (std::size_t c = 0; c < QuarterColours.size(); ++c)
                if (Near(Shot.At(x, y), QuarterColours[c])) {
                    blocks[c].x += x;
                    blocks[c].y += y;
                    ++blocks[c].count;
                }
    // A quarter of the 160 x 120 picture is 4800 pixels; allow the JPEG's edges.
    for (const TBlock& b : blocks)
        if (b.count < 4000)
            return false;
    auto cx = [&](int c) { return blocks[c].x / blocks[c].count; };
    auto cy = [&](int c) { return blocks[c].y / blocks[c].count; };
    return cx(0) < cx(1) && cy(0) < cy(2) && cx(2) < cx(3) && cy(1) < cy(3);
}

// A visible top-level file browser window; nullptr when none shows within the limit.
HWND WaitForFolderWindow()
{
    HWND found = nullptr;
    testsupport::WaitUntil([&] {
        found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                const std::wstring cls = WindowClass(window);
                if (IsWindowVisible(window) && (cls == L"ExplorerWClass" || cls == L"CabinetWClass")) {
                    *reinterpret_cast<HWND*>(data) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found != nullptr;
    });
    return found;
}

// The entries of the setup's files.1, unpacked, in table order.
std::vector<std::string> PackedFiles(const fs::path& Setup)
{
    std::vector<std::string> files;
    rtl::TFileStream file(rtl::PathToUtf8(Setup), rtl::fmOpenRead | rtl::fmShareDenyNone);
    const std::optional<kit::SelfExtractTrailer> trailer = kit::ReadSelfExtractTrailer(file);
    if (!trailer || !trailer->HasFiles())
        return files;
    const kit::ArchiveTable table = kit::ReadArchiveTable(file, trailer->FilesFirst);
    for (const kit::FileHeaderRecord& entry : table.Entries) {
        rtl::TMemoryStream out;
        kit::InflateSingleFileEntry(file, trailer->FilesFirst, entry, out);
        files.emplace_back(out.Vector().begin(), out.Vector().end());
    }
    return files;
}

class WholeRoad : public testing::TestWithParam<TRoad> {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(L"C:\\Lumora", ec);
        fs::remove_all(source_, ec);
        fs::remove_all(rtl::Utf8Path(Tmp()), ec);
        fs::create_directories(source_, ec);
        fs::create_directories(rtl::Utf8Path(Tmp()), ec);
        fs::create_directories(Result().parent_path(), ec);
        fs::copy_file(testsupport::DataPath("pv_quad.jpg"), Pictures()[0], ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::copy_file(testsupport::DataPath("img_gradient.jpg"), Pictures()[1], ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::copy_file(testsupport::DataPath("mp3_tone.mp3"), Sound(), ec);
        ASSERT_FALSE(ec) << ec.message();

        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        savedTemp_ = temp;
        ForgetSavers({SaverTitle().c_str()});
    }

    void TearDown() override
    {
        SetEnvironmentVariableW(L"TMP", savedTemp_.c_str());
        SetEnvironmentVariableW(L"TEMP", savedTemp_.c_str());
        ForgetSavers({SaverTitle().c_str()});
        std::error_code ignored;
        fs::remove_all(source_, ignored);
        fs::remove_all(rtl::Utf8Path(Tmp()), ignored);
        fs::remove_all(L"C:\\Lumora", ignored);
    }

    std::vector<fs::path> Pictures() const
    {
        return {source_ / GetParam().PictureNames[0], source_ / GetParam().PictureNames[1]};
    }
    fs::path Sound() const { return source_ / GetParam().SoundName; }
    std::string SaverTitle() const { return GetParam().SaverTitle(); }
    // The user's temporary folder: a plain one, as Windows makes it for a
    // profile (the cleanup batches name it in the console's code page).
    static std::string Tmp() { return "C:\\wholeroad-temp"; }

    // The maker, driven as a person drives it, creates the setup and ends.
    void CreateWithTheMaker()
    {
        testsupport::ChildProcess maker(testsupport::BuiltProgram(L"Lumora20.exe"), L"");
        HWND main = FindWindowWait(maker.Id(), L"TMainForm", L"Lumora 2.0.12", 60s);
        ASSERT_NE(main, nullptr) << "the maker's window did not appear";

        // ---- step 1: the title and two pictures
        HWND title = WaitForChild(main, L"Edit", L"Enter your screen saver title here !");
        ASSERT_NE(title, nullptr);
        SetTextOf(title, GetParam().Title);
        HWND step1 = GetParent(GetParent(title));
        for (const fs::path& picture : Pictures()) {
            ClickAt(step1, 229 + 50, 80 + 12);  // "Insert Images"
            ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), picture.wstring()));
        }
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));

        // ---- step 2: the MP3
        HWND soundName = WaitForChild(main, L"Edit", L"");
        ASSERT_NE(soundName, nullptr) << "step 2 did not show";
        ClickAt(GetParent(soundName), 476 + 12, 14 + 12);  // Add
        ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), Sound().wstring()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return WindowText(soundName) == Sound().wstring(); }))
            << "the sound was not taken";
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));

        // ---- step 3: the result, then Create
        HWND resultEdit = WaitForChild(main, L"Edit", L"C:\\Lumora\\Result\\Untitled.exe");
        ASSERT_NE(resultEdit, nullptr) << "step 3 did not show";
        SetTextOf(resultEdit, Result().wstring());
        ClickAt(GetParent(resultEdit), 16 + 47, 111 + 12);  // "Click here" to create
        HWND report = FindWindowWait(maker.Id(), L"#32770", 120s);
        ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(report, L"Information", L"Creation completed !!!"));
        testsupport::PressDialogButton(report, IDOK);
        ASSERT_TRUE(WaitHidden(report));
        // Create shows the result folder; it is closed as a user would.
        if (HWND explorer = WaitForFolderWindow()) {
            PostMessageW(explorer, WM_CLOSE, 0, 0);
            EXPECT_TRUE(WaitHidden(explorer));
        }

        // Saved and created: the window closes without a question.
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(maker.Wait(20s), std::optional<DWORD>(0)) << "the maker did not end";
    }

    fs::path Result() const { return GetParam().Result; }

    const fs::path source_ = GetParam().Source;
    std::wstring savedTemp_;
};

TEST_P(WholeRoad, MakerSetupSaverAndUninstaller)
{
    const std::string saverTitle = SaverTitle();
    const auto started = std::chrono::steady_clock::now();

    ASSERT_NO_FATAL_FAILURE(CreateWithTheMaker());
    ASSERT_TRUE(fs::exists(Result())) << "no setup at the result file";
    const std::vector<std::string> packed = PackedFiles(Result());
    ASSERT_EQ(packed.size(), 3u) << "the saver, its media file and the uninstaller";

    // ---- the setup, run as a user runs it: no parameters. The loader, the
    // engine and its cleanup take their temporary folder from here.
    SetEnvironmentVariableW(L"TMP", rtl::Utf8ToWide(Tmp()).c_str());
    SetEnvironmentVariableW(L"TEMP", rtl::Utf8ToWide(Tmp()).c_str());
    {
        testsupport::ChildProcess loader(Result().wstring(), L"");
        ASSERT_EQ(loader.Wait(60s), std::optional<DWORD>(0)) << "the loader did not start the engine";
    }
    ASSERT_NO_FATAL_FAILURE(FinishSetupComplete());

    // files.inf holds the Windows-1252 bytes of the build paths.
    const std::string work = rtl::Utf8ToAnsi("C:\\Lumora\\Work\\" + saverTitle);
    ExpectSaverInstalled({saverTitle, packed[0], packed[1], packed[2],
                          work + ".scr\r\n" + work + ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n"});
    ExpectSetupCleanedUp(Tmp());

    // ---- the installed saver, started as the system starts it
    {
        testsupport::ChildProcess saver(rtl::Utf8ToWide(InSystem(saverTitle + ".scr")), L"/s",
                                        rtl::Utf8ToWide(SystemDir()));
        HWND window = FindWindowWait(saver.Id(), L"LumoraScreenSaverWindow", 30s);
        ASSERT_NE(window, nullptr) << "the installed saver showed no window";
        const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        const auto shown = std::chrono::steady_clock::now();
        const testsupport::Picture shot = testsupport::WaitForXArea(screen, ShowsFirstPicture, 15s);
        EXPECT_TRUE(ShowsFirstPicture(shot)) << "the first picture is not on the screen";
        // The show changes pictures every 5 seconds (the maker's default): a
        // picture seen later than that is not the first one.
        EXPECT_LT(std::chrono::steady_clock::now() - shown, 5s) << "the picture came too late to be the first";
        PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(saver.Wait(10s), std::optional<DWORD>(0)) << "a key did not end the saver";
    }

    // ---- the uninstaller
    const uninstallertest::RunResult removal = UninstallSaver(saverTitle);
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Output;
    ExpectSaverRemoved(saverTitle);

    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::cout << "the whole road took " << seconds << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Users, WholeRoad, testing::ValuesIn(Roads),
                         [](const testing::TestParamInfo<TRoad>& info) { return std::string(info.param.Name); });

}  // namespace
