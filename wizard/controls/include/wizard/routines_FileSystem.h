// The folder browser: the shell's own browse window with two controls of ours.
//   TOpenFolderDialog       picks a folder; adds a create-folder button and a
//                           path edit to the browse window
//   TOFDCreateButton        the create-folder button
//   TOFDPathEdit            the path edit: typing moves the tree's selection
//   TOFDResourceStrings     the three texts taken from the system's libraries,
//                           with English texts where the system has none
//   NearestExistingFolder   a path, or its nearest existing ancestor
//   LoadSystemString        a string resource of a system library
//
// The browse window lives inside the shell's modal call. Everything the
// dialog does in there (the shell's callback, the button's click, the edit's
// keys) keeps any exception it raises, closes the window and raises it again
// from Execute once the shell has returned: no exception crosses the shell.
//
// Sound input only: OK with the path edit accepts an absolute path (drive-
// rooted or UNC) and a new folder's name must be a plain name; otherwise the
// user is told why and the window stays open.
#pragma once

#include <vcl/StdCtrls.h>

#include <rtl/Component.h>
#include <rtl/Event.h>

#include <windows.h>
#include <shtypes.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace wizard {

class TOpenFolderDialog;

// Its click (after the button's own click) creates a folder through the dialog.
class TOFDCreateButton : public vcl::TButton {
public:
    explicit TOFDCreateButton(TOpenFolderDialog& dialog);
    void Click() override;

private:
    TOpenFolderDialog& dialog_;
};

// After every key release (after the edit's own handling) the dialog follows
// the typed path.
class TOFDPathEdit : public vcl::TEdit {
public:
    explicit TOFDPathEdit(TOpenFolderDialog& dialog);

protected:
    void KeyUp(WORD& key, vcl::TShiftState shift) override;

private:
    TOpenFolderDialog& dialog_;
};

// Texts from the system's libraries; the English fallback where a library
// or its string is missing (as under Wine).
class TOFDResourceStrings {
public:
    // comdlg32.dll 703: the create-folder button and the name query's title.
    static std::string NewFolderCaption();
    // shell32.dll 8977: the name query's prompt.
    static std::string NewFolderPrompt();
    // shell32.dll 9248, formatted with an empty argument: the browse
    // window's title line.
    static std::string BrowseTitle();
};

// Called before a folder is created; set Allow to false to refuse.
using TCreateFolderEvent = rtl::Event<rtl::TObject* /*Sender: the button*/, bool& /*Allow*/>;

class TOpenFolderDialog : public rtl::TComponent {
public:
    explicit TOpenFolderDialog(rtl::TComponent* owner = nullptr);
    ~TOpenFolderDialog() override;

    // Before Execute: the folder to select first. After Execute returned
    // true: the chosen folder.
    std::string Directory;
    // Add the create-folder button.
    bool ShowCreateButton = true;
    // Add the path edit; OK then returns the typed or selected path and
    // creates it when missing.
    bool ShowPathEdit = true;
    TCreateFolderEvent OnCreateFolder;

    // Shows the browse window modally (owned by the active window): true when
    // the user chose a folder (now in Directory), false on Cancel (Directory
    // unchanged). A created folder closes the window and opens it again on
    // that folder. Raises a folder that cannot be created, and anything else
    // that went wrong while the window was open, after it has closed.
    bool Execute();

    // --- the open browse window (empty or null when none is open) ---------
    // The folder selected or typed.
    const std::string& CurrentPath() const noexcept { return currentPath_; }
    HWND BrowseWindow() const noexcept { return browseWindow_; }
    TOFDCreateButton* CreateButton() const noexcept { return createButton_.get(); }
    TOFDPathEdit* PathEdit() const noexcept { return pathEdit_.get(); }

    // --- what the added controls call ---------------------------------------
    // The create-folder button was clicked: the typed path when it names no
    // folder yet, else a name asked for below the current folder, is created,
    // and the window reopens on it.
    void CreateFolder(rtl::TObject* sender);
    // A key was released in the path edit: the tree follows the text, and the
    // text becomes the current path (also when it names no folder yet).
    void PathTyped();

private:
    struct TChild {
        HWND Handle = nullptr;
        RECT Rect{};  // in the browse window's client coordinates
    };

    static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM value, LPARAM data);
    static LRESULT CALLBACK BrowseWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR data);

    bool ExecuteOnce(bool& reopen);
    void Initialize();
    void FindChildren();
    void AddCreateButton();
    void AddPathEdit();
    void ShrinkTree(int by);
    void SelectFolder(std::string_view path);
    void TrySelection();
    void SelectionChanged(LPCITEMIDLIST item);
    // Runs `body` inside the shell's modal loop: an exception is kept (the
    // first one) and the browse window closed, so Execute raises it.
    template <typename Body>
    void RunKept(Body&& body) noexcept;
    // OK pressed: false (and the user told why) when the window must stay open.
    bool AcceptOk();
    void Tell(std::string_view message);

    std::string currentPath_;
    bool reopen_ = false;
    bool settingSelection_ = false;
    bool typing_ = false;
    // The folder the tree is still to select, and how often that was tried.
    std::string pendingSelection_;
    int selectionTries_ = 0;
    HWND browseWindow_ = nullptr;
    std::unique_ptr<TOFDCreateButton> createButton_;
    std::unique_ptr<TOFDPathEdit> pathEdit_;
    TChild tree_, ok_, cancel_;
    std::exception_ptr keptError_;
};

// Path itself when it names an existing folder; otherwise the nearest
// existing folder above it (cutting at the last backslash each time); "" when
// Path is blank or no backslash is left.
std::string NearestExistingFolder(std::string_view Path);

// String `Id` of library `LibraryName` (at most 4095 characters); "" when the
// library cannot be loaded or holds no such string.
std::string LoadSystemString(std::string_view LibraryName, unsigned Id);

}  // namespace wizard
