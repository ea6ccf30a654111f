// The dialog framework: install objects that turn the install driver's
// notifications into windows. Windows build.
//
//   TManagerType            which part of a run a dialog manager shows
//   TCustomBaseInstallDlg   a dialog component: the settings of one window
//                           and its form class (kind 9000, never processed)
//   TBaseInstallDlg         the base of the page dialogs
//   TDialogManager          runs the wizard of its kind, opens the copy-progress
//                           windows and the next-disk form
//   CurrentDialogManager    the manager whose wizard or next-disk form is being
//                           built or shown; nullptr at all other times
//   FindDialogManager       the first manager of a kind in the current install
//   CalcDialogBounds, PlaceDialogForm   the placement of a dialog's window
//
// A dialog either shows its form by itself when its own notification comes
// (its DialogManager is empty), or gives a page to the wizard its manager
// runs. Every cancel ends as kit::EAIUserAbort, which the install driver
// turns into the bad-install ending. Everything runs on the GUI thread,
// inside the driver's notification broadcast.
#pragma once

#include <vcl/Forms.h>
#include <vcl/Picture.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/LanguageTable.h"
#include "kit/cmp_TInstallContainer.h"
#include "kit/NotificationParameters.h"
#include "wizard/DialogPlacement.h"
#include "wizard/FormRegistry.h"

namespace wizard {

class TDialogManager;

enum TManagerType : std::uint8_t {
    dmBeforeInstall = 0,     // runs its wizard on nmBeforeInstall
    dmAfterGoodInstall = 1,  // on nmAfterGoodInstall
    dmAfterBadInstall = 2,   // on nmAfterBadInstall
    dmDuringCopyFiles = 3,   // shows the copy progress of each pass
    dmChangeDisk = 4,        // shows the next-disk form
    dmReboot = 5,            // runs its wizard on nmReboot
};

using TDialogFormClass = TFormClass<vcl::TForm>;

extern TDialogManager* CurrentDialogManager;

// The first TDialogManager of InstallContainerList (creation order) with this
// ManagerType whose Container is the current install; nullptr when none.
TDialogManager* FindDialogManager(TManagerType ManagerType);

// The current install's answer to a cancel: true (stop) without an install.
bool UserAgreesToAbort();

// ---------------------------------------------------------------------------
class TCustomBaseInstallDlg : public kit::TInstallObject {
public:
    explicit TCustomBaseInstallDlg(rtl::TComponent* Owner);
    ~TCustomBaseInstallDlg() override;

    // --- settings ---------------------------------------------------------------
    bool AutoSetFont = true;                            // give the live form the language font
    bool AutoTranslate = true;                          // translate the live form's texts
    kit::TTrvlLanguage FormLanguage = kit::trlEnglish;  // the language the form's texts are in
    int Height = 0;                                     // window size for the placement rule (copy-progress windows)
    int Width = 0;
    bool OverrideMainTranslator = false;
    TTarvelDialogPosition Position = tdpCenter;
    int RelativeLeftOffset = 0;
    int RelativeTopOffset = 0;
    kit::TTrvlLanguage TranslateIntoLanguage = kit::trlUser;
    rtl::TNotifyEvent OnAfterExecute;
    rtl::TNotifyEvent OnBeforeExecute;

    // The sort key of the dialog's page in its wizard. It hides the install
    // object's Order(), the place among the container's children, which a
    // dialog keeps as well (reach it through kit::TInstallContainer).
    int Order = 0;

    // The live form, while it exists; nullptr otherwise.
    vcl::TForm* Form() const noexcept { return form_; }
    // Refers to Value while it lives (it is forgotten when it goes).
    void SetForm(vcl::TForm* Value);

    // The manager whose wizard shows this dialog's page; nullptr: stand-alone.
    TDialogManager* DialogManager() const noexcept { return dialogManager_; }

    // The picture for the left panel of the dialog's page.
    const vcl::TPicture& ThemeBitmap() const noexcept { return themeBitmap_; }

    // --- operations ------------------------------------------------------------------
    virtual void SetDialogManager(TDialogManager* Value);
    virtual void SetThemeBitmap(const vcl::TPicture& Value);
    // Font and translation of the live form, as the settings say.
    virtual void Translate();
    // Gives the live form the dialog's settings, then translates it. Raises
    // "Cannot AssignDialogProperties for %s because the Dialog is Nil"
    // without a live form.
    virtual void AssignDialogProperties();
    // The stand-alone run: OnBeforeExecute, ShowModalForm, OnAfterExecute. An
    // EAbort ends it quietly with false; other errors pass on.
    virtual bool RunDialog();
    // Shows the form of FormClass modally; anything but mrOk raises
    // kit::EAIUserAbort. True at once when CanShow is false.
    virtual bool ShowModalForm();
    virtual TDialogFormClass FormClass() const = 0;
    // False: the dialog is left out of wizards and never shown stand-alone.
    virtual bool CanShow() const { return true; }

    // Picture receives the dialog's ThemeBitmap, or the install's theme when
    // the dialog has none; nothing when Picture is nullptr.
    void ApplyThemeBitmap(vcl::TPicture* Picture) const;

    // --- install object ------------------------------------------------------------------
    void ObjectRemoved(kit::TInstallContainer* Obj) override;
    int RegisteredType() const override { return kit::DialogKind; }
    void Retranslate() override { Translate(); }
    void Notification(rtl::TComponent* Component, rtl::TOperation Operation) override;

protected:
    // Sets the manager without telling it (a constructor's preset).
    void PresetDialogManager(TDialogManager* Value) noexcept;

private:
    vcl::TForm* form_ = nullptr;
    TDialogManager* dialogManager_ = nullptr;
    vcl::TPicture themeBitmap_;
};

// The parent of the page dialogs; it adds no behaviour.
class TBaseInstallDlg : public TCustomBaseInstallDlg {
public:
    using TCustomBaseInstallDlg::TCustomBaseInstallDlg;
};

// Left, Top, Width and Height of the dialog's window on a screen of this size.
TDialogBounds CalcDialogBounds(const TCustomBaseInstallDlg& Dialog, int ScreenHeight, int ScreenWidth);
// Gives the dialog's live form the bounds of CalcDialogBounds on the screen.
void PlaceDialogForm(TCustomBaseInstallDlg& Dialog);

// The screen's caption-bar height and size, as the placement rule takes them.
TPlacementInput ScreenPlacement(int Width, int Height, int LeftOffset, int TopOffset);

// ---------------------------------------------------------------------------
class TDialogManager : public kit::TInstallObject {
public:
    explicit TDialogManager(rtl::TComponent* Owner);
    ~TDialogManager() override;

    int Height = 395;  // the wizard's outer size
    int Width = 478;
    TManagerType ManagerType = dmBeforeInstall;
    TTarvelDialogPosition Position = tdpCenter;
    int RelativeLeftOffset = 0;
    int RelativeTopOffset = 0;

    // Runs the wizard: builds the pages of this manager and shows them
    // modally. Raises kit::EAIUserAbort when the wizard was cancelled; an
    // error inside the wizard passes on once its window is gone.
    virtual void RunWizard();
    // Shows the first registered next-disk form for the parameter list
    // [install file, kit::TDiskParameter].
    virtual void ShowChangeDisk(rtl::TObject* ParameterObject);
    // Bookkeeping of the dialogs that name this manager.
    virtual void AddDialog(TCustomBaseInstallDlg* Dialog);
    virtual void RemoveDialog(TCustomBaseInstallDlg* Dialog);

    // The copy-progress windows of the pass in progress.
    void OpenCopyForms();
    void UpdateCopyForms(kit::TFileStatusParameter* FileStatus, kit::TDownloadStatusParameter* DownloadStatus);
    // Frees the open copy-progress windows; the next status opens new ones.
    void CloseCopyForms();
    int CopyFormCount() const noexcept { return static_cast<int>(copyForms_.size()); }

    // --- install object ------------------------------------------------------------------
    void ObjectRemoved(kit::TInstallContainer* Obj) override;
    void Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param) override;
    int RegisteredType() const override { return kit::DialogKind; }
    void Notification(rtl::TComponent* Component, rtl::TOperation Operation) override;

private:
    std::vector<TBaseDuringCopyForm*> copyForms_;  // not owned: the application owns them
    std::vector<TCustomBaseInstallDlg*> dialogs_;  // not owned
    bool passHasNoCopyForm_ = false;               // this pass found no form of this manager
};

// Scope in which Manager is CurrentDialogManager; empties it on every way out.
class TCurrentManagerScope {
public:
    explicit TCurrentManagerScope(TDialogManager* Manager) noexcept { CurrentDialogManager = Manager; }
    ~TCurrentManagerScope() { CurrentDialogManager = nullptr; }
    TCurrentManagerScope(const TCurrentManagerScope&) = delete;
    TCurrentManagerScope& operator=(const TCurrentManagerScope&) = delete;
};

}  // namespace wizard
