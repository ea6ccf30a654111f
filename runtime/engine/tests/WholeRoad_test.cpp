// The whole road of a screensaver, with the real programs only: the maker,
// driven through its window, creates a setup from two pictures and an MP3;
// the setup is run as a user runs it (no parameters, the loader's window);
// the engine installs and its "Setup complete" page is finished; the saver is
// then in the system folder and active, shows its first picture when the
// system starts it and ends on a key; the uninstaller, started with what its
// UninstallString passes, takes it all away. A second road starts from what
// users really bring: a title with leading blanks, and pictures and a sound
// the show could not use, which the maker refuses as they are chosen; and
// files other users left in the shared build folder.
#include <kit/archive/ArchiveTable.h>
#include <kit/archive/EntryInflater.h>
#include <kit/archive/SelfExtractTrailer.h>
#include <rtl/AnsiText.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <testsupport/OddFiles.h>
#include <testsupport/Picture.h>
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
#include <ostream>
#include <string>
#include <utility>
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

// One road: the title typed, the screensaver it makes, whether the user
// first tries the files the maker refuses, and where the user's own files lie.
struct TRoad {
    const char* Name;
    const wchar_t* TypedTitle;
    const char* SaverTitle;  // "<title> Screen Saver", as installed (UTF-8)
    const wchar_t* Result;
    bool OddInputs;
    const wchar_t* Source = L"C:\\wholeroad";
    std::vector<std::wstring> PictureNames = {L"sea.jpg", L"gradient.jpg"};  // pv_quad.jpg, img_gradient.jpg
    const wchar_t* SoundName = L"tone.mp3";
};

void PrintTo(const TRoad& Road, std::ostream* Out) { *Out << Road.Name; }

// pv_quad.jpg, the show's first picture: red, green, blue and white quarters
// (0x00RRGGBB).
constexpr std::array<std::uint32_t, 4> QuarterColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

bool Near(std::uint32_t a, std::uint32_t b) { return testsupport::ColoursNear(a, b, 40); }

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

// The items of a list box of another process.
std::vector<std::wstring> ListItems(HWND List)
{
    std::vector<std::wstring> items;
    DWORD_PTR count = 0;
    SendMessageTimeoutW(List, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(List, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &length);
        std::wstring text(length + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(List, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &got);
        text.resize(got == static_cast<DWORD_PTR>(LB_ERR) ? 0 : got);
        items.push_back(text);
    }
    return items;
}

// The maker's error box about a refused file, as a person sees it: it names
// the file and says why; OK closes it.
void ExpectRefusal(DWORD Maker, const std::wstring& Opening, const std::wstring& Why)
{
    HWND box = FindWindowWait(Maker, L"#32770", 30s);
    ASSERT_NE(box, nullptr) << "no message about the refused file";
    const std::wstring text = testsupport::MessageBoxText(box);
    EXPECT_EQ(WindowText(box), L"Error");
    EXPECT_EQ(text.rfind(Opening, 0), 0u) << rtl::WideToUtf8(text);
    EXPECT_NE(text.find(Why), std::wstring::npos) << rtl::WideToUtf8(text);
    ExpectTextOnDisplay(GetDlgItem(box, 0xFFFF));
    testsupport::PressDialogButton(box, IDOK);
    ASSERT_TRUE(WaitHidden(box));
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
        fs::copy_file(testsupport::DataPath("pv_quad.jpg"), source_ / L"\u041F\u043B\u044F\u0436.jpg", ec);  // Пляж
        ASSERT_FALSE(ec) << ec.message();
        for (const testsupport::OddFile& odd : testsupport::UnreadablePictures())
            testsupport::WriteOddFile(source_, odd);
        for (const testsupport::OddFile& odd : testsupport::UnplayableSounds())
            testsupport::WriteOddFile(source_, odd);

        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        savedTemp_ = temp;
        ForgetSavers({GetParam().SaverTitle});
    }

    void TearDown() override
    {
        SetEnvironmentVariableW(L"TMP", savedTemp_.c_str());
        SetEnvironmentVariableW(L"TEMP", savedTemp_.c_str());
        ForgetSavers({GetParam().SaverTitle});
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
        SetTextOf(title, GetParam().TypedTitle);
        HWND step1 = GetParent(GetParent(title));
        if (GetParam().OddInputs) {
            // Refused one by one, each named with its reason: a compressed
            // BMP, a name the formats cannot store, a typed name of no file.
            const std::vector<std::pair<fs::path, std::wstring>> refused = {
                {source_ / L"rle.bmp", L"Compressed BMP"},
                {source_ / L"\u041F\u043B\u044F\u0436.jpg", L"cannot store"},
                {source_ / L"not there.jpg", L"does not exist"},
            };
            for (const auto& [picture, why] : refused) {
                ClickAt(step1, 229 + 50, 80 + 12);  // "Insert Images"
                ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), picture.wstring()));
                ASSERT_NO_FATAL_FAILURE(
                    ExpectRefusal(maker.Id(), L"The picture \"" + picture.wstring() + L"\" cannot be added: ", why));
            }
        }
        for (const fs::path& picture : Pictures()) {
            ClickAt(step1, 229 + 50, 80 + 12);  // "Insert Images"
            ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), picture.wstring()));
        }
        HWND list = nullptr;
        for (HWND c = GetWindow(step1, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (_wcsicmp(testsupport::WindowClass(c).c_str(), L"ListBox") == 0 && IsWindowVisible(c))
                list = c;
        ASSERT_NE(list, nullptr);
        testsupport::WaitUntil([&] { return ListItems(list).size() >= Pictures().size(); });
        EXPECT_EQ(ListItems(list), (std::vector<std::wstring>{Pictures()[0].wstring(), Pictures()[1].wstring()}));
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));

        // ---- step 2: the MP3
        HWND soundName = WaitForChild(main, L"Edit", L"");
        ASSERT_NE(soundName, nullptr) << "step 2 did not show";
        if (GetParam().OddInputs) {
            const fs::path corrupt = source_ / L"corrupt.mp3";
            ClickAt(GetParent(soundName), 476 + 12, 14 + 12);  // Add
            ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), corrupt.wstring()));
            ASSERT_NO_FATAL_FAILURE(
                ExpectRefusal(maker.Id(), L"The sound \"" + corrupt.wstring() + L"\" cannot be used: ", L"no MP3"));
            EXPECT_EQ(WindowText(soundName), L"") << "a refused sound was taken";
        }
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
    const std::string SaverTitle = GetParam().SaverTitle;
    const auto started = std::chrono::steady_clock::now();

    // What other users leave in the shared build folder stops no Create: the
    // second road meets their files under the names its Create writes, and
    // one where this user's own build folder goes.
    std::vector<fs::path> others;
    if (GetParam().OddInputs)
        others = LeaveOthersFilesInTheBuildFolder(rtl::Utf8ToWide(SaverTitle));
    ASSERT_NO_FATAL_FAILURE(CreateWithTheMaker());
    for (const fs::path& file : others)
        EXPECT_EQ(Bytes(file), "another user's") << file;
    RemoveOthersFiles(others);
    ASSERT_TRUE(fs::exists(Result())) << "no setup at the result file";
    const std::vector<std::string> packed = PackedFiles(Result());
    ASSERT_EQ(packed.size(), 3u) << "the saver, its media file and the uninstaller";

    // ---- the setup, run as a user runs it: no parameters. With administrator
    // rights (Wine's) the loader unpacks into Windows' own temporary folder;
    // the user's, set here, stays empty.
    SetEnvironmentVariableW(L"TMP", rtl::Utf8ToWide(Tmp()).c_str());
    SetEnvironmentVariableW(L"TEMP", rtl::Utf8ToWide(Tmp()).c_str());
    {
        testsupport::ChildProcess loader(Result().wstring(), L"");
        ASSERT_EQ(loader.Wait(60s), std::optional<DWORD>(0)) << "the loader did not start the engine";
    }
    std::string filesInf;
    std::string engine;
    ASSERT_NO_FATAL_FAILURE(FinishSetupComplete(filesInf, &engine));

    // files.inf held the Windows-1252 bytes of the build paths.
    const std::string work = rtl::Utf8ToAnsi("C:\\Lumora\\Work\\" + SaverTitle);
    ExpectSaverInstalled({SaverTitle, packed[0], packed[1], packed[2],
                          work + ".scr\r\n" + work + ".smf\r\nC:\\Lumora\\Work\\\\uninstall.exe\r\n"},
                         filesInf);
    ExpectSetupCleanedUp(Tmp(), engine);

    // ---- the installed saver, started as the system starts it
    {
        testsupport::ChildProcess saver(rtl::Utf8ToWide(InSystem(std::string(SaverTitle) + ".scr")), L"/s",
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

    // ---- the uninstaller, with the argument its UninstallString passes
    const uninstallertest::RunResult removal = UninstallSaver(SaverTitle);
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Output;
    ExpectSaverRemoved(SaverTitle);

    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::cout << "the whole road took " << seconds << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Titles, WholeRoad,
                         testing::Values(TRoad{"OceanWaves", L"Ocean Waves", "Ocean Waves Screen Saver",
                                               L"C:\\Lumora\\Result\\OceanWaves.exe", false},
                                         TRoad{"LeadingBlanksAndRefusedFiles", L"   Blue Lagoon",
                                               "Blue Lagoon Screen Saver", L"C:\\Lumora\\Result\\BlueLagoon.exe",
                                               true},
                                         // A French title, Nordic and German names in a folder of such
                                         // letters, a result folder of its own: all Windows-1252.
                                         TRoad{"Accented", L"Cr\u00E8me Br\u00FBl\u00E9e",
                                               "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e Screen Saver",
                                               L"C:\\Lumora\\R\u00E9sultats\\Cr\u00E8meBr\u00FBl\u00E9e.exe", false,
                                               L"C:\\Photos d'\u00E9t\u00E9 \u00C6r\u00F8",
                                               {L"Strand \u2013 \u00C6r\u00F8.jpg", L"Gr\u00F6\u00DFe \u00DCbung.jpg"},
                                               L"Chanson No\u00EBl.mp3"}),
                         [](const testing::TestParamInfo<TRoad>& info) { return std::string(info.param.Name); });

}  // namespace
