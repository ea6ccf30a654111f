// TBaseFormContainer: the modal window in which a dialog manager runs its
// wizard. Windows build.
//
// It builds the pages of CurrentDialogManager from BIFList, orders them by
// their Order, keeps them as child windows of its display panel and shows one
// at a time, passing over the pages that ask to be skipped. It has no control
// of its own: the pages carry the Back, Next, Cancel and Finish buttons and
// call NextPage, PreviousPage and the cancels. It closes only when Next finds
// no further page (mrOk) or a page cancels (mrAbort); every other close
// request is refused.
//
// Only the active page is visible: the others are hidden behind it, so Enter
// and Esc reach the active page's Default and Cancel buttons.
#pragma once

#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>

#include <vector>

#include "wizard/DialogPlacement.h"

namespace wizard {

class TBaseInstallForm;

class TBaseFormContainer : public vcl::TForm {
public:
    explicit TBaseFormContainer(rtl::TComponent* Owner);
    ~TBaseFormContainer() override;

    vcl::TPanel* DisplayPanel = nullptr;
    vcl::TTabControl* Tabs = nullptr;  // hidden; its TabIndex is the active page

    // Makes the pages of CurrentDialogManager; the number of pages. Raises
    // "The current dialog manager is not defined" without one.
    int BuildPages();
    // Shows the page at Index, or the nearest one in the direction given that
    // does not ask to be skipped; false when there is none.
    bool ShowPage(int Index, bool Backward);
    virtual void Next();
    virtual void Previous();
    // Sets Left and Top by the placement rule for the container's size.
    virtual void PlaceForm(TTarvelDialogPosition Position, int LeftOffset, int TopOffset);

    // Every page before the active one asks to be skipped.
    bool ActiveIsFirst() const;
    // The active page is the last one (later skipped pages count).
    bool ActiveIsLast() const;

    int PageCount() const noexcept { return static_cast<int>(pages_.size()); }
    TBaseInstallForm* Page(int Index) const { return pages_.at(static_cast<std::size_t>(Index)); }
    int ActiveIndex() const;
    TBaseInstallForm* ActivePage() const;
    bool Finished() const noexcept { return finished_; }
    // Some page does not ask to be skipped.
    bool HasPageToShow() const;

protected:
    void CreateComponents() override;

private:
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose(vcl::TCloseAction& Action);
    // The hidden tabs select a page: the active page is left, and the page
    // of the new tab (or the nearest one that does not ask to be skipped)
    // is shown.
    void TabsChanging(bool& AllowChange);
    void TabsChange();
    void FitPage(TBaseInstallForm& Page);
    void Finish();

    std::vector<TBaseInstallForm*> pages_;  // owned by the container as components
    bool finished_ = false;
    bool resizeGuard_ = true;
    bool showingPage_ = false;               // ShowPage is moving the tab itself
    TBaseInstallForm* shownPage_ = nullptr;  // the page activated last, until it is left
};

}  // namespace wizard
