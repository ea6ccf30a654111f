// The status window: a stack of texts pushed and popped by the install, the
// window fitted to the top text, centred, kept on the screen and drawn.
#include <vcl/Graphics.h>

#include <gtest/gtest.h>

#include "WizardFixture.h"
#include "kit/exceptions_Tarvel.h"
#include "testsupport/XDisplay.h"
#include "wizard/dlgcmp_TInstallStatusDlg.h"

namespace wizardtest {
namespace {

// A fixture whose driver owns one status dialog, named InstallStatusDlg, the name the error texts
// in APushNeedsAMessage quote.
class StatusWindow : public WizardFixture {
protected:
    StatusWindow() { status = NewDialog<wizard::TInstallStatusDlg>("InstallStatusDlg"); }

    // The width of Text in the window's font, as the window measures it.
    int TextWidth(const std::string& Text)
    {
        // Needs the status form to exist: the form is used without a null check, so call this only
        // after a ShowStatus has created it.
        wizard::TInstallStatusForm* form = status->StatusForm();
        // The text is measured on a canvas of the form's own window with the form's font copied
        // onto it, so the width matches what the window gets when it fits itself to the text.
        vcl::TWindowCanvas canvas(form->Handle());
        canvas.Font().Assign(form->Font());
        return canvas.TextWidth(Text);
    }

    // The window's screen rectangle; if the form is missing or hidden the test fails and an
    // all-zero RECT comes back.
    RECT Shown()
    {
        RECT r{};
        wizard::TInstallStatusForm* form = status->StatusForm();
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(IsWindowVisible(form->Handle()));
            GetWindowRect(form->Handle(), &r);
        }
        return r;
    }

    wizard::TInstallStatusDlg* status = nullptr;
};

TEST_F(StatusWindow, ThePopShowsTheTextBelowFittedToItAndTheLastPopHides)
{
    driver->ShowStatus("Reading file information...");
    driver->ShowStatus("Transferring this installation to floppies. Please wait...");
    EXPECT_EQ(status->CurrentText(), "Transferring this installation to floppies. Please wait...");
    driver->HideStatus();
    EXPECT_EQ(status->CurrentText(), "Reading file information...");
    EXPECT_EQ(status->StatusForm()->lblMessage->Caption(), "Reading file information...");
    const RECT r = Shown();
    // The window is 80 pixels wider than its text.
    EXPECT_EQ(r.right - r.left, TextWidth("Reading file information...") + 80);

    // What a person sees: the frame, the picture and the text are drawn.
    const RECT label = testsupport::WindowArea(status->StatusForm()->pnlMessage->Handle());
    const testsupport::Picture text = testsupport::WaitForXArea(
        label, [](const testsupport::Picture& p) { return !p.IsUniform(); }, std::chrono::seconds(5));
    EXPECT_FALSE(text.IsUniform()) << "the status text is not drawn";

    driver->HideStatus();
    EXPECT_FALSE(IsWindowVisible(status->StatusForm()->Handle()));  // hidden, kept for the next text
    EXPECT_TRUE(status->Messages().empty());
    // The stack is already empty here, so this pop must neither throw nor change the hidden
    // window.
    driver->HideStatus();  // an empty stack: nothing happens
    driver->ShowStatus("Again");
    EXPECT_TRUE(IsWindowVisible(status->StatusForm()->Handle()));
    driver->HideStatus();
}

TEST_F(StatusWindow, TheWindowIsCentredAndStaysOnTheScreen)
{
    const std::string wide(300, 'W');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"short", "A"},
        {"a sentence", "Reading file information..."},
        {"wider than the screen", wide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->ShowStatus(c.text);
        const RECT r = Shown();
        const int width = r.right - r.left;
        // These expectations take the screen as 800 by 600. The 300 'W's measure wider than 800,
        // so that case expects a width of exactly 800 with left at 0 and right at 800.
        const int expectedWidth = std::min(TextWidth(c.text) + 80, 800);
        EXPECT_EQ(width, expectedWidth);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 800);
        // The sum of left and right sits within 1 of the screen width, which allows the half pixel
        // lost when an odd width is halved.
        EXPECT_LE(std::abs((r.left + r.right) - 800), 1);  // centred
        EXPECT_EQ(r.top, 271);                             // (600 - 58) / 2
        EXPECT_EQ(r.bottom - r.top, 58);
        driver->HideStatus();
    }
}

TEST_F(StatusWindow, APushNeedsAMessage)
{
    try {
        // A push with no parameter raises before any window is made.
        driver->BroadcastMessage(driver, kit::nmPushStatus, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const kit::IException& e) {
        EXPECT_STREQ(e.what(), "InstallStatusDlg got a nil PO parameter");
    }
    kit::TFileStatusParameter other;
    try {
        driver->BroadcastMessage(driver, kit::nmPushStatus, &other);
        ADD_FAILURE() << "no error";
    } catch (const kit::IException& e) {
        EXPECT_STREQ(e.what(), "The PO object passed to InstallStatusDlg is not a TMessageParameter object");
    }
    // Neither failed push created the form.
    EXPECT_EQ(status->StatusForm(), nullptr);
}

}  // namespace
}  // namespace wizardtest
