// The real Lumora20.exe under Wine, with files the user already has: another
// setup at the result path is replaced only after a Yes to Create's question
// (No leaves it), and the Save As dialog asks before it returns an existing
// file; a build folder gone since start-up is made again; a result folder
// that does not exist, or cannot be written, is named before anything is
// built; a project whose picture path is longer than a project file keeps is
// not saved (the file is named), neither by Save nor after Create, which
// still builds the show, and the project saved before opens again whole.
// Every box is read through Win32 and on the display.
#include "MakerWindowDriving.h"

#include <maker/FileMessages.h>

#include "testsupport/Process.h"
#include "testsupport/TestData.h"
#include "testsupport/Wait.h"
#include "testsupport/Window.h"

#include <kit/archive/ArchiveTable.h>
#include <kit/archive/EntryInflater.h>
#include <kit/archive/SelfExtractTrailer.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using namespace makertest;
using testsupport::FindWindowWait;
using testsupport::MessageBoxText;
using testsupport::PressDialogButton;
using testsupport::WaitForChild;
using testsupport::WindowClass;
using testsupport::WindowText;

// Entry `index` of the files archive of the setup at `setup`, unpacked.
std::string PackedFile(const fs::path& setup, std::size_t index)
{
    rtl::TFileStream file(rtl::PathToUtf8(setup), rtl::fmOpenRead | rtl::fmShareDenyNone);
    const std::optional<kit::SelfExtractTrailer> trailer = kit::ReadSelfExtractTrailer(file);
    if (!trailer || !trailer->HasFiles())
        return {};
    const kit::ArchiveTable table = kit::ReadArchiveTable(file, trailer->FilesFirst);
    if (index >= table.Entries.size())
        return {};
    rtl::TMemoryStream out;
    kit::InflateSingleFileEntry(file, trailer->FilesFirst, table.Entries[index], out);
    return {out.Vector().begin(), out.Vector().end()};
}

class MakerUserFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(L"C:\\Lumora", ec);
        fs::remove_all(kFolder, ec);
        fs::create_directories(kFolder, ec);
        fs::create_directories(L"C:\\Lumora\\Result", ec);
        fs::copy_file(testsupport::DataPath("img_quad.jpg"), picture, ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    // The maker started with the title typed and the picture added; step 3 shown.
    void Start(testsupport::ChildProcess& maker, const std::wstring& title)
    {
        main = FindWindowWait(maker.Id(), L"TMainForm", L"Lumora 2.0.12", 60s);
        ASSERT_NE(main, nullptr) << "the main window did not appear";
        HWND titleEdit = WaitForChild(main, L"Edit", L"Enter your screen saver title here !");
        ASSERT_NE(titleEdit, nullptr);
        SetTextOf(titleEdit, title);
        step1 = GetParent(GetParent(titleEdit));
        ClickAt(step1, 229 + 50, 80 + 12);  // "Insert Images"
        ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), picture.wstring()));
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));
        ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Next")));
        resultEdit = WaitForChild(main, L"Edit", L"C:\\Lumora\\Result\\Untitled.exe");
        ASSERT_NE(resultEdit, nullptr) << "step 3 did not show";
    }

    // Clicks Create and waits for its first box.
    HWND Create(DWORD pid, const std::wstring& resultPath)
    {
        SetTextOf(resultEdit, resultPath);
        ClickAt(GetParent(resultEdit), 16 + 47, 111 + 12);  // "Click here" to create
        return FindWindowWait(pid, L"#32770", kBuildLimit);
    }

    // Reads `box`, checks it and closes it with `button`; then no other box follows.
    void Answer(DWORD pid, HWND box, const std::wstring& caption, const std::string& text, int button)
    {
        ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(box, caption, rtl::Utf8ToWide(text)));
        PressDialogButton(box, button);
        ASSERT_TRUE(WaitHidden(box));
        EXPECT_EQ(FindWindowWait(pid, L"#32770", 2s), nullptr) << "another box followed";
    }

    const fs::path kFolder = L"C:\\makertest-userfiles";
    const fs::path picture = kFolder / L"harbour.jpg";
    HWND main = nullptr;
    HWND step1 = nullptr;
    HWND resultEdit = nullptr;
};

TEST_F(MakerUserFiles, AsksBeforeReplacingAndNamesTheResultFolder)
{
    // Another project's setup, made before this run.
    const fs::path other = L"C:\\Lumora\\Result\\HarbourLights.exe";
    WriteBytes(other, "the setup of Harbour Lights");
    testsupport::ChildProcess maker(testsupport::BuiltProgram(L"Lumora20.exe"), L"");
    ASSERT_NO_FATAL_FAILURE(Start(maker, L"HarbourLights"));
    const std::string question = maker::ReplaceResultQuestion(rtl::PathToUtf8(other));

    // ---- Create asks; No leaves the file and builds nothing
    HWND box = Create(maker.Id(), other.wstring());
    ASSERT_NO_FATAL_FAILURE(Answer(maker.Id(), box, L"Confirm", question, IDNO));
    EXPECT_EQ(Bytes(other), "the setup of Harbour Lights");

    // ---- Yes: the setup of this project takes its place (the build folder,
    // gone since start-up, is made again)
    fs::remove_all(L"C:\\Lumora\\Work");
    box = Create(maker.Id(), other.wstring());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(box, L"Confirm", rtl::Utf8ToWide(question)));
    PressDialogButton(box, IDYES);
    ASSERT_TRUE(WaitHidden(box));
    box = FindWindowWait(maker.Id(), L"#32770", kBuildLimit);
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(box, L"Information", L"Creation completed !!!"));
    PressDialogButton(box, IDOK);
    ASSERT_TRUE(WaitHidden(box));
    const std::string built = Bytes(other);
    ASSERT_GT(built.size(), 136u);
    EXPECT_EQ(built.substr(built.size() - 136, 15), "\x0ESELFEXTRACTING");
    HWND explorer = WaitForFolderWindow(L"Result");
    ASSERT_NE(explorer, nullptr) << "Explorer did not show the result folder";
    PostMessageW(explorer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitHidden(explorer));

    // ---- the Save As dialog asks before it returns an existing file: No keeps
    // the dialog open, Yes chooses the file
    const fs::path chosen = L"C:\\Lumora\\Result\\Lighthouse.exe";
    WriteBytes(chosen, "the setup of Lighthouse");
    ClickAt(GetParent(resultEdit), 552 + 12, 74 + 12);  // the Open button beside the result file
    HWND dialog = FindWindowWait(maker.Id(), L"#32770");
    ASSERT_NE(dialog, nullptr) << "no Save As dialog";
    for (int answer : {IDNO, IDYES}) {
        std::this_thread::sleep_for(500ms);
        HWND name = testsupport::FileNameBox(dialog);
        ASSERT_NE(name, nullptr);
        SetTextOf(name, chosen.wstring());
        PressDialogButton(dialog, IDOK);
        HWND prompt = WaitForBoxBeside(dialog);
        ASSERT_NE(prompt, nullptr) << "the dialog did not ask before returning an existing file";
        // The system's own question (its words are the system's).
        EXPECT_NE(MessageBoxText(prompt).find(L"already exists"), std::wstring::npos) << MessageBoxText(prompt);
        ExpectTextOnDisplay(GetDlgItem(prompt, 0xFFFF));
        PressDialogButton(prompt, answer);
        ASSERT_TRUE(WaitHidden(prompt));
        if (answer == IDNO) {
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(IsWindowVisible(dialog)) << "No closed the dialog";
            EXPECT_EQ(WindowText(resultEdit), other.wstring());
        }
    }
    ASSERT_TRUE(WaitHidden(dialog));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WindowText(resultEdit) == chosen.wstring(); }))
        << "the chosen file is not the result path";
    EXPECT_EQ(Bytes(chosen), "the setup of Lighthouse");

    // ---- result folders that do not exist or cannot be written are named
    // (Z:\proc, the kernel's process folder on the drive of the file system's
    // root, takes no new file, not even from an administrator); nothing is built
    box = Create(maker.Id(), L"C:\\Not There Yet\\Sub\\My Saver.exe");
    ASSERT_NO_FATAL_FAILURE(
        Answer(maker.Id(), box, L"Error", maker::ResultFolderMissingMessage("C:\\Not There Yet\\Sub"), IDOK));
    EXPECT_FALSE(fs::exists(L"C:\\Not There Yet"));
    box = Create(maker.Id(), L"Z:\\proc\\MySaver.exe");
    ASSERT_NE(box, nullptr);
    const std::wstring refusal = MessageBoxText(box);
    EXPECT_EQ(refusal.rfind(L"The screen saver cannot be created in the folder \"Z:\\proc\", because that folder "
                            L"cannot be written (",
                            0),
              0u)
        << refusal;
    ASSERT_NO_FATAL_FAILURE(Answer(maker.Id(), box, L"Error", rtl::WideToUtf8(refusal), IDOK));
    EXPECT_TRUE(fs::is_empty(fs::path(L"C:\\Lumora\\Work") / UserSid())) << "the user's build folder holds nothing";

    PostMessageW(main, WM_CLOSE, 0, 0);
    const auto code = maker.Wait(20s);
    ASSERT_TRUE(code.has_value()) << "the maker did not end";
}

TEST_F(MakerUserFiles, AProjectKeepsWholePathsOrIsNotSaved)
{
    // 80 characters: stored whole. 99: named, and the project is not saved.
    const fs::path fits = kFolder / (std::wstring(80 - kFolder.wstring().size() - 1 - 4, L'p') + L".jpg");
    const fs::path longFolder = kFolder / L"Camera Roll 2024 July, the harbour at night";
    const fs::path tooLong = longFolder / L"the lighthouse.jpg";
    ASSERT_EQ(fits.wstring().size(), 80u);
    ASSERT_GT(tooLong.wstring().size(), 80u);
    fs::create_directories(longFolder);
    fs::copy_file(picture, fits);
    fs::copy_file(picture, tooLong);
    testsupport::ChildProcess maker(testsupport::BuiltProgram(L"Lumora20.exe"), L"");
    ASSERT_NO_FATAL_FAILURE(Start(maker, L"Long Paths"));
    ClickAt(step1, 229 + 50, 80 + 12);  // "Insert Images"
    ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), fits.wstring()));

    ChooseMenuItem(main, L'f', {L's'});
    HWND box = FindWindowWait(maker.Id(), L"#32770");
    ASSERT_NO_FATAL_FAILURE(Answer(maker.Id(), box, L"Information",
                                   "Long Paths project saved completed.\r\nC:\\Lumora\\Long Paths\\Long Paths.spr",
                                   IDOK));
    const fs::path project = L"C:\\Lumora\\Long Paths\\Long Paths.spr";
    const std::string saved = Bytes(project);
    ASSERT_EQ(saved.size(), 1352u + 2 * 96u);

    ClickAt(step1, 229 + 50, 80 + 12);
    ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), tooLong.wstring()));
    ChooseMenuItem(main, L'f', {L's'});
    box = FindWindowWait(maker.Id(), L"#32770");
    ASSERT_NO_FATAL_FAILURE(Answer(
        maker.Id(), box, L"Error",
        maker::PathsNotKeptMessage(maker::ProjectNotSavedLead("Long Paths"), {rtl::PathToUtf8(tooLong)}), IDOK));
    EXPECT_EQ(Bytes(project), saved) << "the project saved before is left as it was";

    // Create builds the show, then says that the project was not saved; the
    // media file keeps the long path's file name alone, never a cut path.
    const fs::path result = L"C:\\Lumora\\Result\\LongPaths.exe";
    box = Create(maker.Id(), result.wstring());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(box, L"Information", L"Creation completed !!!"));
    PressDialogButton(box, IDOK);
    ASSERT_TRUE(WaitHidden(box));
    box = FindWindowWait(maker.Id(), L"#32770");
    ASSERT_NO_FATAL_FAILURE(Answer(
        maker.Id(), box, L"Error",
        maker::PathsNotKeptMessage(maker::CreatedNotSavedLead("Long Paths"), {rtl::PathToUtf8(tooLong)}), IDOK));
    HWND explorer = WaitForFolderWindow(L"Result");
    ASSERT_NE(explorer, nullptr) << "Explorer did not show the result folder";
    PostMessageW(explorer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitHidden(explorer));
    EXPECT_EQ(Bytes(project), saved);
    const std::string media = PackedFile(result, 1);
    ASSERT_GT(media.size(), 1108u + 3 * 96u);
    auto storedPath = [&](std::size_t entry) {
        const std::size_t at = 1108 + 96 * entry + 12;
        return media.substr(at + 1, static_cast<unsigned char>(media[at]));
    };
    EXPECT_EQ(storedPath(0), rtl::PathToUtf8(picture));
    EXPECT_EQ(storedPath(1), rtl::PathToUtf8(fits));
    EXPECT_EQ(storedPath(2), "the lighthouse.jpg");

    // Opened again (the unsaved change is let go): both pictures whole, in order.
    ChooseMenuItem(main, L'f', {L'o'});
    box = FindWindowWait(maker.Id(), L"#32770", L"Confirm");
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(box, L"Confirm", L"Save current project?"));
    PressDialogButton(box, IDNO);
    ASSERT_TRUE(WaitHidden(box));
    ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(maker.Id(), project.wstring()));
    ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Back")));
    ASSERT_NO_FATAL_FAILURE(PressButton(WaitForChild(main, L"Button", L"&Back")));
    HWND list = nullptr;
    testsupport::WaitUntil([&] {
        for (HWND c = GetWindow(step1, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (_wcsicmp(WindowClass(c).c_str(), L"ListBox") == 0 && IsWindowVisible(c))
                list = c;
        return list != nullptr;
    });
    ASSERT_NE(list, nullptr);
    auto line = [&](int index) {
        wchar_t text[MAX_PATH] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return std::wstring(text);
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 2; }));
    EXPECT_EQ(line(0), picture.wstring());
    EXPECT_EQ(line(1), fits.wstring());

    PostMessageW(main, WM_CLOSE, 0, 0);
    const auto code = maker.Wait(20s);
    ASSERT_TRUE(code.has_value()) << "the maker did not end";
}

}  // namespace
