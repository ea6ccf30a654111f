// What the form with every control looks like on the X display, compared
// with a committed reference picture within a tolerance (anti-aliasing may
// differ by a few pixels between machines).
#include "ControlsFormTestForm.h"

#include <vcl/MessageDialog.h>

#include "testsupport/ReferencePicture.h"
#include "testsupport/XDisplay.h"

#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

using namespace vcl;
using controls_test::TAllControlsForm;

namespace {

// Paints the form and compares its client area, as the X display shows it,
// with the reference picture `name` (tests/data/<name>.bmp).
void ExpectLooksLikeReference(TForm& form, const std::string& name)
{
    Application->ProcessMessages();
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Application->ProcessMessages();
    const RECT area = testsupport::ClientArea(form.Handle());
    ASSERT_EQ(area.right - area.left, 617);
    ASSERT_EQ(area.bottom - area.top, 329);
    EXPECT_TRUE(testsupport::XAreaMatchesReference(area, testsupport::DataPath(name + ".bmp")));
}

}  // namespace

TEST(ControlsScreenshot, BothPagesMatchTheirReferencePictures)
{
    Application->Initialize();
    TMessageDialogScript dialogs;
    std::unique_ptr<TAllControlsForm> form(MakeForm<TAllControlsForm>(nullptr));
    form->Show();
    // A steady picture: the focus on a button (no blinking caret).
    form->Button1->SetFocus();
    {
        SCOPED_TRACE("first page");
        ExpectLooksLikeReference(*form, "vcl_controls_form");
    }
    form->Pages->SetActivePage(form->Sheet2);
    form->Tabs1->SetFocus();
    {
        SCOPED_TRACE("second page");
        ExpectLooksLikeReference(*form, "vcl_controls_form_page2");
    }
}
