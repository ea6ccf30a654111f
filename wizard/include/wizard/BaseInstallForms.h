// The form bases of the dialog framework. Windows build.
//
//   TBaseInstallForm      a wizard page: the page's side of the wizard
//                         (first/last, next, previous, activation, skipping,
//                         cancel) and its embedding as a child window
//   TBaseDuringCopyForm   a copy-progress window: progress and Cancel
//   TBaseChangeDiskForm   the next-disk form
//
// A page owned by a wizard container (TBaseFormContainer) becomes a child
// window of the container's display panel when it is built, borderless and
// hidden until the container shows it. A page owned by the application
// object is shown stand-alone with its own border and caption. A page finds
// its manager while it is being built: CurrentDialogManager is set then.
#pragma once

#include <vcl/Picture.h>

#include "kit/BaseTarvelForm.h"
#include "kit/NotificationParameters.h"

namespace wizard {

class TCustomBaseInstallDlg;
class TDialogManager;
class TBaseFormContainer;

class TBaseInstallForm : public kit::TBaseTarvelForm {
public:
    explicit TBaseInstallForm(rtl::TComponent* Owner);

    TCustomBaseInstallDlg* DC = nullptr;  // the dialog that shows the page; nullptr for a default page
    TDialogManager* DM = nullptr;         // the concrete page sets it (FindDialogManager of its kind)
    int Order = 0;                        // sort key in the wizard

    // Whether the page is the wizard's first (last) one now; false stand-alone.
    virtual bool IsFirstPage() const;
    virtual bool IsLastPage() const;
    // The page is about to stop being the active one.
    virtual void PageLeaving() {}
    // Ends the wizard (or the stand-alone page) with mrAbort; nobody is asked.
    virtual void CancelNoConfirm();
    // The wizard moves to the next (previous) page; nothing stand-alone.
    virtual void NextPage();
    virtual void PreviousPage();
    // The page prepares itself and comes to the front.
    virtual void ActivatePage();
    // True: the wizard passes the page over.
    virtual bool SkipPage() const { return false; }
    // Asks the install whether to stop; when it agrees, the wizard (or the
    // stand-alone page) ends with mrAbort.
    virtual void CancelInstall();

    // Picture receives the current install's theme picture.
    static void LoadDefaultTheme(vcl::TPicture* Picture);

    // The wizard that holds the page, or nullptr stand-alone.
    TBaseFormContainer* OwnerContainer() const noexcept;

protected:
    void Loaded() override;
    void CreateParams(vcl::TCreateParams& Params) override;

private:
    // The form that ends with mrAbort on a cancel: the wizard, or the page.
    vcl::TForm& ModalOwner();
};

class TBaseDuringCopyForm : public kit::TBaseTarvelForm {
public:
    explicit TBaseDuringCopyForm(rtl::TComponent* Owner);

    TDialogManager* DM = nullptr;  // the concrete form sets it (FindDialogManager(dmDuringCopyFiles))

    // Asks the install whether to stop; when it agrees, sets the archive
    // compressor's Abort and kit::NetDownloadAborted. The running pass stops
    // at its next block and the stop reaches the driver as kit::EAIUserAbort.
    virtual void CancelCopy();
    // Shows a status; exactly one of the two is given.
    virtual void UpdateProgress(kit::TFileStatusParameter* FileStatus, kit::TDownloadStatusParameter* DownloadStatus) {}
};

class TBaseChangeDiskForm : public kit::TBaseTarvelForm {
public:
    explicit TBaseChangeDiskForm(rtl::TComponent* Owner);

    kit::TDiskParameter* DiskParameter = nullptr;  // set before the form is shown; not owned
    TDialogManager* DM = nullptr;

    // Asks the install whether to stop; when it agrees, the form ends with mrAbort.
    virtual void CancelChangeDisk();
};

}  // namespace wizard
