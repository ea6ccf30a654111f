// What a dialog manager does with notifications it cannot use, and the
// bookkeeping between dialogs, managers and the registries.
#include <gtest/gtest.h>

#include "WizardFixture.h"
#include "kit/exceptions_Tarvel.h"

namespace wizardtest {
namespace {

class DialogManagers : public WizardFixture {};

// Each case sends a notification whose parameter is nil or a plain TMessageParameter, which is
// neither of the two status parameter types, and expects the raised message to name both the
// manager and the type it needed.
TEST_F(DialogManagers, AStatusWithoutItsParameterIsAnErrorWithTheManagersName)
{
    NewManager(wizard::dmDuringCopyFiles, "CopyManager");
    kit::TMessageParameter wrong;
    const struct {
        kit::TNotificationCode code;
        rtl::TObject* param;
        const char* message;
    } cases[] = {
        {kit::nmFileStatus, nullptr, "CopyManager got a nil PO parameter"},
        {kit::nmFileStatus, &wrong, "The PO object passed to CopyManager is not a TFileStatusParameter object"},
        {kit::nmDownloadStatus, nullptr, "CopyManager got a nil PO parameter"},
        {kit::nmDownloadStatus, &wrong, "The PO object passed to CopyManager is not a TDownloadStatusParameter object"},
    };
    for (const auto& c : cases) {
        try {
            // ADD_FAILURE is reached only when the broadcast returns without raising, and it
            // reports the message that was expected.
            driver->BroadcastMessage(driver, c.code, c.param);
            ADD_FAILURE() << c.message;
        } catch (const kit::IException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Three managers are registered, but none of the windows they would drive exists, so each
// broadcast must return quietly.
TEST_F(DialogManagers, NotificationsWithoutAWindowToShowChangeNothing)
{
    NewManager(wizard::dmDuringCopyFiles, "CopyManager");
    NewManager(wizard::dmChangeDisk, "DiskManager");
    wizard::TDialogManager* before = NewManager(wizard::dmBeforeInstall, "BeforeManager");
    // No copy-progress dialog, no next-disk form, no page.
    kit::TFileStatusParameter file;
    kit::TDiskParameter disk;
    kit::TParameterList diskItems;
    // The change-disk notification gets a parameter list whose items are the sender and the disk
    // parameter.
    diskItems.Items = {driver, &disk};
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmOperationDone, nullptr));
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmFileStatus, &file));
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmChangeDisk, &diskItems));
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmBeforeInstall, nullptr));
    EXPECT_NO_THROW(driver->BroadcastMessage(driver, kit::nmReboot, nullptr));
    // A count of 0 shows that no broadcast, not even nmBeforeInstall, built a copy-progress form.
    EXPECT_EQ(before->CopyFormCount(), 0);
}

TEST_F(DialogManagers, ADialogForgetsItsManagerWhenTheManagerGoes)
{
    wizard::TDialogManager* before = NewManager(wizard::dmBeforeInstall, "BeforeManager");
    TTestPageDlg* page = NewPage("A", before);
    EXPECT_EQ(page->DialogManager(), before);
    EXPECT_EQ(wizard::FindDialogManager(wizard::dmBeforeInstall), before);
    // Deleting the manager clears both the page's link to it and its registry entry, while the
    // page itself stays alive.
    delete before;
    EXPECT_EQ(page->DialogManager(), nullptr);
    EXPECT_EQ(wizard::FindDialogManager(wizard::dmBeforeInstall), nullptr);
    // A manager that sits in no install is not the install's.
    auto* loose = new wizard::TDialogManager(&scriptForm_);
    EXPECT_EQ(wizard::FindDialogManager(wizard::dmBeforeInstall), nullptr);
    delete loose;
}

TEST_F(DialogManagers, ThePageRegistryNamesItsFailures)
{
    // The count is read first because the fixture may already have registered pages, so every
    // check below is relative to it.
    const int count = wizard::InstallFormCount();
    // -1 and count are the first out-of-range indexes on either side, and both must raise the same
    // message with the index in it.
    for (int index : {-1, count}) {
        try {
            wizard::GetInstallForm(index);
            ADD_FAILURE() << index;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::to_string(index) + " is an invalid index in the BIFList");
        }
    }
    // A page dialog's entry leaves the registry with the dialog.
    TTestPageDlg* page = NewPage("A", nullptr);
    EXPECT_EQ(wizard::InstallFormCount(), count + 1);
    delete page;
    EXPECT_EQ(wizard::InstallFormCount(), count);
}

TEST_F(DialogManagers, ThemePicturesComeFromTheDialogOrElseFromTheInstall)
{
    wizard::TDialogManager* before = NewManager(wizard::dmBeforeInstall, "BeforeManager");
    TTestPageDlg* page = NewPage("A", before);
    vcl::TPicture installTheme;
    installTheme.Bitmap().SetSize(5, 7);
    driver->dialogThemeBitmap = &installTheme;
    vcl::TPicture target;
    // The page has no picture of its own, so the install's 5 x 7 bitmap is copied into the target.
    page->ApplyThemeBitmap(&target);
    EXPECT_EQ(target.Width(), 5);

    vcl::TPicture own;
    own.Bitmap().SetSize(9, 3);
    // Once the dialog has its own picture, it wins over the install's: the width is now 9.
    page->SetThemeBitmap(own);
    page->ApplyThemeBitmap(&target);
    EXPECT_EQ(target.Width(), 9);
    page->ApplyThemeBitmap(nullptr);  // nothing to fill: nothing happens

    vcl::TPicture fromInstall;
    // LoadDefaultTheme reads the install's bitmap, so the height is 7 and not the page's 3.
    wizard::TBaseInstallForm::LoadDefaultTheme(&fromInstall);
    EXPECT_EQ(fromInstall.Height(), 7);
    // The pointer is cleared because installTheme is a local that dies with this test.
    driver->dialogThemeBitmap = nullptr;
}

// This plain TEST has no fixture, so no dialog units are loaded; the registry pointer is null, the
// count is 0, and a lookup raises.
TEST(DialogRegistries, WithoutTheProgramsUnitsThereIsNoRegistry)
{
    EXPECT_EQ(wizard::BIFList, nullptr);
    EXPECT_EQ(wizard::InstallFormCount(), 0);
    try {
        wizard::GetInstallForm(0);
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "The BIFList is NIL");
    }
}

}  // namespace
}  // namespace wizardtest
