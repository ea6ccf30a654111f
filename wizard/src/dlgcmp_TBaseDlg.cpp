// Dialog components, dialog managers and what a manager does with the
// install driver's notifications.
#include "wizard/dlgcmp_TBaseDlg.h"

#include <vcl/Application.h>
#include <vcl/Screen.h>

#include <algorithm>
#include <memory>

#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/TranslateText.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TTranslator.h"
#include "kit/exceptions_Tarvel.h"
#include "wizard/BaseInstallForms.h"
#include "wizard/ModalErrorTrap.h"
#include "wizard/dlgcmp_TBaseContainer.h"

namespace wizard {

// Set for the length of RunWizard and ShowChangeDisk through TCurrentManagerScope; BuildPages
// throws while it is null.
TDialogManager* CurrentDialogManager = nullptr;

// Returns the first manager in the container list with the given type whose container is the
// current install's driver object; with no current install only managers without a container
// match, and the result is null when the list is missing or nothing matches.
TDialogManager* FindDialogManager(TManagerType ManagerType)
{
    if (!kit::InstallContainerList)
        return nullptr;
    const kit::TInstallContainer* install = kit::CurrentInstall ? &kit::CurrentInstall->DriverObject() : nullptr;
    for (int i = 0; i < kit::InstallContainerList->Count(); ++i) {
        auto* manager = dynamic_cast<TDialogManager*>(kit::InstallContainerList->GetItem(i));
        if (manager && manager->ManagerType == ManagerType && manager->Container() == install)
            return manager;
    }
    return nullptr;
}

// Without a current install, abort counts as agreed without asking.
bool UserAgreesToAbort() { return kit::CurrentInstall ? kit::CurrentInstall->DoUserAbort() : true; }

// Packs screen size, form size, offsets and the caption bar height for PlaceDialog.
TPlacementInput ScreenPlacement(int Width, int Height, int LeftOffset, int TopOffset)
{
    return TPlacementInput{vcl::Screen->Width(),          vcl::Screen->Height(), Width, Height, LeftOffset, TopOffset,
                           GetSystemMetrics(SM_CYCAPTION)};
}

// The parameters take ScreenHeight before ScreenWidth, while the input starts with the width.
TDialogBounds CalcDialogBounds(const TCustomBaseInstallDlg& Dialog, int ScreenHeight, int ScreenWidth)
{
    TPlacementInput input{ScreenWidth,
                          ScreenHeight,
                          Dialog.Width,
                          Dialog.Height,
                          Dialog.RelativeLeftOffset,
                          Dialog.RelativeTopOffset,
                          GetSystemMetrics(SM_CYCAPTION)};
    return PlaceDialog(Dialog.Position, input);
}

void PlaceDialogForm(TCustomBaseInstallDlg& Dialog)
{
    if (vcl::TForm* form = Dialog.Form()) {
        // The window first: until it exists the form keeps its designed
        // client size and would take it again when the window is made.
        form->HandleNeeded();
        const TDialogBounds b = CalcDialogBounds(Dialog, vcl::Screen->Height(), vcl::Screen->Width());
        form->SetBounds(b.Left, b.Top, b.Width, b.Height);
    }
}

// ===========================================================================
// TCustomBaseInstallDlg

TCustomBaseInstallDlg::TCustomBaseInstallDlg(rtl::TComponent* Owner) : kit::TInstallObject(Owner)
{
    SetProcessable(false);
}

// Announces removal first, then leaves its manager's list and drops the free notification on its
// form; the form itself is not freed here.
TCustomBaseInstallDlg::~TCustomBaseInstallDlg()
{
    // The others hear of the dialog while it is still a dialog.
    AnnounceRemoval();
    if (dialogManager_)
        dialogManager_->RemoveDialog(this);
    SetForm(nullptr);
}

// Keeps a free notification on the current form only, so form_ is cleared if that form is freed
// elsewhere; setting the same form again does nothing.
void TCustomBaseInstallDlg::SetForm(vcl::TForm* Value)
{
    if (form_ == Value)
        return;
    if (form_)
        form_->RemoveFreeNotification(this);
    form_ = Value;
    if (form_)
        form_->FreeNotification(this);
}

void TCustomBaseInstallDlg::Notification(rtl::TComponent* Component, rtl::TOperation Operation)
{
    kit::TInstallObject::Notification(Component, Operation);
    if (Operation == rtl::TOperation::opRemove && Component == form_)
        form_ = nullptr;
}

void TCustomBaseInstallDlg::PresetDialogManager(TDialogManager* Value) noexcept { dialogManager_ = Value; }

// Joins the new manager before leaving the old one; the same value is a no-op, and null only
// leaves the old list.
void TCustomBaseInstallDlg::SetDialogManager(TDialogManager* Value)
{
    if (Value == dialogManager_)
        return;
    if (Value)
        Value->AddDialog(this);
    if (dialogManager_)
        dialogManager_->RemoveDialog(this);
    dialogManager_ = Value;
}

void TCustomBaseInstallDlg::SetThemeBitmap(const vcl::TPicture& Value) { themeBitmap_.Assign(Value); }

// Does nothing without a form; the font comes first, then the text, each through the override
// language when OverrideMainTranslator is set.
void TCustomBaseInstallDlg::Translate()
{
    if (!form_)
        return;
    if (AutoSetFont) {
        if (OverrideMainTranslator)
            kit::SetFormFontInto(TranslateIntoLanguage, form_);
        else
            kit::SetFormFont(form_);
    }
    if (AutoTranslate) {
        if (OverrideMainTranslator)
            FormLanguage = kit::TranslateFormInto(FormLanguage, TranslateIntoLanguage, form_);
        else
            FormLanguage = kit::TranslateForm(FormLanguage, form_);
    }
}

void TCustomBaseInstallDlg::AssignDialogProperties()
{
    // A form is required, so SetForm must come first.
    if (!form_)
        throw rtl::Exception(
            kit::FormatTranslated("Cannot AssignDialogProperties for %s because the Dialog is Nil", {Name()}));
    // Kit forms get the dialog's translation settings and container, page forms a link back to
    // this dialog; both casts can apply to one form.
    if (auto* kitForm = dynamic_cast<kit::TBaseTarvelForm*>(form_)) {
        kitForm->AutoSetFont = AutoSetFont;
        kitForm->AutoTranslate = AutoTranslate;
        kitForm->Container = Container();
        kitForm->OverrideMainTranslator = OverrideMainTranslator;
        kitForm->TranslateIntoLanguage = TranslateIntoLanguage;
    }
    if (auto* page = dynamic_cast<TBaseInstallForm*>(form_))
        page->DC = this;
    Translate();
}

// An EAbort from the hooks or the modal run returns false and skips OnAfterExecute; other
// exceptions pass through.
bool TCustomBaseInstallDlg::RunDialog()
{
    try {
        OnBeforeExecute(this);
        const bool result = ShowModalForm();
        vcl::Application->ProcessMessages();
        OnAfterExecute(this);
        return result;
    } catch (const rtl::EAbort&) {
        return false;
    }
}

bool TCustomBaseInstallDlg::ShowModalForm()
{
    // When CanShow is false nothing is shown and the call counts as a success.
    if (!CanShow())
        return true;
    // The form goes on every way out, and the dialog forgets it with it.
    std::unique_ptr<vcl::TForm> form(FormClass()(vcl::Application));
    SetForm(form.get());
    AssignDialogProperties();
    vcl::TModalResult result = vcl::mrNone;
    {
        // The trap's handler uses the form and the trap swaps the callback handler, so the braces
        // end it before the form is freed.
        TModalErrorTrap trap(*form);
        result = form->ShowModal();
        // A non-abort exception from a callback during the loop ends it with mrAbort; the first
        // such exception is rethrown here, after ShowModal returns.
        trap.Rethrow();
    }
    form.reset();
    // Any result but mrOk, mrAbort included, becomes a user abort.
    if (result != vcl::mrOk)
        throw kit::EAIUserAbort();
    return true;
}

// The dialog's own theme wins; without one, the current install's theme is used when there is one;
// otherwise Picture is left as it was.
void TCustomBaseInstallDlg::ApplyThemeBitmap(vcl::TPicture* Picture) const
{
    if (!Picture)
        return;
    if (themeBitmap_.Empty()) {
        if (kit::CurrentInstall)
            if (const vcl::TPicture* theme = kit::CurrentInstall->DialogThemeBitmap())
                Picture->Assign(*theme);
        return;
    }
    Picture->Assign(themeBitmap_);
}

void TCustomBaseInstallDlg::ObjectRemoved(kit::TInstallContainer* Obj)
{
    kit::TInstallObject::ObjectRemoved(Obj);
    if (Obj && Obj == dialogManager_)
        dialogManager_ = nullptr;
}

// ===========================================================================
// TDialogManager

TDialogManager::TDialogManager(rtl::TComponent* Owner) : kit::TInstallObject(Owner) { SetProcessable(false); }

TDialogManager::~TDialogManager()
{
    AnnounceRemoval();
    CloseCopyForms();
    // Iterates over a copy, since SetDialogManager(nullptr) calls RemoveDialog and erases from
    // dialogs_ during the loop.
    for (TCustomBaseInstallDlg* dialog : std::vector<TCustomBaseInstallDlg*>(dialogs_))
        if (dialog->DialogManager() == this)
            dialog->SetDialogManager(nullptr);
}

// No duplicate check: a dialog added twice is listed twice, and RemoveDialog erases one entry per
// call.
void TDialogManager::AddDialog(TCustomBaseInstallDlg* Dialog)
{
    if (!Dialog)
        throw rtl::Exception(kit::FormatTranslated("Cannot add a NIL Dialog to the Dialog Manager %s", {Name()}));
    dialogs_.push_back(Dialog);
}

void TDialogManager::RemoveDialog(TCustomBaseInstallDlg* Dialog)
{
    auto it = std::find(dialogs_.begin(), dialogs_.end(), Dialog);
    if (it != dialogs_.end())
        dialogs_.erase(it);
}

void TDialogManager::ObjectRemoved(kit::TInstallContainer* Obj)
{
    kit::TInstallObject::ObjectRemoved(Obj);
    if (auto* dialog = dynamic_cast<TCustomBaseInstallDlg*>(Obj))
        RemoveDialog(dialog);
}

void TDialogManager::Notification(rtl::TComponent* Component, rtl::TOperation Operation)
{
    kit::TInstallObject::Notification(Component, Operation);
    if (Operation != rtl::TOperation::opRemove)
        return;
    // Drops a copy form freed elsewhere so the list no longer holds it.
    auto it = std::find_if(copyForms_.begin(), copyForms_.end(),
                           [Component](TBaseDuringCopyForm* form) { return form == Component; });
    if (it != copyForms_.end())
        copyForms_.erase(it);
}

void TDialogManager::RunWizard()
{
    // Sets CurrentDialogManager, which BuildPages needs, for the whole run.
    TCurrentManagerScope current(this);
    // Owned by the application for its run; freed with its pages on every way out.
    std::unique_ptr<TBaseFormContainer> container(vcl::MakeForm<TBaseFormContainer>(vcl::Application));
    container->Position = vcl::poDesigned;
    // The manager's Width and Height are set first because PlaceForm reads the container's current
    // size.
    container->SetBounds(container->Left(), container->Top(), Width, Height);
    container->PlaceForm(Position, RelativeLeftOffset, RelativeTopOffset);
    // Without a page to show the wizard is finished: an empty modal window
    // would have nothing to close it with.
    if (container->BuildPages() == 0 || !container->HasPageToShow())
        return;
    vcl::TModalResult result = vcl::mrNone;
    {
        TModalErrorTrap trap(*container);
        result = container->ShowModal();
        trap.Rethrow();
    }
    container.reset();
    // Only mrAbort, from a cancel or a trapped callback error, is a user abort; FormClose lets the
    // container close otherwise only after Finish sets mrOk.
    if (result == vcl::mrAbort)
        throw kit::EAIUserAbort();
    if (vcl::TForm* mainForm = vcl::Application->MainForm())
        mainForm->Repaint();
    vcl::Application->ProcessMessages();
}

void TDialogManager::ShowChangeDisk(rtl::TObject* ParameterObject)
{
    if (!BCDFList || BCDFList->Count() == 0)
        return;
    // Only the first registered change-disk form is used; it is made before the checks and freed
    // by the unique_ptr on each early return.
    std::unique_ptr<TBaseChangeDiskForm> form(BCDFList->Items(0)->FormClass(vcl::Application));
    TCurrentManagerScope current(this);
    // A form of another manager is ignored without error.
    if (form->DM != this)
        return;
    if (!ParameterObject)
        throw rtl::Exception(
            kit::TranslateText("The ParameterObject is Nil in the TDialogManager. Cannot show the change disk form"));
    // The parameter must be a list of at least two items, the install file first and a
    // TDiskParameter second; a list of one item throws.
    auto* items = dynamic_cast<kit::TParameterList*>(ParameterObject);
    if (!items)
        throw rtl::Exception(kit::TranslateText("TChangeDiskDlg--PO is not a TList object"));
    if (items->Items.size() < 2)
        throw rtl::Exception(kit::TranslateText("TChangeDiskDlg--Not engouh parameters for status event"));
    auto* installFile = dynamic_cast<kit::TInstallObject*>(items->Items[0]);
    if (!installFile || installFile->RegisteredType() != kit::InstallFileKind)
        throw rtl::Exception(std::string("TChangeDiskDlg says bad first parameter"));
    auto* disk = dynamic_cast<kit::TDiskParameter*>(items->Items[1]);
    if (!disk)
        throw rtl::Exception(std::string("TChangeDiskDlg says bad second parameter"));
    // Tells the install file that the next disk has been asked for.
    if (auto* file = dynamic_cast<kit::TCustomInstallFile*>(installFile))
        file->SetDiskRequestAnswered(true);
    form->DiskParameter = disk;
    form->PrepareForm();
    form->ApplyLanguage();
    vcl::TModalResult result = vcl::mrNone;
    {
        TModalErrorTrap trap(*form);
        result = form->ShowModal();
        trap.Rethrow();
    }
    form.reset();
    // Only mrAbort throws; any other result returns normally.
    if (result == vcl::mrAbort)
        throw kit::EAIUserAbort();
}

// Makes one window per during-copy entry of this manager and shows it modelessly; other managers'
// windows are freed at once by the unique_ptr.
void TDialogManager::OpenCopyForms()
{
    if (!DCFList)
        return;
    for (int i = 0; i < DCFList->Count(); ++i) {
        TDCFEntry* entry = DCFList->Items(i);
        std::unique_ptr<TBaseDuringCopyForm> form(entry->FormClass(vcl::Application));
        if (form->DM != this)
            continue;  // another manager's window: freed here
        if (entry->Dialog) {
            entry->Dialog->SetForm(form.get());
            PlaceDialogForm(*entry->Dialog);
        }
        form->PrepareForm();
        form->ApplyLanguage();
        form->Show();
        // The free notification lets Notification drop the form from copyForms_ if it is freed
        // elsewhere.
        form->FreeNotification(this);
        copyForms_.push_back(form.release());  // the application owns it; CloseCopyForms frees it
    }
}

// Opens this manager's copy forms on the first status of a pass, then sends the status to each;
// Notify passes one of the two parameters as null.
void TDialogManager::UpdateCopyForms(kit::TFileStatusParameter* FileStatus,
                                     kit::TDownloadStatusParameter* DownloadStatus)
{
    if (copyForms_.empty() && !passHasNoCopyForm_) {
        OpenCopyForms();
        // No form of this manager: the rest of the pass does not look again.
        passHasNoCopyForm_ = copyForms_.empty();
    }
    // Loops over a copy, since a form freed during UpdateProgress is erased from copyForms_ by
    // Notification.
    for (TBaseDuringCopyForm* form : std::vector<TBaseDuringCopyForm*>(copyForms_))
        form->UpdateProgress(FileStatus, DownloadStatus);
}

void TDialogManager::CloseCopyForms()
{
    // Clearing the flag lets the next pass try to open the forms again.
    passHasNoCopyForm_ = false;
    // Each window is freed, not only hidden: every pass makes its own, and a
    // hidden one would stay until the program ends. Its dialog forgets it.
    std::vector<TBaseDuringCopyForm*> forms;
    // Swapping empties the member list before any delete.
    forms.swap(copyForms_);
    for (TBaseDuringCopyForm* form : forms) {
        // The notification is removed first, so the delete does not call back into Notification
        // for this form.
        form->RemoveFreeNotification(this);
        delete form;  // owned by the application, which lets a component go early
    }
}

void TDialogManager::Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param)
{
    auto runsOn = [this, Code](kit::TNotificationCode Wanted, TManagerType Type) {
        return Code == Wanted && ManagerType == Type;
    };
    // Each of the four codes runs the wizard only on a manager of the paired type; for example
    // nmReboot runs it on a dmReboot manager and does nothing on a dmBeforeInstall one.
    if (runsOn(kit::nmBeforeInstall, dmBeforeInstall) || runsOn(kit::nmAfterGoodInstall, dmAfterGoodInstall) ||
        runsOn(kit::nmAfterBadInstall, dmAfterBadInstall) || runsOn(kit::nmReboot, dmReboot)) {
        RunWizard();
        return;
    }
    // Copy managers turn each file or download status into a progress update after checking the
    // parameter's type, and close their windows on nmOperationDone; other codes are ignored.
    if (ManagerType == dmDuringCopyFiles) {
        switch (Code) {
        case kit::nmFileStatus: {
            if (!Param)
                throw kit::IException(kit::fmt, "%s got a nil PO parameter", {Name()});
            auto* status = dynamic_cast<kit::TFileStatusParameter*>(Param);
            if (!status)
                throw kit::IException(kit::fmt, "The PO object passed to %s is not a TFileStatusParameter object",
                                      {Name()});
            UpdateCopyForms(status, nullptr);
            return;
        }
        case kit::nmDownloadStatus: {
            if (!Param)
                throw kit::IException(kit::fmt, "%s got a nil PO parameter", {Name()});
            auto* status = dynamic_cast<kit::TDownloadStatusParameter*>(Param);
            if (!status)
                throw kit::IException(kit::fmt, "The PO object passed to %s is not a TDownloadStatusParameter object",
                                      {Name()});
            UpdateCopyForms(nullptr, status);
            return;
        }
        case kit::nmOperationDone:
            CloseCopyForms();
            return;
        default:
            return;
        }
    }
    // A change-disk manager shows its form only for nmChangeDisk.
    if (ManagerType == dmChangeDisk && Code == kit::nmChangeDisk)
        ShowChangeDisk(Param);
}

}  // namespace wizard
