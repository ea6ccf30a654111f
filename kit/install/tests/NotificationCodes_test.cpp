/*
 * Pins every notification code to its fixed number and checks that NotificationCodeName turns each
 * number back into that code's own name. The nm codes are negative and run from -999 upward with
 * -985 left out, while the ic codes run from 1001 to 1016. Numbers just outside either range, the
 * hole at -985, and 0 must give a null name, so the table and the name lookup cannot drift apart
 * without this test failing.
 */
#include "kit/NotificationCodes.h"

#include <gtest/gtest.h>

#include "kit/NotificationParameters.h"

namespace {

// The protocol as a table: every peer (dialogs, containers, the driver) keys
// on these values, so a wrong row breaks them all.
TEST(KitNotificationCodes, ProtocolTable)
{
    // One row per code. The name column checks the lookup, and the value column checks the enum
    // itself, so renumbering a code fails on its own row.
    const struct {
        kit::TNotificationCode code;
        int value;
        const char* name;
    } rows[] = {
        {kit::nmProcessStart, -999, "nmProcessStart"},
        {kit::nmFileStatus, -998, "nmFileStatus"},
        {kit::nmReplacing, -997, "nmReplacing"},
        {kit::nmOperationDone, -996, "nmOperationDone"},
        {kit::nmGoodInstall, -995, "nmGoodInstall"},
        {kit::nmBadInstall, -994, "nmBadInstall"},
        {kit::nmChangeDisk, -993, "nmChangeDisk"},
        {kit::nmInstallObjects, -992, "nmInstallObjects"},
        {kit::nmLinkGroup, -991, "nmLinkGroup"},
        {kit::nmBeforeProcess, -990, "nmBeforeProcess"},
        {kit::nmAfterProcess, -989, "nmAfterProcess"},
        {kit::nmDownloadStatus, -988, "nmDownloadStatus"},
        {kit::nmReboot, -987, "nmReboot"},
        {kit::nmAfterInitialized, -986, "nmAfterInitialized"},
        {kit::nmBeforeReadArchiveInfo, -984, "nmBeforeReadArchiveInfo"},
        {kit::nmAfterReadArchiveInfo, -983, "nmAfterReadArchiveInfo"},
        {kit::nmWelcome, -982, "nmWelcome"},
        {kit::nmRunStep981, -981, "nmRunStep981"},
        {kit::nmBeforeInstall, -980, "nmBeforeInstall"},
        {kit::nmAfterGoodInstall, -979, "nmAfterGoodInstall"},
        {kit::nmAfterBadInstall, -978, "nmAfterBadInstall"},
        {kit::nmRunStep977, -977, "nmRunStep977"},
        {kit::nmRunStep976, -976, "nmRunStep976"},
        {kit::nmRunStep975, -975, "nmRunStep975"},
        {kit::nmPushStatus, -974, "nmPushStatus"},
        {kit::nmPopStatus, -973, "nmPopStatus"},
        {kit::icAfterInstall, 1001, "icAfterInstall"},
        {kit::icBeforeInstall, 1002, "icBeforeInstall"},
        {kit::icReplacing, 1003, "icReplacing"},
        {kit::icBeforeCompress, 1004, "icBeforeCompress"},
        {kit::icAfterCompress, 1005, "icAfterCompress"},
        {kit::icBeforeCopy, 1006, "icBeforeCopy"},
        {kit::icAfterCopy, 1007, "icAfterCopy"},
        {kit::icInstallStatus, 1008, "icInstallStatus"},
        {kit::icCompressStatus, 1009, "icCompressStatus"},
        {kit::icCopyStatus, 1010, "icCopyStatus"},
        {kit::icChangeDisk, 1011, "icChangeDisk"},
        {kit::icBeforeInstallObjects, 1012, "icBeforeInstallObjects"},
        {kit::icAfterInstallObjects, 1013, "icAfterInstallObjects"},
        {kit::icDownloadStatus, 1014, "icDownloadStatus"},
        {kit::icInstallAborted, 1015, "icInstallAborted"},
        {kit::icInstallSkipped, 1016, "icInstallSkipped"},
    };
    // The ASSERT stops at a missing name before EXPECT_STREQ would compare against a null pointer,
    // and the streamed value shows which code lacks its name.
    for (const auto& row : rows) {
        EXPECT_EQ(row.code, row.value) << row.name;
        ASSERT_NE(kit::NotificationCodeName(row.value), nullptr) << row.value;
        EXPECT_STREQ(kit::NotificationCodeName(row.value), row.name);
    }
    // Probes the edges: -1000 is one below the first nm code, -972 one above the last, 1000 and
    // 1017 sit on either side of the ic range, and -985 is the single gap inside the nm range.
    for (int other : {-1000, -985, -972, 0, 1000, 1017})
        EXPECT_EQ(kit::NotificationCodeName(other), nullptr) << other;
}

}  // namespace
