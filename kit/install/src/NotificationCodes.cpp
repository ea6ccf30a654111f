#include "kit/NotificationCodes.h"

namespace kit {

const char* NotificationCodeName(TNotificationCode Code)
{
    switch (Code) {
    case nmProcessStart:
        return "nmProcessStart";
    case nmFileStatus:
        return "nmFileStatus";
    case nmReplacing:
        return "nmReplacing";
    case nmOperationDone:
        return "nmOperationDone";
    case nmGoodInstall:
        return "nmGoodInstall";
    case nmBadInstall:
        return "nmBadInstall";
    case nmChangeDisk:
        return "nmChangeDisk";
    case nmInstallObjects:
        return "nmInstallObjects";
    case nmLinkGroup:
        return "nmLinkGroup";
    case nmBeforeProcess:
        return "nmBeforeProcess";
    case nmAfterProcess:
        return "nmAfterProcess";
    case nmDownloadStatus:
        return "nmDownloadStatus";
    case nmReboot:
        return "nmReboot";
    case nmAfterInitialized:
        return "nmAfterInitialized";
    case nmBeforeReadArchiveInfo:
        return "nmBeforeReadArchiveInfo";
    case nmAfterReadArchiveInfo:
        return "nmAfterReadArchiveInfo";
    case nmWelcome:
        return "nmWelcome";
    case nmRunStep981:
        return "nmRunStep981";
    case nmBeforeInstall:
        return "nmBeforeInstall";
    case nmAfterGoodInstall:
        return "nmAfterGoodInstall";
    case nmAfterBadInstall:
        return "nmAfterBadInstall";
    case nmRunStep977:
        return "nmRunStep977";
    case nmRunStep976:
        return "nmRunStep976";
    case nmRunStep975:
        return "nmRunStep975";
    case nmPushStatus:
        return "nmPushStatus";
    case nmPopStatus:
        return "nmPopStatus";
    case icAfterInstall:
        return "icAfterInstall";
    case icBeforeInstall:
        return "icBeforeInstall";
    case icReplacing:
        return "icReplacing";
    case icBeforeCompress:
        return "icBeforeCompress";
    case icAfterCompress:
        return "icAfterCompress";
    case icBeforeCopy:
        return "icBeforeCopy";
    case icAfterCopy:
        return "icAfterCopy";
    case icInstallStatus:
        return "icInstallStatus";
    case icCompressStatus:
        return "icCompressStatus";
    case icCopyStatus:
        return "icCopyStatus";
    case icChangeDisk:
        return "icChangeDisk";
    case icBeforeInstallObjects:
        return "icBeforeInstallObjects";
    case icAfterInstallObjects:
        return "icAfterInstallObjects";
    case icDownloadStatus:
        return "icDownloadStatus";
    case icInstallAborted:
        return "icInstallAborted";
    case icInstallSkipped:
        return "icInstallSkipped";
    }
    return nullptr;
}

}  // namespace kit
