// Common dialogs: the system's file-open, file-save and colour pickers.
//   TOpenDialog          pick one or several existing files
//   TOpenPictureDialog   TOpenDialog preset for pictures
//   TSaveDialog          pick a file name to write, with a default extension
//   TColorDialog         pick a colour
//
// Every dialog goes through a seam: Execute hands the dialog's settings to a
// replaceable handler, and the production handler shows the system dialog.
// Tests install their own handler (SetFileDialogHandler, SetColorDialogHandler)
// to script the answer and to see the settings the code under test used.
#pragma once

#include <rtl/Component.h>
#include <vcl/Graphics.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Options of the file dialogs, combined with |.
enum TOpenOption : std::uint32_t {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofAllowMultiSelect = 1u << 4,
    ofPathMustExist = 1u << 5,
    ofFileMustExist = 1u << 6,
    ofCreatePrompt = 1u << 7,
    ofNoValidate = 1u << 8,
};
using TOpenOptions = std::uint32_t;

enum class TFileDialogKind { Open, Save };

// Everything a file dialog was asked to show. Texts are UTF-8.
struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    HWND Owner = nullptr;
    std::string Title;
    std::string Filter;   // "Text|*.txt|All|*.*": description and pattern pairs
    int FilterIndex = 1;  // 1-based index of the pair shown first
    std::string InitialDir;
    std::string FileName;    // preset in the name box
    std::string DefaultExt;  // without the dot; added when the user types none
    TOpenOptions Options = 0;
};

// What the user chose: full paths in the dialog's order (one unless
// multi-select) and the filter pair in use when the dialog closed.
struct TFileDialogResult {
    std::vector<std::string> Files;
    int FilterIndex = 1;
};

// A file dialog: the choice, or nothing when the user cancelled.
using TFileDialogHandler = std::function<std::optional<TFileDialogResult>(const TFileDialogRequest&)>;

// A colour dialog's settings and its answer (nothing on cancel).
struct TColorDialogRequest {
    HWND Owner = nullptr;
    TColor Color = clBlack;
};
using TColorDialogHandler = std::function<std::optional<TColor>(const TColorDialogRequest&)>;

// Replace the handler of every file (colour) dialog; an empty handler
// restores the system dialog. Returns the handler that was in place.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler handler);

// The production handlers: the system's dialogs (GetOpenFileNameW,
// GetSaveFileNameW, ChooseColorW).
std::optional<TFileDialogResult> RunSystemFileDialog(const TFileDialogRequest& request);
std::optional<TColor> RunSystemColorDialog(const TColorDialogRequest& request);

// The filter "A|a|B|b" as the system dialog takes it: "A\0a\0B\0b\0\0".
// A trailing description without pattern is dropped.
std::wstring MakeSystemFilter(std::string_view filter);

// The chosen names from a system dialog's result buffer: either one full
// path, or (multi-select) the folder followed by the file names, each ended
// by a zero and the list by a second zero. Gives full paths, in order.
std::vector<std::string> SplitSystemFileList(const wchar_t* buffer);

// Common base of the file dialogs.
class TOpenDialog : public rtl::TComponent {
public:
    explicit TOpenDialog(rtl::TComponent* owner = nullptr);

    // Shows the dialog; true when the user confirmed a choice, which is then
    // in FileName and Files. On cancel both keep their former values.
    virtual bool Execute(HWND owner = nullptr);

    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;
    TOpenOptions Options = ofHideReadOnly;
    // The chosen files (full paths, in the dialog's order); FileName is the first.
    std::vector<std::string> Files;

protected:
    virtual TFileDialogKind Kind() const { return TFileDialogKind::Open; }
};

// The open dialog preset for the picture kinds the layer reads.
class TOpenPictureDialog : public TOpenDialog {
public:
    explicit TOpenPictureDialog(rtl::TComponent* owner = nullptr);
};

// The save dialog: the user names the file to write.
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(rtl::TComponent* owner = nullptr);

protected:
    TFileDialogKind Kind() const override { return TFileDialogKind::Save; }
};

// The colour dialog: Color is the colour shown at first and the choice after.
class TColorDialog : public rtl::TComponent {
public:
    explicit TColorDialog(rtl::TComponent* owner = nullptr);

    // True when the user confirmed a colour, which is then in Color.
    bool Execute(HWND owner = nullptr);

    TColor Color = clBlack;
};

}  // namespace vcl
