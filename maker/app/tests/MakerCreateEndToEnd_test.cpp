// Create in the real Lumora20.exe under Wine: a title with two trailing
// blanks, two pictures, a result name with blanks, and files other users
// left in the shared build folder, under the names Create writes and where
// this user's own build folder goes (none stops Create, none is touched);
// the self-extracting setup at the result file carries the title, the setup
// engine and the three packed files under the names the setup will look for
// (in the shared build folder, wherever this Create built); the folder the
// Create built in is left empty or is gone, the project saved with the
// title as typed, and Explorer shows the result folder. A Create whose picture went missing names it and builds
// nothing; one whose result file is held open names that file, then reports
// the failure, and leaves the result as it was; the next Create runs at once,
// without asking about the file this project's own Create wrote.
#include "MakerWindowDriving.h"

#include <maker/FileMessages.h>

#include "testsupport/Process.h"
#include "testsupport/TestData.h"
#include "testsupport/Wait.h"
#include "testsupport/Window.h"

#include <kit/archive/ArchiveTable.h>
#include <kit/archive/SelfExtractTrailer.h>
#include <rtl/ScopeExit.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using namespace makertest;
using testsupport::FindWindowWait;
using testsupport::WaitForChild;
using testsupport::WindowClass;
using testsupport::WindowText;

// The names of the files, or of the folders, directly in `folder`.
std::vector<std::wstring> NamesIn(const fs::path& folder, bool folders)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (folders ? entry.is_directory() : entry.is_regular_file())
            names.push_back(entry.path().filename().wstring());
    return names;
}
std::vector<std::wstring> FilesIn(const fs::path& folder) { return NamesIn(folder, false); }
std::vector<std::wstring> FoldersIn(const fs::path& folder) { return NamesIn(folder, true); }

class MakerCreate : public testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(L"C:\\Lumora", ec);
        fs::remove_all(L"C:\\makertest-create", ec);
        fs::create_directories(L"C:\\makertest-create", ec);
        fs::copy_file(testsupport::DataPath("img_quad.jpg"), pictures[0], ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::copy_file(testsupport::DataPath("img_quad24.bmp"), pictures[1], ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    // The maker started, the title typed, the pictures added and the result
    // path set; step 3 shown.
    void StartWithProject(testsupport::ChildProcess& maker)
    {
        main = FindWindowWait(maker.Id(), L"TMainForm", L"Lumora 2.0.12", 60s);
        ASSERT_NE(main, nullptr) << "the main window did not appear";
        HWND title = WaitForChild(main, L"Edit", L"Enter your screen saver title here !");
        ASSERT_NE(title, nullptr);
        SetTextOf(title, kTitle);
        HWND step1 = GetParent(GetParent(title));
        for (const std::wstring& picture : pictures) {
            ClickAt(step1, 229 + 50, 80 + 12);  // "Insert Images"
            ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), picture));
        }
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));
        resultEdit = WaitForChild(main, L"Edit", L"C:\\Lumora\\Result\\Untitled.exe");
        ASSERT_NE(resultEdit, nullptr) << "step 3 did not show";
        SetTextOf(resultEdit, L"C:\\Lumora\\Result\\Ocean Waves Show.exe");
    }

    // Clicks Create and waits for its report.
    HWND Create(DWORD pid)
    {
        ClickAt(GetParent(resultEdit), 16 + 47, 111 + 12);  // "Click here" to create
        return FindWindowWait(pid, L"#32770", kBuildLimit);
    }

    const std::wstring kTitle = L"Ocean Waves  ";
    const std::vector<std::wstring> pictures = {L"C:\\makertest-create\\sea.jpg", L"C:\\makertest-create\\sky.bmp"};
    const fs::path result = L"C:\\Lumora\\Result\\OceanWavesShow.exe";
    HWND main = nullptr;
    HWND resultEdit = nullptr;
};

TEST_F(MakerCreate, BuildsTheSetupAtTheResultFileAndCanRunAgainAfterAFailure)
{
    testsupport::ChildProcess maker(testsupport::BuiltProgram(L"Lumora20.exe"), L"");
    ASSERT_NO_FATAL_FAILURE(StartWithProject(maker));

    // Files other users left in the shared build folder, which this user can
    // neither remove nor replace, one of them where this user's own build
    // folder goes: this Create builds in a folder of a fresh name.
    const fs::path work = L"C:\\Lumora\\Work";
    const fs::path own = work / UserSid();
    const std::vector<fs::path> others = LeaveOthersFilesInTheBuildFolder(L"Ocean Waves Screen Saver");
    rtl::ScopeExit removeOthers([&]() noexcept { RemoveOthersFiles(others); });

    // ---- a Create that succeeds
    HWND report = Create(maker.Id());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(report, L"Information", L"Creation completed !!!"));
    testsupport::PressDialogButton(report, IDOK);
    ASSERT_TRUE(WaitHidden(report));
    HWND explorer = WaitForFolderWindow(L"Result");
    ASSERT_NE(explorer, nullptr) << "Explorer did not show the result folder";
    PostMessageW(explorer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitHidden(explorer));

    ASSERT_TRUE(fs::exists(result));
    const std::string setup = Bytes(result);
    {
        rtl::TFileStream file(rtl::PathToUtf8(result), rtl::fmOpenRead | rtl::fmShareDenyNone);
        const std::optional<kit::SelfExtractTrailer> trailer = kit::ReadSelfExtractTrailer(file);
        ASSERT_TRUE(trailer) << "no trailer at the end of the result";
        EXPECT_TRUE(trailer->PositionsFit(file.Size()));
        // The title less its trailing blanks, so the setup's name and the packed names agree.
        EXPECT_EQ(trailer->SaverTitle, "Ocean Waves Screen Saver");
        const kit::ArchiveTable setupArchive = kit::ReadArchiveTable(file, trailer->SetupFirst);
        ASSERT_FALSE(setupArchive.Entries.empty());
        EXPECT_EQ(setupArchive.Entries[0].SourcePath, "C:\\Lumora\\Work\\INSTAVO.EXE");
        const kit::ArchiveTable files = kit::ReadArchiveTable(file, trailer->FilesFirst);
        ASSERT_EQ(files.Entries.size(), 3u);
        const std::string scr = "C:\\Lumora\\Work\\" + trailer->SaverTitle + ".scr";
        EXPECT_EQ(files.Entries[0].SourcePath, scr);
        EXPECT_EQ(files.Entries[0].UniqueID, 1);
        EXPECT_EQ(files.Entries[0].OriginalSize,
                  static_cast<std::int32_t>(fs::file_size(testsupport::BuiltProgram(L"LumoraPlayer.scr"))));
        EXPECT_EQ(files.Entries[1].SourcePath, "C:\\Lumora\\Work\\Ocean Waves Screen Saver.smf");
        EXPECT_EQ(files.Entries[1].UniqueID, 0);
        EXPECT_EQ(files.Entries[1].OriginalSize,
                  static_cast<std::int32_t>(1108 + 2 * 96 + fs::file_size(pictures[0]) + fs::file_size(pictures[1])));
        EXPECT_EQ(files.Entries[2].SourcePath, "C:\\Lumora\\Work\\\\uninstall.exe");
        EXPECT_EQ(files.Entries[2].UniqueID, 5);
    }

    EXPECT_TRUE(fs::is_directory(work));
    for (const fs::path& file : others)
        EXPECT_EQ(Bytes(file), "another user's") << file;
    EXPECT_TRUE(FoldersIn(work).empty()) << "the folder of a fresh name is gone";
    // From now on this user's own folder is free.
    RemoveOthersFiles({own});
    // The project file is named with the title as typed and keeps it whole
    // (its folder cannot end with blanks).
    const fs::path project = L"C:\\Lumora\\Ocean Waves\\" + kTitle + L".spr";
    ASSERT_TRUE(fs::exists(project));
    const std::string saved = Bytes(project);
    ASSERT_GT(saved.size(), 264u + 14u);
    EXPECT_EQ(saved.substr(264, 14), std::string("\x0D") + "Ocean Waves  ");

    // ---- a picture goes missing: Create names it, builds nothing, and the result stays
    fs::rename(pictures[1], L"C:\\makertest-create\\away.bmp");
    report = Create(maker.Id());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(
        report, L"Error", rtl::Utf8ToWide(maker::MissingPicturesMessage({rtl::PathToUtf8(pictures[1])}))));
    testsupport::PressDialogButton(report, IDOK);
    ASSERT_TRUE(WaitHidden(report));
    EXPECT_EQ(FindWindowWait(maker.Id(), L"#32770", 2s), nullptr) << "a second box after the refusal";
    EXPECT_EQ(Bytes(result), setup);
    EXPECT_FALSE(fs::exists(own)) << "nothing was built";
    fs::rename(L"C:\\makertest-create\\away.bmp", pictures[1]);

    // ---- the result file is held open elsewhere: the cause names the result
    // file (never the maker's temporary file), then the failure; the result stays.
    // No question: this project's last Create wrote that file.
    {
        HANDLE held = CreateFileW(result.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        rtl::ScopeExit release([held]() noexcept { CloseHandle(held); });
        report = Create(maker.Id());
        ASSERT_NE(report, nullptr);
        const std::wstring cause = testsupport::MessageBoxText(report);
        EXPECT_EQ(cause.rfind(L"The screen saver could not be written to \"" + result.wstring() + L"\" (", 0), 0u)
            << cause;
        // Shown by the program's error display, under the program's title.
        ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(report, L"Lumora 2.0", cause));
        testsupport::PressDialogButton(report, IDOK);
        ASSERT_TRUE(WaitHidden(report));
        report = FindWindowWait(maker.Id(), L"#32770");
        ASSERT_NO_FATAL_FAILURE(
            ExpectMessageBox(report, L"Error", L"Creation is unsuccessful. Please try again !!!"));
        testsupport::PressDialogButton(report, IDOK);
        ASSERT_TRUE(WaitHidden(report));
    }
    EXPECT_EQ(Bytes(result), setup) << "the earlier result is left byte for byte";
    EXPECT_TRUE(fs::is_directory(own)) << "built in this user's own folder";
    EXPECT_TRUE(FilesIn(own).empty());
    for (const std::wstring& name : FilesIn(L"C:\\Lumora\\Result"))
        EXPECT_EQ(name, result.filename().wstring()) << "a temporary file was left beside the result";

    // ---- released, the next Create runs at once, and again asks nothing
    report = Create(maker.Id());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(report, L"Information", L"Creation completed !!!"));
    testsupport::PressDialogButton(report, IDOK);
    explorer = WaitForFolderWindow(L"Result");
    ASSERT_NE(explorer, nullptr);
    PostMessageW(explorer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitHidden(explorer));
    EXPECT_TRUE(FilesIn(own).empty());
    EXPECT_EQ(FoldersIn(work), (std::vector<std::wstring>{own.filename().wstring()}));
    for (const fs::path& file : others) {
        if (file != own) {
            EXPECT_EQ(Bytes(file), "another user's") << file;
        }
    }

    // Saved and created: the window closes without a question.
    PostMessageW(main, WM_CLOSE, 0, 0);
    const auto code = maker.Wait(20s);
    ASSERT_TRUE(code.has_value()) << "the maker did not end";
    EXPECT_EQ(*code, 0u);
}

}  // namespace
