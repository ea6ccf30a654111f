// The form bases: wizard pages, copy-progress windows, the next-disk form.
#include "wizard/BaseInstallForms.h"

#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/cmp_TNetInstallLocation.h"
#include "wizard/dlgcmp_TBaseContainer.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

// ===========================================================================
// TBaseInstallForm

TBaseInstallForm::TBaseInstallForm(rtl::TComponent* Owner) : kit::TBaseTarvelForm(Owner) {}

TBaseFormContainer* TBaseInstallForm::OwnerContainer() const noexcept
{
    // Null when the owner is not a form container, for example when the form runs stand-alone.
    return dynamic_cast<TBaseFormContainer*>(Owner());
}

// Modal results go to the container when there is one, so a page can end the whole wizard dialog;
// a stand-alone form ends itself.
vcl::TForm& TBaseInstallForm::ModalOwner()
{
    if (TBaseFormContainer* container = OwnerContainer())
        return *container;
    return *this;
}

// With no container the form is never the first page; IsLastPage below follows the same rule.
bool TBaseInstallForm::IsFirstPage() const
{
    const TBaseFormContainer* container = OwnerContainer();
    return container && container->ActiveIsFirst();
}

bool TBaseInstallForm::IsLastPage() const
{
    const TBaseFormContainer* container = OwnerContainer();
    return container && container->ActiveIsLast();
}

// Aborts straight away, without asking, through the same modal owner as CancelInstall.
void TBaseInstallForm::CancelNoConfirm() { ModalOwner().SetModalResult(vcl::mrAbort); }

void TBaseInstallForm::NextPage()
{
    if (TBaseFormContainer* container = OwnerContainer())
        container->Next();
}

void TBaseInstallForm::PreviousPage()
{
    if (TBaseFormContainer* container = OwnerContainer())
        container->Previous();
}

// Only forms owned by another form are prepared and raised; a stand-alone form is left alone.
void TBaseInstallForm::ActivatePage()
{
    if (!dynamic_cast<vcl::TForm*>(Owner()))
        return;
    PrepareForm();
    BringToFront();
}

void TBaseInstallForm::CancelInstall()
{
    if (UserAgreesToAbort())
        ModalOwner().SetModalResult(vcl::mrAbort);
}

// Nothing is done when there is no picture, no current install, or no theme bitmap; otherwise the
// picture takes a copy of the theme.
void TBaseInstallForm::LoadDefaultTheme(vcl::TPicture* Picture)
{
    if (!Picture || !kit::CurrentInstall)
        return;
    if (const vcl::TPicture* theme = kit::CurrentInstall->DialogThemeBitmap())
        Picture->Assign(*theme);
}

void TBaseInstallForm::CreateParams(vcl::TCreateParams& Params)
{
    kit::TBaseTarvelForm::CreateParams(Params);
    // When parented, the window style is replaced outright rather than extended, and the window is
    // placed at the origin of its parent.
    if (Parent()) {
        // A page inside the wizard: a plain child window, nothing more.
        Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
        Params.X = 0;
        Params.Y = 0;
    }
}

void TBaseInstallForm::Loaded()
{
    kit::TBaseTarvelForm::Loaded();
    auto* ownerForm = dynamic_cast<vcl::TForm*>(Owner());
    if (!ownerForm)
        return;  // stand-alone: the designed border, caption, size and place stay
    // The form is hidden and stripped of border and icons before being reparented, so it never
    // shows as a separate window.
    SetVisible(false);
    Position = vcl::poDefault;
    SetBorderIcons(0);
    SetBorderStyle(vcl::bsNone);
    // The container's display panel hosts the page when it has one; otherwise the owning form
    // does.
    vcl::TWinControl* host = ownerForm;
    if (TBaseFormContainer* container = OwnerContainer(); container && container->DisplayPanel)
        host = container->DisplayPanel;
    SetParent(host);
    // The window handle is forced into existence before the form is sized to fill its host.
    HandleNeeded();
    SetBounds(0, 0, host->ClientWidth(), host->Height());
}

// ===========================================================================
// TBaseDuringCopyForm

TBaseDuringCopyForm::TBaseDuringCopyForm(rtl::TComponent* Owner) : kit::TBaseTarvelForm(Owner) {}

void TBaseDuringCopyForm::CancelCopy()
{
    if (!UserAgreesToAbort())
        return;
    // The running pass reads both flags at its next block.
    if (kit::ArchiveCompressor)
        kit::ArchiveCompressor->SetAbort(true);
    // The download flag is set whether or not a compressor exists.
    kit::NetDownloadAborted = true;
}

// ===========================================================================
// TBaseChangeDiskForm

TBaseChangeDiskForm::TBaseChangeDiskForm(rtl::TComponent* Owner) : kit::TBaseTarvelForm(Owner) {}

// Unlike the page forms, this sets its own modal result rather than a container's.
void TBaseChangeDiskForm::CancelChangeDisk()
{
    if (UserAgreesToAbort())
        SetModalResult(vcl::mrAbort);
}

}  // namespace wizard
