// SubForm.h - the options dialog: the sixteen transitions and the author
// information.
//   TSubForm          shown without being modal while the main window is
//                     disabled; leaves through Apply or Cancel (a close
//                     request such as Alt+F4 counts as Cancel)
//   TOptionsSnapshot  the dialog's values: the check states and the texts
//
// The dialog keeps its values in its controls; GatherOptions reads them and
// ApplyOptions (ApplyTransitions, ApplyAuthorInfo) sets them. It tells its
// owner what happens through events (OnAuthorTextChange, OnApply, OnCancel)
// and writes no other form's state.
#pragma once

#include <project/ProjectRecord.h>

#include <vcl/ComCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <rtl/Event.h>

#include <array>
#include <string>
#include <string_view>

namespace maker {

struct TOptionsSnapshot {
    // In the order of the project and media files (project::ProjectData::transitions).
    std::array<bool, project::kTransitionFlagCount> Transitions{};
    std::string Url, CompanyName, Copyright;
};

// The longest author text the snapshot and the files keep.
inline constexpr std::size_t kAuthorTextLimit = 250;

// The first `limit` characters (code points) of a UTF-8 text.
std::string CutToCharacters(std::string_view text, std::size_t limit);

class TSubForm : public vcl::TForm {
public:
    explicit TSubForm(rtl::TComponent* owner);

    vcl::TPageControl* SubPageControl = nullptr;
    vcl::TTabSheet* TransitionTab = nullptr;
    vcl::TGroupBox* TransitionGroup = nullptr;
    vcl::TStaticText* StaticText2 = nullptr;
    vcl::TCheckBox* SlideLeft = nullptr;
    vcl::TCheckBox* SlideRight = nullptr;
    vcl::TCheckBox* SlideUp = nullptr;
    vcl::TCheckBox* SlideDown = nullptr;
    vcl::TCheckBox* ZoomIn = nullptr;
    vcl::TCheckBox* ZoomOut = nullptr;
    vcl::TCheckBox* BlindHorizental = nullptr;
    vcl::TCheckBox* BlindVertical = nullptr;
    vcl::TCheckBox* WipeLeft = nullptr;
    vcl::TCheckBox* WipeRight = nullptr;
    vcl::TCheckBox* WipeUp = nullptr;
    vcl::TCheckBox* WipeDown = nullptr;
    vcl::TCheckBox* LinesHorizental = nullptr;
    vcl::TCheckBox* LinesVertical = nullptr;
    vcl::TCheckBox* DissolveLarge = nullptr;
    vcl::TCheckBox* DissolveSmall = nullptr;
    vcl::TTabSheet* AuthorInfoTab = nullptr;
    vcl::TGroupBox* GroupBox3 = nullptr;
    vcl::TStaticText* StaticText7 = nullptr;
    vcl::TStaticText* StaticText8 = nullptr;
    vcl::TEdit* EDUrl = nullptr;
    vcl::TStaticText* StaticText9 = nullptr;
    vcl::TEdit* EDCompanyName = nullptr;
    vcl::TGroupBox* GroupBox4 = nullptr;
    vcl::TStaticText* StaticText10 = nullptr;
    vcl::TEdit* EDCopyright = nullptr;
    vcl::TButton* OKButton = nullptr;
    vcl::TButton* CancelButton = nullptr;

    // The sixteen check boxes in the order of the project and media files.
    std::array<vcl::TCheckBox*, project::kTransitionFlagCount> TransitionsInFileOrder() const;

    // The values the controls hold.
    TOptionsSnapshot GatherOptions() const;
    // Sets the controls (the author edits raise their change events).
    void ApplyOptions(const TOptionsSnapshot& options);
    void ApplyTransitions(const std::array<bool, project::kTransitionFlagCount>& transitions);
    void ApplyAuthorInfo(std::string_view url, std::string_view companyName, std::string_view copyright);

    // Opens on `sheet`: caption from the sheet, snapshot taken, shown.
    void ShowOn(vcl::TTabSheet* sheet);

    // The values when the dialog opened, each text cut to 250 characters;
    // Cancel puts them back.
    void TakeSnapshot();
    void RestoreSnapshot();
    const TOptionsSnapshot& Snapshot() const noexcept { return snapshot_; }

    void SubPageControlChange(rtl::TObject* sender);
    void EDUrlChange(rtl::TObject* sender);
    void OKButtonClick(rtl::TObject* sender);
    void CancelButtonClick(rtl::TObject* sender);

    // --- events -------------------------------------------------------------------
    // One of the three author texts changed (by the user or from code).
    rtl::TNotifyEvent OnAuthorTextChange;
    // Apply: the values the dialog keeps; raised before it hides.
    rtl::Event<const TOptionsSnapshot&> OnApply;
    // Cancel or a close request; raised before the snapshot is put back and the dialog hides.
    rtl::TNotifyEvent OnCancel;

protected:
    void CreateComponents() override;

private:
    void CaptionFromActiveSheet();

    TOptionsSnapshot snapshot_;
};

}  // namespace maker
