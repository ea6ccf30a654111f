// The common dialogs: what they hand to the dialog seam, how they take its
// answer, and the system dialogs themselves driven like a user would.
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include "testsupport/Window.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vcl;
namespace fs = std::filesystem;

// Installs a file-dialog handler for one test and restores the old one.
class ScopedFileDialog {
public:
    explicit ScopedFileDialog(TFileDialogHandler handler) : old_(SetFileDialogHandler(std::move(handler))) {}
    ~ScopedFileDialog() { SetFileDialogHandler(std::move(old_)); }

private:
    TFileDialogHandler old_;
};

TEST(DialogFilter, PairsBecomeZeroSeparatedList)
{
    struct Case {
        std::string filter;
        std::wstring expected;
    };
    const Case cases[] = {
        {"", L""},
        {"Text (*.txt)|*.txt", std::wstring(L"Text (*.txt)\0*.txt\0\0", 20)},
        {"All (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp",
         std::wstring(L"All (*.jpg;*.bmp)\0*.jpg;*.bmp\0Bitmaps (*.bmp)\0*.bmp\0\0", 53)},
        // A description without its pattern is dropped, not shown as a broken entry.
        {"Text|*.txt|Orphan", std::wstring(L"Text\0*.txt\0\0", 12)},
        // Non-ASCII descriptions survive the conversion.
        {"Bilder \xC3\xA4|*.bmp", std::wstring(L"Bilder \u00E4\0*.bmp\0\0", 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSystemFilter(c.filter), c.expected) << c.filter;
}

TEST(DialogFileList, SingleAndMultipleSelections)
{
    const std::wstring single(L"C:\\Pictures\\a.jpg\0\0", 19);
    EXPECT_EQ(SplitSystemFileList(single.c_str()), std::vector<std::string>{"C:\\Pictures\\a.jpg"});

    const std::wstring multi(L"C:\\Pictures\0b.jpg\0a.bmp\0c.jpeg\0\0", 32);
    EXPECT_EQ(SplitSystemFileList(multi.c_str()),
              (std::vector<std::string>{"C:\\Pictures\\b.jpg", "C:\\Pictures\\a.bmp", "C:\\Pictures\\c.jpeg"}));

    // The root folder already ends with its separator.
    const std::wstring root(L"C:\\\0x.wav\0y.wav\0\0", 17);
    EXPECT_EQ(SplitSystemFileList(root.c_str()), (std::vector<std::string>{"C:\\x.wav", "C:\\y.wav"}));

    EXPECT_TRUE(SplitSystemFileList(L"").empty());
}

TEST(OpenDialogSeam, HandsSettingsAndTakesMultipleFiles)
{
    std::optional<TFileDialogRequest> seen;
    ScopedFileDialog scope([&](const TFileDialogRequest& r) -> std::optional<TFileDialogResult> {
        seen = r;
        return TFileDialogResult{{"C:\\Lumora\\b.jpg", "C:\\Lumora\\a.bmp"}, 2};
    });
    TOpenPictureDialog dialog;
    dialog.Title = "Oepn Images...";
    dialog.Options = ofHideReadOnly | ofAllowMultiSelect;
    dialog.InitialDir = "C:\\Lumora\\";
    ASSERT_TRUE(dialog.Execute());

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Kind, TFileDialogKind::Open);
    EXPECT_EQ(seen->Title, "Oepn Images...");
    EXPECT_EQ(seen->InitialDir, "C:\\Lumora\\");
    EXPECT_EQ(seen->Options, TOpenOptions(ofHideReadOnly | ofAllowMultiSelect));
    EXPECT_EQ(seen->Filter, "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|"
                            "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(dialog.Files, (std::vector<std::string>{"C:\\Lumora\\b.jpg", "C:\\Lumora\\a.bmp"}));
    EXPECT_EQ(dialog.FileName, "C:\\Lumora\\b.jpg");
    EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST(OpenDialogSeam, CancelKeepsFormerChoice)
{
    ScopedFileDialog scope([](const TFileDialogRequest&) { return std::optional<TFileDialogResult>{}; });
    TOpenDialog dialog;
    dialog.FileName = "C:\\old.wav";
    dialog.Files = {"C:\\old.wav"};
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "C:\\old.wav");
    EXPECT_EQ(dialog.Files, std::vector<std::string>{"C:\\old.wav"});
}

TEST(SaveDialogSeam, PassesDefaultExtensionAndPresetName)
{
    std::optional<TFileDialogRequest> seen;
    ScopedFileDialog scope([&](const TFileDialogRequest& r) -> std::optional<TFileDialogResult> {
        seen = r;
        return TFileDialogResult{{"C:\\Lumora\\Result\\Sunset.exe"}, 1};
    });
    TSaveDialog dialog;
    dialog.Title = "Save As ...";
    dialog.DefaultExt = "exe";
    dialog.FileName = "Sunset";
    ASSERT_TRUE(dialog.Execute());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Kind, TFileDialogKind::Save);
    EXPECT_EQ(seen->DefaultExt, "exe");
    EXPECT_EQ(seen->FileName, "Sunset");
    EXPECT_EQ(dialog.FileName, "C:\\Lumora\\Result\\Sunset.exe");
}

TEST(ColorDialogSeam, StartsFromColorAndTakesChoice)
{
    std::optional<TColor> shown;
    auto old = SetColorDialogHandler([&](const TColorDialogRequest& r) -> std::optional<TColor> {
        shown = r.Color;
        return static_cast<TColor>(0x00336699);
    });
    TColorDialog dialog;
    dialog.Color = clRed;
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(shown, clRed);
    EXPECT_EQ(static_cast<int>(dialog.Color), 0x00336699);

    SetColorDialogHandler([](const TColorDialogRequest&) { return std::optional<TColor>{}; });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(static_cast<int>(dialog.Color), 0x00336699);
    SetColorDialogHandler(std::move(old));
}

// ---- the system dialogs, answered from a second thread as a user would

// A scratch folder with the given files, removed afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::vector<std::string>& files)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = fs::path(temp) / ("vcl_dialogs_" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(path_);
        for (const std::string& f : files)
            std::ofstream(path_ / f) << "x";
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Utf8() const { return path_.string(); }

private:
    fs::path path_;
};

// Waits for the dialog with `title`, types `name` into its file-name box and
// presses `button` (IDOK or IDCANCEL). Returns whether the dialog was found.
bool AnswerDialog(const std::wstring& title, const std::wstring& name, int button)
{
    HWND dialog = testsupport::FindWindowWait(GetCurrentProcessId(), L"#32770", title);
    if (!dialog)
        return false;
    Sleep(200);  // let the dialog finish filling its folder view
    if (button == IDOK)
        SendMessageW(testsupport::FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    testsupport::PressDialogButton(dialog, button);
    return true;
}

TEST(SystemFileDialog, SaveAddsDefaultExtension)
{
    ScratchFolder folder({});
    TSaveDialog dialog;
    dialog.Title = "vcl save dialog test";
    dialog.InitialDir = folder.Utf8();
    dialog.DefaultExt = "exe";
    dialog.Filter = "Programs (*.exe)|*.exe";
    std::atomic<bool> found{false};
    std::thread user([&] { found = AnswerDialog(L"vcl save dialog test", L"Sunset", IDOK); });
    bool ok = dialog.Execute();
    user.join();
    ASSERT_TRUE(found);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(_stricmp(dialog.FileName.c_str(), (folder.Utf8() + "\\Sunset.exe").c_str()) == 0) << dialog.FileName;
}

TEST(SystemFileDialog, OpenMultiSelectGivesFullPathsInOrder)
{
    ScratchFolder folder({"a.jpg", "b.jpg", "c.bmp"});
    TOpenDialog dialog;
    dialog.Title = "vcl open dialog test";
    dialog.InitialDir = folder.Utf8();
    dialog.Options = ofHideReadOnly | ofAllowMultiSelect | ofFileMustExist;
    dialog.Filter = "All (*.jpg;*.bmp)|*.jpg;*.bmp";
    std::atomic<bool> found{false};
    std::thread user([&] { found = AnswerDialog(L"vcl open dialog test", L"\"c.bmp\" \"a.jpg\"", IDOK); });
    bool ok = dialog.Execute();
    user.join();
    ASSERT_TRUE(found);
    ASSERT_TRUE(ok);
    ASSERT_EQ(dialog.Files.size(), 2u);
    EXPECT_TRUE(_stricmp(dialog.Files[0].c_str(), (folder.Utf8() + "\\c.bmp").c_str()) == 0) << dialog.Files[0];
    EXPECT_TRUE(_stricmp(dialog.Files[1].c_str(), (folder.Utf8() + "\\a.jpg").c_str()) == 0) << dialog.Files[1];
    EXPECT_EQ(dialog.FileName, dialog.Files[0]);
}

TEST(SystemFileDialog, CancelReturnsFalse)
{
    ScratchFolder folder({"a.jpg"});
    TOpenDialog dialog;
    dialog.Title = "vcl cancel dialog test";
    dialog.InitialDir = folder.Utf8();
    dialog.FileName = "unchanged";
    std::atomic<bool> found{false};
    std::thread user([&] { found = AnswerDialog(L"vcl cancel dialog test", L"", IDCANCEL); });
    bool ok = dialog.Execute();
    user.join();
    ASSERT_TRUE(found);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialog.FileName, "unchanged");
}

}  // namespace
