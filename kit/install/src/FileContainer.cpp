// TFileContainer: its children's reports, its sizes and its lookups;
// TInstallFileGroup.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/InstallDriver.h"
#include "kit/NotificationParameters.h"
#include "kit/cmp_TFileContainer.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "vcl/Screen.h"

namespace kit {

namespace {

// Clamps a 64-bit sum into the int32 range, so sizes and byte counts stop at the limit instead of
// wrapping; for example 3,000,000,000 becomes 2,147,483,647.
std::int32_t Saturated(std::int64_t Value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TFileContainer::TFileContainer(rtl::TComponent* Owner) : TFileRelated(Owner) {}

TFileContainer::~TFileContainer()
{
    description_.reset();
    FreeFiles();
}

void TFileContainer::SetDescription(const rtl::TStringList& Value)
{
    // Assigning the list to itself returns early, because clearing first would empty the source
    // before it is copied.
    if (&Value == description_.get())
        return;
    description_->Clear();
    description_->AddStrings(Value);
}

// --- children --------------------------------------------------------------------------------

int TFileContainer::FileChildCount() const { return CountOf<TCustomInstallFile>(); }

TCustomInstallFile* TFileContainer::FileChild(int Index) const { return Comp<TCustomInstallFile>(Index); }

// True as soon as any direct file child is marked Net; files inside nested containers are not
// looked at.
bool TFileContainer::HasNetFiles() const
{
    for (int i = 0; i < FileChildCount(); ++i)
        if (FileChild(i)->Net())
            return true;
    return false;
}

void TFileContainer::FreeFiles() { FreeChildrenOf<TCustomInstallFile>(); }

// Joins each direct file child's include folder and file name with AppendBackslash and compares
// the result case-insensitively with Path. Returns the first match, or null when none matches.
TCustomInstallFile* TFileContainer::FindFileBySource(std::string_view Path) const
{
    for (int i = 0; i < FileChildCount(); ++i) {
        TCustomInstallFile* file = FileChild(i);
        if (rtl::SameText(AppendBackslash(file->IncludeFromDir()) + file->FileName(), Path))
            return file;
    }
    return nullptr;
}

std::string TFileContainer::GetLocalArchivePath() const
{
    // The download of this run first: its record may have failed to be written.
    if (!rtl::Trim(LocalArchive()).empty() && rtl::FileExists(LocalArchive()))
        return LocalArchive();
    // Otherwise uses the recorded local file that FindLocalFile reports, and raises when neither
    // exists.
    if (std::string path; FindLocalFile(path))
        return path;
    throw IEFileContainer(fmt,
                          "%s has not yet downloaded the archive file and therefore cannot retrieve the path of the "
                          "archive file",
                          {Name()});
}

void TFileContainer::ReadInfoFromArchive()
{
    // The hourglass cursor stays up for the whole recursive read and is restored when the guard
    // leaves scope, also on an exception.
    const vcl::TCursorGuard hourglass;
    // Direct files are read first, then every nested container recursively. The flag is set only
    // after the whole subtree has been read, so a failure leaves it unset.
    for (int i = 0; i < FileChildCount(); ++i)
        FileChild(i)->ReadInfoFromArchive();
    for (int i = 0; i < ChildCount(); ++i)
        if (auto* container = dynamic_cast<TFileContainer*>(Child(i)))
            container->ReadInfoFromArchive();
    SetArchiveInfoRead(true);
}

void TFileContainer::ReadInfoFromFiles()
{
    const vcl::TCursorGuard hourglass;
    // The same recursion as ReadInfoFromArchive, but no flag is set afterwards.
    for (int i = 0; i < FileChildCount(); ++i)
        FileChild(i)->ReadInfoFromFile();
    for (int i = 0; i < ChildCount(); ++i)
        if (auto* container = dynamic_cast<TFileContainer*>(Child(i)))
            container->ReadInfoFromFiles();
}

bool TFileContainer::NeedsNetLocation() const
{
    // The traditional distribution never needs a net location. Otherwise, any included net file
    // without its own net location makes one necessary.
    if (CurrentDistributeType() == dtTraditional)
        return false;
    for (int i = 0; i < FileChildCount(); ++i) {
        const TCustomInstallFile* file = FileChild(i);
        if (file->Net() && file->Include() && !file->NetLocation())
            return true;
    }
    return false;
}

// --- sizes ------------------------------------------------------------------------------------

std::int32_t TFileContainer::GetSize(bool IncludeExcluded, bool Recursive) const
{
    // The sum is kept in 64 bits and saturated once at the end. Nested containers contribute their
    // own already saturated totals.
    std::int64_t size = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const TInstallObject* child = Child(i);
        // Excluded children, whether files or containers, are skipped unless IncludeExcluded is
        // set.
        if (!IncludeExcluded && !child->IsIncluded())
            continue;
        if (const auto* file = dynamic_cast<const TCustomInstallFile*>(child))
            size += file->FileSize();
        else if (const auto* container = dynamic_cast<const TFileContainer*>(child); container && Recursive)
            size += container->GetTotalSize(IncludeExcluded);
    }
    return Saturated(size);
}

std::int32_t TFileContainer::GetTotalSize(bool IncludeExcluded) const { return GetSize(IncludeExcluded, true); }

std::int32_t TFileContainer::GetOwnSize(bool IncludeExcluded) const { return GetSize(IncludeExcluded, false); }

std::int32_t TFileContainer::GetCompressedSize(bool IncludeExcluded) const
{
    // Unlike GetSize, nested containers are always summed here; there is no non-recursive form.
    std::int64_t size = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const TInstallObject* child = Child(i);
        if (!IncludeExcluded && !child->IsIncluded())
            continue;
        if (const auto* file = dynamic_cast<const TCustomInstallFile*>(child))
            size += file->CompressedSize();
        else if (const auto* container = dynamic_cast<const TFileContainer*>(child))
            size += container->GetCompressedSize(IncludeExcluded);
    }
    return Saturated(size);
}

std::int32_t TFileContainer::PercentOfTotal(std::int64_t Bytes) const
{
    // With a total of zero the result is 0 instead of a division by zero. For example, 250 of 1000
    // bytes gives 25, and bytes beyond the total give more than 100.
    if (totalSize_ == 0)
        return 0;
    return Saturated(std::llround(static_cast<double>(Bytes) * 100.0 / totalSize_));
}

// --- children's reports ----------------------------------------------------------------------

void TFileContainer::ReportToContainer(TNotificationCode Code)
{
    // A container without a parent drops its own reports.
    if (Container())
        Container()->DoInformationEventControl(this, Code, this);
}

void TFileContainer::DoInformationEventControl(TInstallContainer*, TNotificationCode Code, rtl::TObject* Param)
{
    // Reports that arrive while no pass runs are dropped and are not forwarded to the parent
    // either.
    if (operation_ == ifsNone)
        return;
    // The report is handled here first and then passed to the parent with the same Param, so each
    // enclosing level sees the same event.
    HandleReport(Code, Param);
    if (Container())
        Container()->DoInformationEventControl(this, Code, Param);
}

void TFileContainer::HandleReport(TNotificationCode Code, rtl::TObject* Param)
{
    // Only these codes go on to the switch, and each of them requires a non-null Param. Any code
    // inside the icInstallStatus to icChangeDisk range that is not listed in the switch ends in
    // its default case.
    const bool needsParameter = Code == icReplacing || (Code >= icInstallStatus && Code <= icChangeDisk) ||
                                Code == icDownloadStatus || Code == icInstallAborted || Code == icInstallSkipped;
    if (!needsParameter)
        return;
    if (!Param)
        throw IEFileContainer(fmt, "%s got a nil PO parameter", {Name()});

    switch (Code) {
    case icInstallStatus:
    case icCompressStatus:
    case icCopyStatus:
    case icChangeDisk: {
        // Status and disk codes carry a TParameterList with the file first and the status or disk
        // parameter second.
        const auto* list = dynamic_cast<const TParameterList*>(Param);
        if (!list)
            throw IEFileContainer("DoInformationEventControl--PO is not a TList object");
        if (list->Items.size() < 2)
            throw IEFileContainer("DoInformationEventControl--Not engouh parameters for status event");
        auto* file = dynamic_cast<TCustomInstallFile*>(list->Items[0]);
        // A disk change goes to DoNewDisk and is broadcast; it changes no byte counts.
        if (Code == icChangeDisk) {
            if (!file)
                throw IEFileContainer(fmt, "DoInformationEventControl says bad %d parameter", {1});
            auto* disk = dynamic_cast<TDiskParameter*>(list->Items[1]);
            if (!disk)
                throw IEFileContainer(fmt, "DoInformationEventControl says bad %d parameter", {2});
            DoNewDisk(file, *disk);
            BroadcastMessage(this, nmChangeDisk, Param);
            return;
        }
        if (!file)
            throw IEFileContainer("DoInformationEventControl says bad first parameter");
        auto* status = dynamic_cast<TFileStatusParameter*>(list->Items[1]);
        if (!status)
            throw IEFileContainer("DoInformationEventControl says bad second parameter");
        // The running total is the bytes of finished files plus this file's progress. For example,
        // 4000 done plus 500 of the current file give 4500, which PercentOfTotal turns into a
        // percent of totalSize_.
        status->TotalBytes = Saturated(static_cast<std::int64_t>(doneBytes_) + status->FileBytes);
        status->TotalPercentDone = PercentOfTotal(status->TotalBytes);
        DoStatus(file, *status);
        // doneBytes_ grows only when the file reports Finished, and then by its original size, so
        // the next file's status starts from there.
        if (status->FileStats.Finished)
            doneBytes_ = Saturated(static_cast<std::int64_t>(doneBytes_) + status->FileStats.OriginalSize);
        return;
    }
    case icInstallAborted:
    case icInstallSkipped: {
        auto* file = dynamic_cast<TCustomInstallFile*>(Param);
        if (!file)
            throw IEFileContainer("DoInformationEventControl says bad first parameter");
        // Aborted or skipped files are reported as 100% done, and their full FileSize is added to
        // doneBytes_, so later totals include them.
        TFileStatusParameter status;
        status.FileBytes = file->FileSize();
        status.FilePercentDone = 100;
        status.FileName = file->FileName();
        status.TotalBytes = Saturated(static_cast<std::int64_t>(doneBytes_) + status.FileBytes);
        status.TotalPercentDone = PercentOfTotal(status.TotalBytes);
        DoStatus(file, status);
        doneBytes_ = Saturated(static_cast<std::int64_t>(doneBytes_) + file->FileSize());
        return;
    }
    case icReplacing: {
        auto* file = dynamic_cast<TCustomInstallFile*>(Param);
        if (!file)
            throw IEFileContainer("DoInformationEventControl parameter is not TInstallFile");
        DoReplacing(file);
        return;
    }
    case icDownloadStatus: {
        auto* download = dynamic_cast<TDownloadStatusParameter*>(Param);
        if (!download)
            throw IEFileContainer(fmt, "The PO object passed to %s is not a TDownloadStatusParameter object", {Name()});
        // The container itself is passed as the sender, and the last argument is null.
        OnDataReceived(this, download->FileName, download->Bytes, download->TotalBytes, download->FileSize, nullptr);
        BroadcastMessage(this, nmDownloadStatus, download);
        return;
    }
    default:
        return;
    }
}

void TFileContainer::DoStatus(TCustomInstallFile* File, TFileStatusParameter& Status)
{
    OnStatus(File, Status.FilePercentDone, Status.TotalPercentDone);
    BroadcastMessage(this, nmFileStatus, &Status);
}

void TFileContainer::DoReplacing(TCustomInstallFile* File)
{
    OnReplacing(File);
    BroadcastMessage(this, nmReplacing, File);
}

void TFileContainer::DoNewDisk(TCustomInstallFile* File, TDiskParameter& Disk)
{
    // The handler may change the path through its reference. The result is written back into the
    // caller's disk parameter, so the sender sees the new path.
    std::string path = Disk.Path;
    if (OnNewDisk) {
        OnNewDisk(File, Disk.NewDisk, path);
        File->SetDiskRequestAnswered(true);  // the file shows no prompt of its own
    }
    Disk.Path = path;
}

// --- TInstallFileGroup --------------------------------------------------------------------------

TInstallFileGroup::TInstallFileGroup(rtl::TComponent* Owner) : TFileContainer(Owner)
{
    // A new group starts processable and included.
    SetProcessable(true);
    SetInclude(true);
    TInstallContainer* container = Container();
    // The name comes from the parent's container count, so a parent reporting 2 gives "Group #2";
    // a group without a parent gets the fixed name.
    SetGroupName(container ? "Group #" + std::to_string(container->ContainerCount()) : "Unnamed File Group");
}

void TInstallFileGroup::RemoveMissingFiles()
{
    // Walks backwards, so deleting a file does not shift the indices still to be visited.
    for (int i = FileChildCount() - 1; i >= 0; --i) {
        // Skips an index that lies beyond the current count if the list has become shorter than
        // expected.
        if (i >= FileChildCount())
            continue;
        TCustomInstallFile* file = FileChild(i);
        if (!rtl::FileExists(AppendBackslash(file->IncludeFromDir()) + file->FileName()))
            delete file;  // owned by its form, which lets a component go early
    }
}

}  // namespace kit
