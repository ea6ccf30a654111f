#include <wizard/routines_FileSystem.h>

#include <wizard/FolderPaths.h>

#include <kit/TranslateText.h>
#include <kit/routines_Strings.h>

#include <vcl/InputQuery.h>
#include <vcl/MessageDialog.h>

#include <rtl/CallbackGuard.h>
#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/ScopeExit.h>
#include <rtl/Unicode.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cwctype>
#include <utility>
#include <vector>

namespace wizard {

namespace {

constexpr UINT_PTR kSubclassId = 0x4F4644;  // "OFD"
constexpr UINT_PTR kSelectionTimer = 0x4F4644;
// The shell fills its tree as it reads the drives; on a busy machine or with
// slow drives that takes seconds. The selection is tried for up to ten
// seconds; a selection the user makes meanwhile ends the tries.
constexpr int kSelectionTries = 100;
constexpr UINT kSelectionRetryMs = 100;

// True when both name the same folder: in any case, with or without a
// trailing backslash.
bool SameFolder(std::string_view a, std::string_view b)
{
    while (a.size() > 3 && a.back() == '\\')
        a.remove_suffix(1);
    while (b.size() > 3 && b.back() == '\\')
        b.remove_suffix(1);
    return a.size() == b.size() &&
           CompareStringOrdinal(rtl::Utf8ToWide(a).c_str(), -1, rtl::Utf8ToWide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The item the shell returns, freed whatever happens next.
struct TItemFree {
    void operator()(ITEMIDLIST* item) const noexcept { CoTaskMemFree(item); }
};
using TItem = std::unique_ptr<ITEMIDLIST, TItemFree>;

// The file-system path of an item; "" for a place that is not a folder on disk.
std::string ItemPath(LPCITEMIDLIST item)
{
    wchar_t path[MAX_PATH + 1] = {};
    if (!item || !SHGetPathFromIDListW(item, path))
        return {};
    return rtl::WideToUtf8(path);
}

// True when the first `length` characters of `className` equal `prefix`, in any case.
bool ClassStartsWith(HWND window, std::wstring_view prefix)
{
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    if (length < static_cast<int>(prefix.size()))
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towupper(name[i]) != std::towupper(prefix[i]))
            return false;
    return true;
}

// The rectangle of `child` in `parent`'s client coordinates: where the child
// sits when it is moved, and where controls of ours go beside it.
RECT ChildRect(HWND parent, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    return rtl::GuardCallback(nullptr, FALSE, [&] {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
    });
}

// A folder that cannot be created: the directory routine's error.
void ForceFolder(const std::string& path)
{
    if (!rtl::ForceDirectories(path))
        throw rtl::Exception(kit::FormatTranslated("Unable to create directory %s", {path}));
}

}  // namespace

// ----------------------------------------------------------- added controls

TOFDCreateButton::TOFDCreateButton(TOpenFolderDialog& dialog) : vcl::TButton(nullptr), dialog_(dialog) {}

void TOFDCreateButton::Click()
{
    vcl::TButton::Click();
    dialog_.CreateFolder(this);
}

TOFDPathEdit::TOFDPathEdit(TOpenFolderDialog& dialog) : vcl::TEdit(nullptr), dialog_(dialog) {}

void TOFDPathEdit::KeyUp(WORD& key, vcl::TShiftState shift)
{
    vcl::TEdit::KeyUp(key, shift);
    dialog_.PathTyped();
}

// ----------------------------------------------------------- the dialog

TOpenFolderDialog::TOpenFolderDialog(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TOpenFolderDialog::~TOpenFolderDialog() = default;

bool TOpenFolderDialog::Execute()
{
    for (;;) {
        bool reopen = false;
        const bool chosen = ExecuteOnce(reopen);
        if (!reopen)
            return chosen;
        // A folder was created: open the window again on it.
        Directory = currentPath_;
    }
}

bool TOpenFolderDialog::ExecuteOnce(bool& reopen)
{
    reopen_ = false;
    keptError_ = nullptr;
    // The controls of the last window died with it; their objects go now.
    createButton_.reset();
    pathEdit_.reset();
    tree_ = ok_ = cancel_ = TChild{};
    currentPath_.clear();

    std::vector<wchar_t> displayName(MAX_PATH + 1);
    const std::wstring title = rtl::Utf8ToWide(TOFDResourceStrings::BrowseTitle());
    BROWSEINFOW info{};
    info.hwndOwner = GetActiveWindow();
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName.data();
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    const TItem item(SHBrowseForFolderW(&info));
    browseWindow_ = nullptr;

    if (keptError_)
        std::rethrow_exception(std::exchange(keptError_, nullptr));
    if (!item)
        return false;
    if (ShowPathEdit) {
        ForceFolder(currentPath_);
        Directory = currentPath_;
    } else {
        Directory = ItemPath(item.get());
    }
    reopen = reopen_;
    return true;
}

int CALLBACK TOpenFolderDialog::BrowseCallback(HWND window, UINT message, LPARAM value, LPARAM data)
{
    auto* self = reinterpret_cast<TOpenFolderDialog*>(data);
    return rtl::GuardCallback(self, 0, [&] {
        self->browseWindow_ = window;
        self->RunKept([&] {
            if (message == BFFM_INITIALIZED)
                self->Initialize();
            else if (message == BFFM_SELCHANGED)
                self->SelectionChanged(reinterpret_cast<LPCITEMIDLIST>(value));
        });
        return 0;
    });
}

LRESULT CALLBACK TOpenFolderDialog::BrowseWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                     UINT_PTR id, DWORD_PTR data)
{
    auto* self = reinterpret_cast<TOpenFolderDialog*>(data);
    return rtl::GuardCallback(self, LRESULT{0}, [&]() -> LRESULT {
        if (message == WM_COMMAND) {
            const HWND from = reinterpret_cast<HWND>(lParam);
            // Our button sits in the shell's window, so its click comes here.
            if (self->createButton_ && from && from == self->createButton_->WindowHandle()) {
                if (HIWORD(wParam) == BN_CLICKED)
                    self->RunKept([&] { self->createButton_->Click(); });
                return 0;
            }
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
                bool accepted = true;
                self->RunKept([&] { accepted = self->AcceptOk(); });
                if (!accepted)
                    return 0;
            }
        } else if (message == WM_TIMER && wParam == kSelectionTimer) {
            KillTimer(window, kSelectionTimer);
            if (!self->pendingSelection_.empty())
                self->RunKept([&] { self->TrySelection(); });
            return 0;
        } else if (message == WM_NCDESTROY) {
            RemoveWindowSubclass(window, BrowseWindowProc, id);
        }
        return DefSubclassProc(window, message, wParam, lParam);
    });
}

template <typename Body>
void TOpenFolderDialog::RunKept(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        if (!keptError_)
            keptError_ = std::current_exception();
        // Close the window as Cancel would: Execute raises the error then.
        if (browseWindow_)
            PostMessageW(browseWindow_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

void TOpenFolderDialog::Tell(std::string_view message) { vcl::MessageDlg(message, vcl::mtWarning, vcl::mbOK); }

bool TOpenFolderDialog::AcceptOk()
{
    if (keptError_)
        return false;  // the window is closing on an error
    if (!ShowPathEdit || !pathEdit_)
        return true;
    if (IsAbsoluteFolderPath(currentPath_))
        return true;
    Tell(kit::FormatTranslated("\"%s\" is not the full path of a folder. Type a path that begins with a drive "
                               "(such as C:\\) or a network share (such as \\\\server\\share).",
                               {currentPath_}));
    return false;
}

void TOpenFolderDialog::Initialize()
{
    FindChildren();
    if (ShowCreateButton)
        AddCreateButton();
    if (ShowPathEdit)
        AddPathEdit();
    // Our own handling of OK and of the create button's click.
    SetWindowSubclass(browseWindow_, BrowseWindowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    if (tree_.Handle)
        SetWindowLongW(tree_.Handle, GWL_STYLE, GetWindowLongW(tree_.Handle, GWL_STYLE) | TVS_SHOWSELALWAYS);
    SelectFolder(Directory);
}

void TOpenFolderDialog::FindChildren()
{
    std::vector<HWND> children;
    EnumChildWindows(browseWindow_, CollectChild, reinterpret_cast<LPARAM>(&children));
    int buttons = 0;
    for (HWND child : children) {
        if (ClassStartsWith(child, L"SYSTREE")) {
            tree_ = {child, ChildRect(browseWindow_, child)};
        } else if (ClassStartsWith(child, L"BUTTON")) {
            // The first button is OK, the second Cancel; later ones do not count.
            if (buttons == 0)
                ok_ = {child, ChildRect(browseWindow_, child)};
            else if (buttons == 1)
                cancel_ = {child, ChildRect(browseWindow_, child)};
            ++buttons;
        }
    }
}

void TOpenFolderDialog::AddCreateButton()
{
    RECT r{20, 230, 140, 253};
    if (ok_.Handle && cancel_.Handle) {
        // Left of OK by the OK-to-Cancel distance, one row above them.
        r = ok_.Rect;
        OffsetRect(&r, -(cancel_.Rect.left - ok_.Rect.left), -22);
    }
    createButton_ = std::make_unique<TOFDCreateButton>(*this);
    const int left = tree_.Handle ? tree_.Rect.left : r.left;
    createButton_->SetBounds(left, r.top, r.right - left, r.bottom - r.top);
    createButton_->SetCaption(TOFDResourceStrings::NewFolderCaption());
    createButton_->SetParentWindow(browseWindow_);
}

void TOpenFolderDialog::ShrinkTree(int by)
{
    if (!tree_.Handle)
        return;
    tree_.Rect.bottom -= by;
    MoveWindow(tree_.Handle, tree_.Rect.left, tree_.Rect.top, tree_.Rect.right - tree_.Rect.left,
               tree_.Rect.bottom - tree_.Rect.top, FALSE);
}

void TOpenFolderDialog::AddPathEdit()
{
    ShrinkTree(60);
    RECT r{20, 230, 140, 253};
    if (ok_.Handle && tree_.Handle)
        r = RECT{tree_.Rect.left, tree_.Rect.bottom + 15, tree_.Rect.right, tree_.Rect.bottom + 28};
    pathEdit_ = std::make_unique<TOFDPathEdit>(*this);
    pathEdit_->SetBounds(r.left, r.top, r.right - r.left, pathEdit_->Height());
    pathEdit_->SetParentWindow(browseWindow_);
}

void TOpenFolderDialog::SelectFolder(std::string_view path)
{
    if (!browseWindow_)
        return;
    pendingSelection_.clear();
    if (path.empty())
        return;
    const std::string folder = NearestExistingFolder(path);
    if (folder.empty())
        return;
    pendingSelection_ = SelectionPath(folder);
    selectionTries_ = 0;
    TrySelection();
}

void TOpenFolderDialog::TrySelection()
{
    settingSelection_ = true;
    const rtl::ScopeExit reset([this]() noexcept { settingSelection_ = false; });
    const std::wstring selection = rtl::Utf8ToWide(pendingSelection_);
    SendMessageW(browseWindow_, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(selection.c_str()));
    if (SameFolder(currentPath_, pendingSelection_)) {
        pendingSelection_.clear();
        return;
    }
    // The shell may still be filling its tree: try again shortly, a few times.
    if (++selectionTries_ <= kSelectionTries)
        SetTimer(browseWindow_, kSelectionTimer, kSelectionRetryMs, nullptr);
    else
        pendingSelection_.clear();
}

void TOpenFolderDialog::SelectionChanged(LPCITEMIDLIST item)
{
    currentPath_ = ItemPath(item);
    // The user moved the selection: no earlier selection is tried again.
    if (!settingSelection_)
        pendingSelection_.clear();
    if (pathEdit_ && !typing_)
        pathEdit_->SetText(currentPath_);
    // The button only where a folder can be made: where OK is enabled.
    if (ok_.Handle && createButton_)
        createButton_->SetVisible(IsWindowEnabled(ok_.Handle) != FALSE);
}

void TOpenFolderDialog::PathTyped()
{
    if (settingSelection_ || !browseWindow_)
        return;
    pendingSelection_.clear();
    RunKept([&] {
        typing_ = true;
        const rtl::ScopeExit reset([this]() noexcept { typing_ = false; });
        const std::string text = pathEdit_ ? pathEdit_->Text() : std::string();
        const std::wstring wide = rtl::Utf8ToWide(text);
        SendMessageW(browseWindow_, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
        currentPath_ = text;
    });
}

void TOpenFolderDialog::CreateFolder(rtl::TObject* sender)
{
    bool allow = true;
    OnCreateFolder(sender, allow);
    if (!allow)
        return;

    std::string folder;
    if (pathEdit_ && !rtl::DirectoryExists(pathEdit_->Text())) {
        // The typed path that names no folder yet is the new folder.
        folder = pathEdit_->Text();
    } else {
        std::string name;
        if (!vcl::InputQuery(TOFDResourceStrings::NewFolderCaption(), TOFDResourceStrings::NewFolderPrompt(), name))
            return;
        if (!IsPlainFolderName(name)) {
            Tell(kit::FormatTranslated("\"%s\" cannot be the name of a new folder. A name must not be empty nor "
                                       "contain \\ / : * ? \" < > | or \"..\".",
                                       {name}));
            return;
        }
        folder = kit::AppendBackslash(currentPath_) + name;
    }
    if (!IsAbsoluteFolderPath(folder)) {
        Tell(kit::FormatTranslated("\"%s\" is not the full path of a folder. Type a path that begins with a drive "
                                   "(such as C:\\) or a network share (such as \\\\server\\share).",
                                   {folder}));
        return;
    }
    ForceFolder(folder);
    currentPath_ = folder;
    reopen_ = true;
    // Close as OK does; Execute opens the window again on the new folder.
    if (ok_.Handle)
        SendMessageW(ok_.Handle, BM_CLICK, 0, 0);
}

}  // namespace wizard
