// The screensaver setting the uninstaller reads and clears is the one of the
// user at the desktop, also when an administrator's password elevated the
// uninstaller and it runs as the administrator. Wine has one account: the
// desktop's other account is a stand-in (testsupport/StandInAccount.h).
#include <testsupport/StandInAccount.h>
#include <vcl/Registry.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "MachineRecords.h"
#include "PlanApplier.h"

namespace {

using namespace uninstaller;
using testsupport::TStandInAccount;

// The two saver paths differ, so each check can tell whose setting a read or a clear reached.
constexpr const char* kOwnSaver = "C:\\windows\\system32\\ADMINS~1.SCR";
constexpr const char* kUsersSaver = "C:\\windows\\system32\\USERSS~1.SCR";

// Reads this process's own Desktop saver value through vcl::TRegistry's default root, giving
// nullopt when the key or the value is absent, so a cleared value is told apart from an empty one.
std::optional<std::string> OwnSaver()
{
    vcl::TRegistry user(KEY_READ);
    if (!user.OpenKeyReadOnly("\\Control Panel\\Desktop") || !user.ValueExists(kSaverValue))
        return std::nullopt;
    return user.ReadString(kSaverValue);
}

// Writes `Path` as this process's own saver value, creating the key if needed, or deletes the
// value when `Path` is null.
void SetOwnSaver(const char* Path)
{
    vcl::TRegistry user;
    if (!user.OpenKey("\\Control Panel\\Desktop", true))
        return;
    if (Path)
        user.WriteString(kSaverValue, Path);
    else
        user.DeleteValue(kSaverValue);
}

class DesktopSaverSetting : public testing::Test {
protected:
    // Every test starts with different saver paths in the two accounts.
    void SetUp() override
    {
        SetOwnSaver(kOwnSaver);
        TStandInAccount::SetDesktopValue(L"SCRNSAVE.EXE", kUsersSaver);
    }
    // Only this process's own value is deleted here.
    void TearDown() override { SetOwnSaver(nullptr); }

    // Applies a plan holding only the ClearDesktopSaver action for `Desktop`; the tests expect the
    // returned list to be empty.
    static std::vector<std::string> ClearSaver(const vcl::TDesktopAccount& Desktop)
    {
        TOwnFileRemoval ownFile;
        return ApplyPlan({{ActionKind::ClearDesktopSaver, {}, 0}}, "No Such Product", ownFile, Desktop);
    }

    const TStandInAccount user_;
};

TEST_F(DesktopSaverSetting, IsReadFromTheDesktopsAccount)
{
    // A default account reads this process's own value, one carrying TStandInAccount::Sid reads
    // that account's, and one with an empty SID reads neither, so the saver is reported as empty.
    EXPECT_EQ(GatherFacts("No Such Product", {}, {}).DesktopSaver, kOwnSaver);
    EXPECT_EQ(GatherFacts("No Such Product", {}, {false, TStandInAccount::Sid}).DesktopSaver, kUsersSaver);
    EXPECT_EQ(GatherFacts("No Such Product", {}, {false, ""}).DesktopSaver, "")
        << "the desktop's account could not be read: its setting is unknown, not this account's";
}

TEST_F(DesktopSaverSetting, IsClearedForTheDesktopsAccountOnly)
{
    // Clearing for the account with the Sid removes only its value and leaves this process's own.
    EXPECT_TRUE(ClearSaver({false, TStandInAccount::Sid}).empty());
    EXPECT_EQ(TStandInAccount::DesktopValue(L"SCRNSAVE.EXE"), std::nullopt);
    EXPECT_EQ(OwnSaver(), kOwnSaver);

    TStandInAccount::SetDesktopValue(L"SCRNSAVE.EXE", kUsersSaver);
    // With an empty SID, nothing is cleared in either account.
    EXPECT_TRUE(ClearSaver({false, ""}).empty());
    EXPECT_EQ(TStandInAccount::DesktopValue(L"SCRNSAVE.EXE"), kUsersSaver);
    EXPECT_EQ(OwnSaver(), kOwnSaver);

    // The default account clears this process's own value only.
    EXPECT_TRUE(ClearSaver({}).empty());
    EXPECT_EQ(OwnSaver(), std::nullopt);
    EXPECT_EQ(TStandInAccount::DesktopValue(L"SCRNSAVE.EXE"), kUsersSaver);
}

}  // namespace
