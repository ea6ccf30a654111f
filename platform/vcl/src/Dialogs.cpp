/*
 * Shows file and colour dialogs either through a replaceable handler or through the system common
 * dialogs. TOpenDialog::Execute and TColorDialog::Execute copy their properties into a request,
 * pass it to the installed handler, or to RunSystemFileDialog / RunSystemColorDialog when none is
 * set, and write results back only on success. The handlers are process-wide statics; each setter
 * returns the previous one so a caller can put it back. On the system path, the '|' filter becomes
 * the null-separated list the dialog expects, and a multi-selection buffer is split into full
 * paths.
 */
#include "vcl/Dialogs.h"

#include "Utf16Text.h"

#include <commdlg.h>

#include <utility>

namespace vcl {

namespace {

// The handlers in force; empty means the system dialogs.
TFileDialogHandler& FileDialogHandler()
{
    // A function-local static, so it is built on first use and shared by every dialog in the
    // process.
    static TFileDialogHandler handler;
    return handler;
}

TColorDialogHandler& ColorDialogHandler()
{
    static TColorDialogHandler handler;
    return handler;
}

// Room for the names of a large multiple selection (the system dialog fails
// with FNERR_BUFFERTOOSMALL rather than cutting a name).
constexpr size_t kFileBufferChars = 64 * 1024;

// OFN_EXPLORER is always set; that is what makes a multiple selection come back as null-separated
// names, which SplitSystemFileList expects. Multiple selection is only ever asked of Open dialogs.
DWORD SystemFlags(TOpenOptions options, TFileDialogKind kind)
{
    DWORD flags = OFN_EXPLORER | OFN_ENABLESIZING;
    if (options & ofReadOnly)
        flags |= OFN_READONLY;
    if (options & ofOverwritePrompt)
        flags |= OFN_OVERWRITEPROMPT;
    if (options & ofHideReadOnly)
        flags |= OFN_HIDEREADONLY;
    if (options & ofNoChangeDir)
        flags |= OFN_NOCHANGEDIR;
    if ((options & ofAllowMultiSelect) && kind == TFileDialogKind::Open)
        flags |= OFN_ALLOWMULTISELECT;
    if (options & ofPathMustExist)
        flags |= OFN_PATHMUSTEXIST;
    if (options & ofFileMustExist)
        flags |= OFN_FILEMUSTEXIST;
    if (options & ofCreatePrompt)
        flags |= OFN_CREATEPROMPT;
    if (options & ofNoValidate)
        flags |= OFN_NOVALIDATE;
    return flags;
}

}  // namespace

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler)
{
    // The old handler is returned, so a test can install one and restore it afterwards. Passing an
    // empty handler brings back the system dialogs.
    return std::exchange(FileDialogHandler(), std::move(handler));
}

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler handler)
{
    return std::exchange(ColorDialogHandler(), std::move(handler));
}

// For example, "Text|*.txt|All|*.*" gives L"Text\0*.txt\0All\0*.*\0\0". An odd last part has no
// pattern and is dropped, so "A|*.a|B" keeps only the first pair.
std::wstring MakeSystemFilter(std::string_view filter)
{
    std::wstring out;
    if (filter.empty())
        return out;
    // Split at '|'; descriptions and patterns alternate.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        // The last part runs to the end of the text, so a trailing '|' yields an empty part.
        parts.push_back(filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        out += utf16::Widen(parts[i]);
        out += L'\0';
        out += utf16::Widen(parts[i + 1]);
        out += L'\0';
    }
    // The extra null ends the list after the last pattern's own terminator.
    out += L'\0';
    return out;
}

// A lone name followed by an empty string is a single full path. Otherwise a folder comes first,
// then names: L"C:\\dir\0a.txt\0b.txt\0\0" gives "C:\\dir\\a.txt" and "C:\\dir\\b.txt".
std::vector<std::string> SplitSystemFileList(const wchar_t* buffer)
{
    std::vector<std::string> files;
    if (!buffer || !*buffer)
        return files;
    std::wstring first = buffer;
    // This points just past the first string's terminator; the null-filled buffer guarantees
    // something readable is there.
    const wchar_t* p = buffer + first.size() + 1;
    if (!*p) {
        files.push_back(rtl::WideToUtf8(first));
        return files;
    }
    // A folder, then names inside it. The folder of a drive root already
    // ends with a separator.
    std::wstring folder = first;
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    while (*p) {
        std::wstring name = p;
        files.push_back(rtl::WideToUtf8(folder + name));
        p += name.size() + 1;
    }
    return files;
}

std::optional<TFileDialogResult> RunSystemFileDialog(const TFileDialogRequest& request)
{
    std::wstring filter = MakeSystemFilter(request.Filter);
    std::wstring title = utf16::Widen(request.Title);
    std::wstring initialDir = utf16::Widen(request.InitialDir);
    std::wstring defaultExt = utf16::Widen(request.DefaultExt);
    // The buffer is pre-filled with nulls, so the preset name stays terminated and the list's
    // final double null is in place.
    std::wstring buffer(kFileBufferChars, L'\0');
    std::wstring preset = utf16::Widen(request.FileName);
    // A preset name that would leave no room for its terminator is dropped, and the dialog then
    // opens with no name.
    if (preset.size() < kFileBufferChars)
        preset.copy(buffer.data(), preset.size());

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.Owner;
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    // The system index counts from 1, so 0 or a negative value selects the first pair.
    ofn.nFilterIndex = static_cast<DWORD>(request.FilterIndex > 0 ? request.FilterIndex : 1);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.Flags = SystemFlags(request.Options, request.Kind);

    // A false result covers both a cancel and an error such as FNERR_BUFFERTOOSMALL; either one
    // gives nullopt.
    BOOL ok = request.Kind == TFileDialogKind::Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!ok)
        return std::nullopt;
    TFileDialogResult result;
    if (ofn.Flags & OFN_ALLOWMULTISELECT)
        result.Files = SplitSystemFileList(buffer.c_str());
    else
        result.Files.push_back(rtl::WideToUtf8(buffer.c_str()));
    // The pair the user ended on, which Execute stores so the next call opens on it.
    result.FilterIndex = static_cast<int>(ofn.nFilterIndex);
    if (result.Files.empty())
        return std::nullopt;
    return result;
}

std::optional<TColor> RunSystemColorDialog(const TColorDialogRequest& request)
{
    // The sixteen custom colours live as long as the program, as users expect.
    static COLORREF customColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = request.Owner;
    cc.rgbResult = ColorToRef(request.Color);
    cc.lpCustColors = customColors;
    // CC_RGBINIT makes the dialog open on the request's colour.
    cc.Flags = CC_RGBINIT | CC_ANYCOLOR;
    if (!ChooseColorW(&cc))
        return std::nullopt;
    return static_cast<TColor>(cc.rgbResult);
}

// ---------------------------------------------------------------- TOpenDialog

TOpenDialog::TOpenDialog(rtl::TComponent* owner) : rtl::TComponent(owner) {}

bool TOpenDialog::Execute(HWND owner)
{
    TFileDialogRequest request;
    request.Kind = Kind();
    // With no owner given, the active window owns the dialog, so it stays modal to it.
    request.Owner = owner ? owner : GetActiveWindow();
    request.Title = Title;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.FileName = FileName;
    request.DefaultExt = DefaultExt;
    request.Options = Options;

    const TFileDialogHandler& handler = FileDialogHandler();
    std::optional<TFileDialogResult> result = handler ? handler(request) : RunSystemFileDialog(request);
    // A handler may return either nullopt or an empty list; both count as a cancel, and the
    // properties stay as they were.
    if (!result || result->Files.empty())
        return false;
    Files = std::move(result->Files);
    // FileName becomes the first chosen path, the same as when there is a single selection.
    FileName = Files.front();
    FilterIndex = result->FilterIndex;
    return true;
}

TOpenPictureDialog::TOpenPictureDialog(rtl::TComponent* owner) : TOpenDialog(owner)
{
    // Four description and pattern pairs; the first pair combines the other three.
    Filter = "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|"
             "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";
}

TSaveDialog::TSaveDialog(rtl::TComponent* owner) : TOpenDialog(owner) {}

// --------------------------------------------------------------- TColorDialog

TColorDialog::TColorDialog(rtl::TComponent* owner) : rtl::TComponent(owner) {}

bool TColorDialog::Execute(HWND owner)
{
    TColorDialogRequest request;
    request.Owner = owner ? owner : GetActiveWindow();
    request.Color = Color;
    const TColorDialogHandler& handler = ColorDialogHandler();
    // A cancel leaves Color unchanged.
    std::optional<TColor> chosen = handler ? handler(request) : RunSystemColorDialog(request);
    if (!chosen)
        return false;
    Color = *chosen;
    return true;
}

}  // namespace vcl
