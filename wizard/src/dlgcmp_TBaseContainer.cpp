// The wizard container: building, ordering, showing and leaving the pages.
#include "wizard/dlgcmp_TBaseContainer.h"

#include <vcl/Screen.h>

#include <memory>
#include <utility>

#include "kit/TranslateText.h"
#include "rtl/ScopeExit.h"
#include "wizard/BaseInstallForms.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

TBaseFormContainer::TBaseFormContainer(rtl::TComponent* Owner) : vcl::TForm(Owner) {}

TBaseFormContainer::~TBaseFormContainer()
{
    // The pages are components of the container and go with it.
    shownPage_ = nullptr;
    pages_.clear();
}

void TBaseFormContainer::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetCaption("BaseFormContainer");
    SetClientSize(487, 368);
    Position = vcl::poScreenCenter;
    Font().SetName("Arial");
    Font().SetHeight(-11);
    Font().SetColor(vcl::clBlack);

    DisplayPanel = new vcl::TPanel(this);
    DisplayPanel->SetName("DisplayPanel");
    DisplayPanel->SetParent(this);
    DisplayPanel->SetAlign(vcl::alClient);
    DisplayPanel->SetCaption("DisplayPanel");

    Tabs = new vcl::TTabControl(this);
    Tabs->SetName("Tabs");
    Tabs->SetParent(this);
    Tabs->SetAlign(vcl::alTop);
    Tabs->SetHeight(0);
    Tabs->SetVisible(false);
    Tabs->OnChanging = [this](rtl::TObject*, bool& AllowChange) { TabsChanging(AllowChange); };
    Tabs->OnChange = [this](rtl::TObject*) { TabsChange(); };

    OnCreate = [this](rtl::TObject*) { FormCreate(); };
    OnShow = [this](rtl::TObject*) { FormShow(); };
    OnResize = [this](rtl::TObject*) { FormResize(); };
    OnClose = [this](rtl::TObject*, vcl::TCloseAction& Action) { FormClose(Action); };
}

void TBaseFormContainer::FormCreate()
{
    Font().SetCharset(ANSI_CHARSET);
    // The window exists from here on, so the sizes set now are kept.
    HandleNeeded();
    if (resizeGuard_)
        SetBounds(Left(), Top(), 478, 395);
    resizeGuard_ = false;
    finished_ = false;
}

void TBaseFormContainer::PlaceForm(TTarvelDialogPosition Position, int LeftOffset, int TopOffset)
{
    const TDialogBounds b = PlaceDialog(Position, ScreenPlacement(Width(), Height(), LeftOffset, TopOffset));
    SetBounds(b.Left, b.Top, Width(), Height());
}

int TBaseFormContainer::BuildPages()
{
    if (!CurrentDialogManager)
        throw rtl::Exception(kit::TranslateText("The current dialog manager is not defined"));
    shownPage_ = nullptr;
    pages_.clear();
    for (int i = 0; i < InstallFormCount(); ++i) {
        const TBIFEntry& entry = GetInstallForm(i);
        TCustomBaseInstallDlg* dialog = entry.Dialog;
        if (dialog && (dialog->DialogManager() != CurrentDialogManager || !dialog->CanShow()))
            continue;
        // Owned by the container: the page makes itself a child window of
        // the display panel while it is built.
        std::unique_ptr<TBaseInstallForm> page(entry.FormClass(this));
        if (!dialog && page->DM != CurrentDialogManager)
            continue;  // a default page of another manager
        page->DC = dialog;
        if (dialog) {
            page->Container = dialog->Container();
            page->Order = dialog->Order;
            dialog->SetForm(page.get());
            dialog->AssignDialogProperties();
        }
        Tabs->Tabs().Add(page->Caption());
        FitPage(*page);
        page->ApplyLanguage();
        pages_.push_back(page.release());  // the container owns it from here
    }
    // An exchange sort: pages of equal Order come out in the order it gives,
    // which is not the order of registration.
    for (std::size_t i = 0; i < pages_.size(); ++i)
        for (std::size_t j = i + 1; j < pages_.size(); ++j)
            if (pages_[i]->Order > pages_[j]->Order)
                std::swap(pages_[i], pages_[j]);
    return PageCount();
}

void TBaseFormContainer::FitPage(TBaseInstallForm& Page)
{
    Page.SetBounds(0, 0, DisplayPanel->Width(), DisplayPanel->Height());
}

int TBaseFormContainer::ActiveIndex() const { return Tabs ? Tabs->TabIndex() : -1; }

TBaseInstallForm* TBaseFormContainer::ActivePage() const
{
    const int index = ActiveIndex();
    return (index >= 0 && index < PageCount()) ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

bool TBaseFormContainer::ActiveIsFirst() const
{
    const int active = ActiveIndex();
    for (int i = 0; i < active && i < PageCount(); ++i)
        if (!pages_[static_cast<std::size_t>(i)]->SkipPage())
            return false;
    return true;
}

bool TBaseFormContainer::ActiveIsLast() const { return ActiveIndex() == PageCount() - 1; }

bool TBaseFormContainer::ShowPage(int Index, bool Backward)
{
    // The pages that ask to be skipped are passed over one by one.
    while (Index >= 0 && Index < PageCount()) {
        TBaseInstallForm* page = pages_[static_cast<std::size_t>(Index)];
        if (page->SkipPage()) {
            Index += Backward ? -1 : 1;
            continue;
        }
        TBaseInstallForm* leaving = shownPage_;
        if (leaving && leaving != page)
            leaving->PageLeaving();
        shownPage_ = page;
        {
            // The tab follows the page shown here: TabsChange has nothing to do.
            showingPage_ = true;
            rtl::ScopeExit shown([this]() noexcept { showingPage_ = false; });
            Tabs->SetTabIndex(Index);
        }
        SetCaption(page->Caption());
        // Only the active page is visible, so the keys reach its buttons.
        for (TBaseInstallForm* other : pages_)
            if (other != page)
                other->Hide();
        page->Show();
        page->ActivatePage();
        return true;
    }
    return false;
}

void TBaseFormContainer::Next()
{
    const int active = ActiveIndex();
    if (!ShowPage(active + 1, false))
        ShowPage(active + 1, true);
    if (ActiveIndex() == active)
        Finish();
}

void TBaseFormContainer::Previous()
{
    const int active = ActiveIndex();
    if (!ShowPage(active - 1, true))
        ShowPage(active - 1, false);
}

void TBaseFormContainer::Finish()
{
    finished_ = true;
    // The modal loop closes the container once it sees the result; the empty
    // message wakes a loop that would otherwise wait for the next input.
    SetModalResult(vcl::mrOk);
    if (HWND window = WindowHandle())
        PostMessageW(window, WM_NULL, 0, 0);
}

bool TBaseFormContainer::HasPageToShow() const
{
    for (const TBaseInstallForm* page : pages_)
        if (!page->SkipPage())
            return true;
    return false;
}

void TBaseFormContainer::FormShow()
{
    if (ShowPage(0, true) || ShowPage(0, false))
        return;
    // Every page asks to be skipped: with nothing to show and no control of
    // its own to close it, the wizard is finished at once.
    Finish();
}

void TBaseFormContainer::FormResize()
{
    if (resizeGuard_)
        return;
    for (TBaseInstallForm* page : pages_)
        FitPage(*page);
}

void TBaseFormContainer::TabsChanging(bool&)
{
    // The tabs are about to select another page: the active one is left
    // here, once.
    if (TBaseInstallForm* page = std::exchange(shownPage_, nullptr))
        page->PageLeaving();
}

void TBaseFormContainer::TabsChange()
{
    if (showingPage_)
        return;
    const int index = Tabs->TabIndex();
    if (!ShowPage(index, true))
        ShowPage(index, false);
}

void TBaseFormContainer::FormClose(vcl::TCloseAction& Action)
{
    // Only the end of the wizard and a cancel close it.
    if (!finished_ && ModalResult() != vcl::mrAbort)
        Action = vcl::caNone;
}

}  // namespace wizard
