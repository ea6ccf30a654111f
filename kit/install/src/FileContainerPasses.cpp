// The three passes of a file container: compress (at build time, with the
// routing of net files to their net archives), copy and install.
#include <optional>

#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/cmp_TFileContainer.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "vcl/Screen.h"

namespace kit {

namespace {

// Deletes Path when it exists; a file that stays raises.
void DeleteArchive(const TFileContainer& Container, const std::string& Path)
{
    // An empty path or a missing file counts as already deleted.
    if (Path.empty() || !rtl::FileExists(Path))
        return;
    if (!rtl::DeleteFile(Path))
        throw IEFileContainer(fmt, "%s cannot delete the archive file %s", {Container.Name(), Path});
}

// Path moved below Folder: the text behind its drive colon, or for a path
// without one (a UNC path) the path without its leading backslashes, so the
// result always stays inside Folder.
std::string BelowFolder(const std::string& Folder, const std::string& Path)
{
    if (Path.find(':') != std::string::npos)
        return Folder + TextAfterColon(Path);
    // A UNC path such as \\srv\share\a.1 becomes Folder\srv\share\a.1; a path made only of slashes
    // gives Folder followed by one backslash.
    const std::size_t start = Path.find_first_not_of("\\/");
    return Folder + "\\" + (start == std::string::npos ? std::string{} : Path.substr(start));
}

// The folder of the install driver's archive (of Fallback's without a driver).
std::string InstallSourceArchiveDir(const TFileContainer& Fallback)
{
    std::string archive;
    if (CurrentInstall) {
        // The driver's archive is used only when the driver object is file-related; otherwise the
        // install's own ArchivePath is used.
        const auto* driver = dynamic_cast<const TFileRelated*>(&CurrentInstall->DriverObject());
        archive = driver ? driver->GetArchivePath() : CurrentInstall->ArchivePath();
    } else {
        archive = Fallback.GetArchivePath();
    }
    // Returned without a trailing backslash.
    return StripBackslash(rtl::ExtractFilePath(archive));
}

// Runs Body with Operation set to State; Operation goes back to ifsNone and
// the end of the pass is broadcast in every case. A failure of the closing
// broadcast never hides the pass's own error.
template <class Body>
void RunPass(TFileContainer& Container, TInstallFileState State, void (TFileContainer::*SetState)(TInstallFileState),
             Body&& body)
{
    (Container.*SetState)(State);
    try {
        body();
    } catch (...) {
        (Container.*SetState)(ifsNone);
        try {
            Container.BroadcastMessage(&Container, nmOperationDone, nullptr);
        } catch (...) {}
        throw;
    }
    (Container.*SetState)(ifsNone);
    Container.BroadcastMessage(&Container, nmOperationDone, nullptr);
}

}  // namespace

// --- compress ------------------------------------------------------------------------------

void TFileContainer::Compress(TCompressOptions Options)
{
    // The two force options contradict each other, so passing both fails before any state changes.
    if ((Options & coForceNetFilesLocal) && (Options & coForceFilesNet))
        throw IEFileContainer("Cannot pass both coForceNetFilesLocal and coForceFilesNet to Compress");
    RunPass(*this, ifsCompress, &TFileContainer::SetOperation, [&] {
        OnBeforeProcess(this);
        // An excluded container still gets OnBeforeProcess and the closing broadcast from RunPass,
        // but nothing in it is compressed.
        if (!Include())
            return;
        ReportToContainer(icBeforeInstallObjects);
        ReadInfoFromFiles();
        // The total and the done bytes are reset before any child compresses, so the progress in
        // HandleReport is measured against this pass.
        SetTotalSize(GetTotalSize((Options & coIncludeExcluded) != 0));
        SetDoneBytes(0);
        const std::string archiveDir = StripBackslash(rtl::ExtractFilePath(GetArchivePath()));
        // The container's own net archive lies in the archive folder under its net archive dir,
        // named after it with ".1". A missing net location is tolerated only when
        // coForceNetFilesLocal is set.
        try {
            SetLocalArchive(archiveDir + "\\" + GetNetArchiveDir() + "\\" + Name() + ".1");
        } catch (const IEFileRel_NoNetLocation&) {
            if (!(Options & coForceNetFilesLocal))
                throw;
        }
        // Overwrite mode first removes the old ".1" archive that sits beside the archive path.
        if (AddToArchive() == lzcOverwrite)
            DeleteArchive(*this, rtl::ChangeFileExt(GetArchivePath(), ".1"));
        // The shared local archive is cleared when the container has net files or when its files
        // are forced net.
        if (HasNetFiles() || ((Options & coForceFilesNet) && FileChildCount() > 0))
            DeleteArchive(*this, LocalArchive());
        for (int i = 0; i < ChildCount(); ++i)
            if (auto* child = dynamic_cast<TFileRelated*>(Child(i)))
                CompressChild(*child, Options, archiveDir);
        OnAfterProcess(this);
        ReportToContainer(icAfterInstallObjects);
    });
}

void TFileContainer::CompressChild(TFileRelated& Child, TCompressOptions Options, const std::string& ArchiveDir)
{
    auto* file = dynamic_cast<TCustomInstallFile*>(&Child);
    // Only files can be routed to a net archive, and only when they are net or forced net and net
    // files are not forced local.
    const bool netCandidate =
        file && !(Options & coForceNetFilesLocal) && (Child.Net() || (Options & coForceFilesNet) != 0);
    // The child's settings are changed only for this compress and are restored on both the normal
    // and the exception path, so the routing never stays on the child.
    const TArchiveSettings saved = Child.ArchiveSettings();
    TArchiveSettings routed = saved;

    try {
        // coIncludeExcluded lets an excluded child take part in this pass.
        if (!saved.Include && (Options & coIncludeExcluded))
            routed.Include = true;
        const auto ownNetArchive = [&] {
            return ArchiveDir + "\\" + Child.GetNetArchiveDir() + "\\" + Child.Name() + ".1";
        };
        // Branches are tried in order. A net file with its own location overwrites its own
        // archive. Other net files append to their own archive or to the shared LocalArchive.
        // Container archives append. Install-source archives move to the driver's archive folder.
        // With coRelocateArchives, everything else moves below ArchiveDir. A child that matches
        // none keeps its settings.
        if (netCandidate && Child.NetLocation()) {
            routed.AddToArchive = lzcOverwrite;
            routed.ArchiveFileType = nullptr;
            routed.ArchiveFile = ownNetArchive();
        } else if (netCandidate) {
            routed.AddToArchive = lzcOnlyAdd;
            routed.ArchiveFileType = nullptr;
            routed.ArchiveFile = file->NeedsOwnArchive() ? ownNetArchive() : LocalArchive();
        } else if (saved.ArchiveFileType && ClassOf<TpsContainerArchiveFile>()->IsInstance(*saved.ArchiveFileType)) {
            routed.AddToArchive = lzcOnlyAdd;
        } else if (saved.ArchiveFileType && ClassOf<TpsInstallSource>()->IsInstance(*saved.ArchiveFileType)) {
            routed.ArchiveFile = InstallSourceArchiveDir(*this) + saved.ArchiveFile;
            routed.ArchiveFileType = nullptr;
            routed.AddToArchive = lzcOverwrite;
        } else if (Options & coRelocateArchives) {
            routed.ArchiveFile = BelowFolder(ArchiveDir, Child.GetArchivePath());
            routed.ArchiveFileType = nullptr;
            routed.AddToArchive = lzcOverwrite;
        }
        Child.RestoreArchiveSettings(routed);

        // A nested container runs a full Compress with the same options, which routes its own
        // children in turn.
        if (auto* container = dynamic_cast<TFileContainer*>(&Child))
            container->Compress(Options);
        else if (file)
            file->Compress();
    } catch (...) {
        Child.RestoreArchiveSettings(saved);
        throw;
    }
    Child.RestoreArchiveSettings(saved);
}

// --- copy ----------------------------------------------------------------------------------------

void TFileContainer::CopyFiles()
{
    RunPass(*this, ifsCopying, &TFileContainer::SetOperation, [&] {
        OnBeforeProcess(this);
        if (!Include())
            return;
        ReportToContainer(icBeforeInstallObjects);
        ReadInfoFromFiles();
        SetTotalSize(GetTotalSize(false));
        SetDoneBytes(0);
        for (int i = 0; i < FileChildCount(); ++i)
            FileChild(i)->Copy();
        for (int i = 0; i < ChildCount(); ++i)
            if (auto* container = dynamic_cast<TFileContainer*>(Child(i)))
                container->CopyFiles();
        OnAfterProcess(this);
        ReportToContainer(icAfterInstallObjects);
    });
}

// --- install -------------------------------------------------------------------------------------

void TFileContainer::DoInstall()
{
    // RunPass is not used here: the closing step also reports whether the compressor was aborted,
    // and Operation is cleared even when closing fails.
    SetOperation(ifsInstall);
    // Kept in an optional so the closing step can restore the cursor before the final broadcast
    // and handlers run.
    std::optional<vcl::TCursorGuard> hourglass(std::in_place);
    const auto closing = [this, &hourglass] {
        hourglass.reset();
        // The abort state is read before the broadcast and passed to OnAfterInstallObjects.
        const bool wasAborted = ArchiveCompressor && ArchiveCompressor->Abort();
        try {
            BroadcastMessage(this, nmOperationDone, nullptr);
            OnAfterInstallObjects(this, wasAborted);
        } catch (...) {
            SetOperation(ifsNone);
            throw;
        }
        SetOperation(ifsNone);
    };
    try {
        // A recorded local archive replaces LocalArchive before the archive info is read; without
        // one, the current value stays.
        if (std::string recorded; FindLocalFile(recorded))
            SetLocalArchive(recorded);
        ReadInfoFromArchive();
        BroadcastMessage(this, nmInstallObjects, nullptr);
        ReportToContainer(icBeforeInstallObjects);
        SetTotalSize(GetTotalSize(false));
        SetDoneBytes(0);
        OnBeforeInstallObjects(this);
        // The base install does the work, and reports from the files come back through
        // HandleReport while Operation is ifsInstall.
        TFileRelated::DoInstall();
        ReportToContainer(icAfterInstallObjects);
    } catch (...) {
        try {
            // A failure while closing is swallowed, so the install's own exception is the one that
            // propagates.
            closing();
        } catch (...) {}
        throw;
    }
    closing();
}

// Op 1 compresses with no options, 2 runs Process and 3 copies; other values do nothing. Operation
// is set back to ifsNone afterwards in every case.
void TFileContainer::PerformOperation(int Op)
{
    try {
        switch (Op) {
        case 1:
            Compress(0);
            break;
        case 2:
            Process();
            break;
        case 3:
            CopyFiles();
            break;
        default:
            break;
        }
    } catch (...) {
        SetOperation(ifsNone);
        throw;
    }
    SetOperation(ifsNone);
}

}  // namespace kit
