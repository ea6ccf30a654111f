// The page after a bad install.
#include "wizard/ordlg_BadInstallForm.h"

#include <algorithm>
#include <memory>

#include "kit/InstallDriver.h"
#include "kit/TranslateText.h"
#include "wizard/DialogUnits.h"

namespace wizard {

// The page is tied to the after-bad-install dialog manager.
TBadInstallForm::TBadInstallForm(rtl::TComponent* Owner) : TEndingPageForm(Owner, dmAfterBadInstall) {}

void TBadInstallForm::CreateComponents()
{
    TEndingPageForm::CreateComponents();
    CreatePageLayout({"Setup incomplete", 470, true, false});
    TopLabel =
        AddText("TopLabel",
                "This software has not been properly installed and will not work correctly if you try to use it.", 60);
    // The spacer, label and list all start hidden; ShowWhatTheUndoLeft shows them only when the
    // undo left something behind.
    LeftSpacer = AddSpacer("LeftSpacer", 10);
    LeftSpacer->SetVisible(false);
    LeftLabel = AddText("LeftLabel", "", 0);
    LeftLabel->SetVisible(false);
    // The memo stacks under LeftLabel because both align to the top of Panel4 in creation order;
    // it is read-only and unwrapped, with both scroll bars, so a long path stays on one line.
    LeftList = new vcl::TMemo(this);
    LeftList->SetName("LeftList");
    LeftList->SetParent(Panel4);
    LeftList->SetAlign(vcl::alTop);
    LeftList->SetHeight(96);
    LeftList->SetReadOnly(true);
    LeftList->SetWordWrap(false);
    LeftList->SetScrollBars(vcl::ssBoth);
    LeftList->SetVisible(false);
}

void TBadInstallForm::PrepareForm()
{
    TEndingPageForm::PrepareForm();
    // The leftover list is rebuilt each time the page is prepared, after the base preparation.
    ShowWhatTheUndoLeft();
}

void TBadInstallForm::ShowWhatTheUndoLeft()
{
    // Without a current install the list is empty, and the three leftover controls stay hidden.
    const std::vector<kit::TUndoLeftover> left =
        kit::CurrentInstall ? kit::CurrentInstall->UndoLeftovers() : std::vector<kit::TUndoLeftover>{};
    rtl::TStringList paths;
    for (const kit::TUndoLeftover& file : left)
        paths.Add(file.Path);
    // all_of is true on an empty list, but then the label is hidden anyway. With two leftovers
    // where one has AtNextStart false, LeftText is chosen.
    const bool allAtNextStart =
        std::ranges::all_of(left, [](const kit::TUndoLeftover& File) { return File.AtNextStart; });
    LeftLabel->SetCaption(kit::TranslateText(allAtNextStart ? LeftAtNextStartText : LeftText));
    LeftList->SetLines(paths);
    LeftSpacer->SetVisible(!left.empty());
    LeftLabel->SetVisible(!left.empty());
    LeftList->SetVisible(!left.empty());
}

namespace ordlg_BadInstallForm {

void Initialize(TDialogUnits& Units)
{
    // The registration object is kept alive by Units as this unit's default.
    Units.KeepDefault("ordlg_BadInstallForm", std::make_unique<TBIFRegistration>(RegisterInstallForm(
                                                  FormClassOf<TBaseInstallForm, TBadInstallForm>(), nullptr)));
}

}  // namespace ordlg_BadInstallForm

}  // namespace wizard
