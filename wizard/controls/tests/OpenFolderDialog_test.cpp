// The folder browser driven through its real window, as a user would: a
// second thread finds the browse window, types, clicks and answers the name
// query, while the test's thread runs Execute inside the shell's modal loop.
#include <wizard/routines_FileSystem.h>

#include <kit/ComStartup.h>

#include <vcl/Application.h>
#include <vcl/MessageDialog.h>

#include <rtl/Exception.h>

#include "testsupport/Wait.h"
#include "testsupport/Window.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace wizard;
using testsupport::FindWindowWait;
using testsupport::WindowClass;
using testsupport::WindowTextUtf8;

namespace {

std::wstring Wide(const std::string& s) { return std::filesystem::path(std::u8string(s.begin(), s.end())).wstring(); }

// The visible children of `parent` of one class, in the order Windows keeps them.
std::vector<HWND> Children(HWND parent, std::wstring_view className)
{
    struct Search {
        std::wstring_view className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (IsWindowVisible(child) && _wcsicmp(WindowClass(child).c_str(), std::wstring(s->className).c_str()) == 0)
                s->found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Narrow(const std::wstring& s)
{
    const std::u8string u = std::filesystem::path(s).u8string();
    return std::string(u.begin(), u.end());
}

// The text of the item selected in the browse window's tree.
std::wstring SelectedTreeItem(HWND browse)
{
    const auto trees = Children(browse, L"SysTreeView32");
    return trees.empty() ? std::wstring() : testsupport::SelectedTreeText(trees.front());
}

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Selects the parent of the tree's selected item, as a click on it would.
void SelectParentInTree(HWND browse)
{
    const auto trees = Children(browse, L"SysTreeView32");
    if (trees.empty())
        return;
    const auto item = SendMessageW(trees.front(), TVM_GETNEXTITEM, TVGN_CARET, 0);
    const auto parent = SendMessageW(trees.front(), TVM_GETNEXTITEM, TVGN_PARENT, item);
    SendMessageW(trees.front(), TVM_SELECTITEM, TVGN_CARET, parent);
}

// The user's side of a test, on its own thread. A step that fails is noted
// and ends the user's part; whatever window is still open is then closed, so
// Execute always returns.
class TUser {
public:
    explicit TUser(std::function<void(TUser&)> script)
        : thread_([this, script = std::move(script)] {
              try {
                  script(*this);
              } catch (const std::exception& e) {
                  Fail(e.what());
                  CloseEverything();
              }
          })
    {}
    ~TUser()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // Waits for the user to finish; the failures noted, one per line.
    std::string Finish()
    {
        thread_.join();
        std::lock_guard lock(mutex_);
        return failures_;
    }

    // Notes a failure and stops the script.
    [[noreturn]] void Stop(const std::string& what) { throw std::runtime_error(what); }
    void Check(bool condition, const std::string& what)
    {
        if (!condition)
            Stop(what);
    }

    // The open browse window other than `previous`.
    HWND BrowseWindow(HWND previous = nullptr)
    {
        HWND found = nullptr;
        testsupport::WaitUntil([&] {
            found = testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770");
            return found && found != previous;
        });
        Check(found && found != previous, "no browse window opened");
        // Ready once our edit or button is in it, or the tree when none is wanted.
        testsupport::WaitUntil([&] { return !Children(found, L"SysTreeView32").empty(); });
        return found;
    }

    // The path edit, once it shows `text`.
    HWND PathEdit(HWND browse, const std::string& text)
    {
        HWND edit = nullptr;
        testsupport::WaitUntil([&] {
            auto edits = Children(browse, L"Edit");
            edit = edits.empty() ? nullptr : edits.front();
            return edit && WindowTextUtf8(edit) == text;
        });
        Check(edit != nullptr, "no path edit");
        Check(WindowTextUtf8(edit) == text,
              "the path edit shows \"" + WindowTextUtf8(edit) + "\", not \"" + text + "\"");
        return edit;
    }

    // Types `text` into the edit: the text, then the key's release.
    void Type(HWND edit, const std::string& text)
    {
        const std::wstring wide = Wide(text);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        SendMessageW(edit, WM_KEYDOWN, VK_END, 0x014F0001);
        SendMessageW(edit, WM_KEYUP, VK_END, 0xC14F0001);
    }

    // Clicks a button whose click may open a modal window (so it is posted).
    void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

    // Answers the name query with `name` and OK.
    void AnswerName(const std::string& name)
    {
        HWND query = FindWindowWait(GetCurrentProcessId(), L"LumoraForm", L"New Folder");
        Check(query != nullptr, "no name query");
        auto edits = Children(query, L"Edit");
        Check(!edits.empty(), "the name query has no edit");
        Type(edits.front(), name);
        HWND ok = testsupport::FindChild(query, L"Button", L"OK");
        Check(ok != nullptr, "the name query has no OK");
        Click(ok);
        Check(testsupport::WaitUntil([&] { return !IsWindowVisible(query); }), "the name query stays open");
    }

    // Presses OK or Cancel of the browse window.
    void Press(HWND browse, int id) { testsupport::PressDialogButton(browse, id); }

    void Fail(const std::string& what)
    {
        std::lock_guard lock(mutex_);
        failures_ += what + "\n";
    }

private:
    static void CloseEverything()
    {
        for (int round = 0; round < 3; ++round) {
            if (HWND query = testsupport::FindTopLevel(GetCurrentProcessId(), L"LumoraForm", L"New Folder"))
                PostMessageW(query, WM_CLOSE, 0, 0);
            if (HWND browse = testsupport::FindTopLevel(GetCurrentProcessId(), L"#32770"))
                testsupport::PressDialogButton(browse, IDCANCEL);
            Sleep(300);
        }
    }

    std::mutex mutex_;
    std::string failures_;
    std::thread thread_;
};

// Every message the browser shows, answered with OK; readable from the
// user's thread.
class TMessages {
public:
    TMessages()
    {
        previous_ = vcl::SetMessageDialogHandler([this](const vcl::TMessageDialogRequest& request) {
            std::lock_guard lock(mutex_);
            texts_.push_back(request.Text);
            count_ = static_cast<int>(texts_.size());
            return vcl::mrOk;
        });
    }
    ~TMessages() { vcl::SetMessageDialogHandler(previous_); }
    int Count() const { return count_; }
    bool WaitFor(int count)
    {
        return testsupport::WaitUntil([&] { return count_ >= count; });
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    vcl::TMessageDialogHandler previous_;
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::atomic<int> count_{0};
};

class OpenFolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vcl::Application->Initialize();
        base_ = testsupport::BrowsingFolder() / ("lumora-browser-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_);
        Base = Utf8(base_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }

    static std::string Utf8(const std::filesystem::path& p)
    {
        const std::u8string s = p.u8string();
        return std::string(s.begin(), s.end());
    }
    static bool FolderExists(const std::string& path) { return std::filesystem::is_directory(Wide(path)); }

    kit::TComStartup com_;
    std::filesystem::path base_;
    std::string Base;  // an existing folder, without a trailing backslash
};

}  // namespace

TEST_F(OpenFolderDialogTest, TypedPathIsReturnedAndCreated)
{
    TOpenFolderDialog dialog;
    dialog.Directory = Base;
    const std::string typed = Base + "\\Typed\\Deeper";
    TUser user([&](TUser& u) {
        HWND browse = u.BrowseWindow();
        // The window opens on Directory, with our two controls in it.
        HWND edit = u.PathEdit(browse, Base);
        u.Check(testsupport::FindChild(browse, L"Button", L"New Folder") != nullptr, "no \"New Folder\" button");
        u.Check(testsupport::FindChild(browse, L"Static", L"Choose a folder:") != nullptr, "no title line");
        // The button one row above OK and Cancel, from the tree's left edge to
        // where OK would be one button further left; the edit below the
        // shortened tree, as wide as the tree.
        const RECT tree = ScreenRect(Children(browse, L"SysTreeView32").at(0));
        const RECT ok = ScreenRect(testsupport::FindChild(browse, L"Button", L"OK"));
        const RECT cancel = ScreenRect(testsupport::FindChild(browse, L"Button", L"Cancel"));
        const RECT button = ScreenRect(testsupport::FindChild(browse, L"Button", L"New Folder"));
        const RECT field = ScreenRect(edit);
        const RECT expectedButton{tree.left, ok.top - 22, ok.right - (cancel.left - ok.left), ok.bottom - 22};
        u.Check(EqualRect(&button, &expectedButton) != FALSE, "the button is not where it belongs");
        u.Check(field.left == tree.left && field.right == tree.right && field.top == tree.bottom + 15,
                "the edit is not below the tree");
        u.Check(field.bottom <= button.top, "the edit overlaps the button");
        // A folder chosen in the tree shows in the edit.
        SelectParentInTree(browse);
        u.PathEdit(browse, Utf8(base_.parent_path()));
        u.Type(edit, typed);
        u.Press(browse, IDOK);
    });
    const bool chosen = dialog.Execute();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_TRUE(chosen);
    EXPECT_EQ(dialog.Directory, typed);
    EXPECT_TRUE(FolderExists(typed));
}

TEST_F(OpenFolderDialogTest, WithoutExtrasTheNearestExistingFolderIsSelectedFirstAndTheChosenOneReturned)
{
    std::filesystem::create_directories(base_ / "Data");
    TOpenFolderDialog dialog;
    dialog.ShowCreateButton = false;
    dialog.ShowPathEdit = false;
    dialog.Directory = Base + "\\Data\\Missing\\Deeper";
    TUser user([&](TUser& u) {
        HWND browse = u.BrowseWindow();
        // Only the shell's own controls: its OK and Cancel, no edit.
        u.Check(Children(browse, L"Button").size() == 2, "buttons other than OK and Cancel");
        u.Check(Children(browse, L"Edit").empty(), "an edit in the window");
        // The tree shows the nearest folder that exists selected.
        u.Check(testsupport::WaitUntil([&] { return SelectedTreeItem(browse) == L"Data"; }),
                "the tree selects \"" + Narrow(SelectedTreeItem(browse)) + "\", not \"Data\"");
        // The user picks the folder above it.
        SelectParentInTree(browse);
        u.Check(testsupport::WaitUntil([&] { return SelectedTreeItem(browse) == base_.filename().wstring(); }),
                "the folder above is not selected");
        u.Press(browse, IDOK);
    });
    const bool chosen = dialog.Execute();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_TRUE(chosen);
    EXPECT_EQ(dialog.Directory, Base);
    EXPECT_FALSE(FolderExists(Base + "\\Data\\Missing"));
}

TEST_F(OpenFolderDialogTest, NewFolderAsksForANameCreatesItAndReopensOnIt)
{
    TOpenFolderDialog dialog;
    dialog.Directory = Base;
    int asked = 0;
    dialog.OnCreateFolder = [&](rtl::TObject* sender, bool& allow) {
        ++asked;
        EXPECT_EQ(sender, dialog.CreateButton());
        EXPECT_TRUE(allow);
    };
    TUser user([&](TUser& u) {
        HWND first = u.BrowseWindow();
        u.PathEdit(first, Base);
        HWND create = testsupport::FindChild(first, L"Button", L"New Folder");
        u.Check(create != nullptr, "no \"New Folder\" button");
        u.Click(create);
        u.AnswerName("Fresh");
        // The window closes and opens again, on the new folder.
        HWND second = u.BrowseWindow(first);
        u.PathEdit(second, Base + "\\Fresh");
        u.Press(second, IDOK);
    });
    const bool chosen = dialog.Execute();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_TRUE(chosen);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog.Directory, Base + "\\Fresh");
    EXPECT_TRUE(FolderExists(Base + "\\Fresh"));
}

TEST_F(OpenFolderDialogTest, RelativePathAndBadNameAreRefusedAndCancelLeavesDirectory)
{
    TMessages messages;
    TOpenFolderDialog dialog;
    dialog.Directory = Base;
    TUser user([&](TUser& u) {
        HWND browse = u.BrowseWindow();
        HWND edit = u.PathEdit(browse, Base);
        // OK on a relative path: told, and the window stays.
        u.Type(edit, "relative\\folder");
        u.Press(browse, IDOK);
        u.Check(messages.WaitFor(1), "no message for a relative path");
        u.Check(IsWindowVisible(browse) != FALSE, "the window closed on a relative path");
        // A name with a path in it: told, nothing made, the window stays.
        u.Type(edit, Base);
        u.Click(testsupport::FindChild(browse, L"Button", L"New Folder"));
        u.AnswerName("..\\Escaped");
        u.Check(messages.WaitFor(2), "no message for a bad name");
        u.Check(IsWindowVisible(browse) != FALSE, "the window closed on a bad name");
        u.Press(browse, IDCANCEL);
    });
    const bool chosen = dialog.Execute();
    EXPECT_EQ(user.Finish(), "");
    EXPECT_FALSE(chosen);
    EXPECT_EQ(dialog.Directory, Base);
    const auto texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "\"relative\\folder\" is not the full path of a folder. Type a path that begins with a drive "
                        "(such as C:\\) or a network share (such as \\\\server\\share).");
    EXPECT_EQ(texts[1], "\"..\\Escaped\" cannot be the name of a new folder. A name must not be empty nor contain "
                        "\\ / : * ? \" < > | or \"..\".");
    EXPECT_FALSE(FolderExists(Utf8(base_.parent_path() / "Escaped")));
    EXPECT_FALSE(FolderExists(Base + "\\relative"));
    EXPECT_FALSE(FolderExists("relative"));
}

TEST_F(OpenFolderDialogTest, AnErrorInsideTheWindowIsRaisedAfterItCloses)
{
    TOpenFolderDialog dialog;
    dialog.Directory = Base;
    dialog.OnCreateFolder = [](rtl::TObject*, bool&) { throw rtl::Exception("The handler failed"); };
    HWND browse = nullptr;
    TUser user([&](TUser& u) {
        browse = u.BrowseWindow();
        u.PathEdit(browse, Base);
        u.Click(testsupport::FindChild(browse, L"Button", L"New Folder"));
    });
    try {
        dialog.Execute();
        ADD_FAILURE() << "Execute returned";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "The handler failed");
    }
    EXPECT_EQ(user.Finish(), "");
    EXPECT_FALSE(IsWindow(browse));
    EXPECT_EQ(dialog.BrowseWindow(), nullptr);
}
