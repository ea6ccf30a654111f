// TFileRelated: which archive holds an object, where its net archive lies,
// and the download of that archive with its record under the instance key.
#include <cmath>

#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/NetDownloadCheck.h"
#include "kit/NotificationParameters.h"
#include "kit/cmp_TFileContainer.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

namespace kit {

namespace {

// Root key passed to RegReadString and RegWriteString, so the download record is read and written
// under the machine-wide hive rather than per user.
constexpr int MachineRoot = 4;  // HKEY_LOCAL_MACHINE
// Value name under the instance subkey that holds the full path of a downloaded archive.
constexpr const char* LocalFileValue = "LocalFile";

// True for a container-archive or main-archive specifier, which names the archive file itself so
// that archiveFile_ adds nothing to the path; a null specifier gives false.
bool NamesWholeArchive(const TCustomPathSpecifier* Specifier)
{
    return Specifier && (ClassOf<TpsContainerArchiveFile>()->IsInstance(*Specifier) ||
                         ClassOf<TpsMainArchiveFile>()->IsInstance(*Specifier));
}

// The instance subkey of an object; empty when there is no instance key or
// the object has no name (nothing is then read or written).
std::string InstanceSubkey(const std::string& Name)
{
    // Trimming is used only for the test: a name made of spaces counts as empty, but the untrimmed
    // name is what gets appended.
    if (rtl::Trim(Name).empty() || rtl::Trim(InstanceKeyPath).empty())
        return {};
    return AppendBackslash(InstanceKeyPath) + Name;
}

}  // namespace

TFileRelated::TFileRelated(rtl::TComponent* Owner) : TInstallObject(Owner) { SetProcessable(true); }

TFileRelated::~TFileRelated() { AnnounceRemoval(); }

// --- archive settings -----------------------------------------------------------------

void TFileRelated::SetContainer(TInstallContainer* Value)
{
    // Setting the same container again does nothing, so the archive type chosen below is not
    // reset.
    if (Value == Container())
        return;
    TInstallObject::SetContainer(Value);
    // While streaming in, the stored archive settings are kept as read; a default is picked only
    // for a change made after loading.
    if (IsLoading())
        return;
    // An object placed inside another file-related object goes into that object's archive: the
    // type becomes the container-archive specifier and the file name is dropped. Moving out of
    // such a container drops a container-archive type and leaves no specifier.
    if (dynamic_cast<TFileRelated*>(Value)) {
        SetArchiveFileType(StandardSpecifier(ClassOf<TpsContainerArchiveFile>(), Owner()));
        archiveFile_.clear();
    } else if (archiveFileType_ && ClassOf<TpsContainerArchiveFile>()->IsInstance(*archiveFileType_)) {
        SetArchiveFileType(nullptr);
    }
}

void TFileRelated::SetArchiveFile(std::string_view Value)
{
    // Outside loading, a name given while a whole-archive specifier is set is discarded; during
    // loading the value is stored as streamed.
    if (!IsLoading() && NamesWholeArchive(archiveFileType_)) {
        archiveFile_.clear();  // the specifier names the whole archive itself
        return;
    }
    archiveFile_ = std::string(Value);
}

void TFileRelated::SetArchiveFileType(TCustomPathSpecifier* Value)
{
    // Marks the type as set explicitly, even when it is set to null.
    archiveFileTypeSet_ = true;
    if (!IsLoading() && Value) {
        // The specifier is validated against this object before it is stored; a whole-archive
        // specifier also clears archiveFile_, as SetArchiveFile would.
        Value->Validate(this);
        if (NamesWholeArchive(Value))
            archiveFile_.clear();
    }
    archiveFileType_ = Value;
    // Registers for a free notification, so that Notification can clear this pointer when the
    // specifier goes away.
    if (Value)
        Value->FreeNotification(this);
}

void TFileRelated::SetNetLocation(TCustomNetInstallLocation* Value)
{
    netLocation_ = Value;
    // Registers for a free notification so that a freed location is cleared through Notification.
    if (Value)
        Value->FreeNotification(this);
}

TArchiveSettings TFileRelated::ArchiveSettings() const
{
    // Captures the archive settings so that BuildSetup can redirect output to files.1 and then put
    // them back.
    return {addToArchive_, archiveFile_, archiveFileType_, Include()};
}

void TFileRelated::RestoreArchiveSettings(const TArchiveSettings& Settings)
{
    // Assigns the fields directly, bypassing SetArchiveFileType and SetArchiveFile. No validation
    // runs, and a whole-archive type does not clear the restored file name; only the free
    // notification is registered again.
    addToArchive_ = Settings.AddToArchive;
    archiveFileType_ = Settings.ArchiveFileType;
    if (archiveFileType_)
        archiveFileType_->FreeNotification(this);
    archiveFile_ = Settings.ArchiveFile;
    SetInclude(Settings.Include);
}

void TFileRelated::Notification(rtl::TComponent* Component, rtl::TOperation Operation)
{
    TInstallObject::Notification(Component, Operation);
    // After the base handling, only the removal of a non-null component matters here.
    if (Operation != rtl::TOperation::opRemove || !Component)
        return;
    if (Component == netLocation_)
        SetNetLocation(nullptr);
    // A freed specifier is cleared directly, leaving archiveFile_ and archiveFileTypeSet_ as they
    // were.
    if (Component == archiveFileType_)
        archiveFileType_ = nullptr;
}

void TFileRelated::Loaded()
{
    TInstallObject::Loaded();
    // A program restarted after a reboot picks up what it had downloaded.
    if (std::string path; FindLocalFile(path))
        localArchive_ = path;
}

std::string TFileRelated::GetArchivePath() const
{
    // With no specifier, the file name is the whole path; otherwise it is appended to the
    // specifier's folder for this object. For example, "C:\Build\" and "data.1" give
    // "C:\Build\data.1". Either way a trailing backslash is removed.
    if (!archiveFileType_)
        return StripBackslash(archiveFile_);
    return StripBackslash(archiveFileType_->GetPath(this) + archiveFile_);
}

// --- where a net archive lies --------------------------------------------------------------

TCustomNetInstallLocation* FindNetLocation(const TFileRelated* Obj)
{
    // Lookup order: the object's own location, then for an install file its file container's
    // location (found recursively), otherwise the global default, which may be null. An install
    // file whose container is not a TFileContainer gets null.
    if (!Obj)
        return nullptr;
    if (Obj->NetLocation())
        return Obj->NetLocation();
    if (dynamic_cast<const TCustomInstallFile*>(Obj) && Obj->Container()) {
        const auto* container = dynamic_cast<const TFileContainer*>(Obj->Container());
        return container ? FindNetLocation(container) : nullptr;
    }
    return DefaultNetLocation;
}

std::string TFileRelated::GetNetArchiveDir() const
{
    const TCustomNetInstallLocation* location = FindNetLocation(this);
    // Thrown as IEFileRel_NoNetLocation so that NetFilesOfBuild can skip objects without a
    // location.
    if (!location)
        throw IEFileRel_NoNetLocation(fmt, "Could not find a net install location for %s", {Name()});
    const TCustomLoginInformation& login = location->LoginInformation();
    const std::string host = SafeFileName(login.Hostname);
    // The folder is host\directory, or host\protocol root name when the directory is blank. For
    // example, host "srv" and directory "pub" (names SafeFileName leaves unchanged) give
    // "srv\pub".
    if (!rtl::Trim(login.Directory).empty())
        return host + "\\" + SafeFileName(login.Directory);
    return host + "\\" + std::string(ProtocolRootNames.at(login.Protocol));
}

// --- downloads ---------------------------------------------------------------------------------

bool TFileRelated::FindLocalFile(std::string& Path) const
{
    // Path is cleared first, so every false return leaves it empty.
    Path.clear();
    const std::string key = InstanceSubkey(Name());
    if (key.empty())
        return false;
    const std::string recorded = RegReadString(MachineRoot, key, LocalFileValue, "");
    // A record that points to a file which is gone counts as no download, so a fresh download
    // follows.
    if (rtl::Trim(recorded).empty() || !rtl::FileExists(recorded))
        return false;
    Path = recorded;
    return true;
}

std::string TFileRelated::FindLocalFile() const
{
    std::string path;
    // The result is ignored: path stays empty when nothing is found.
    FindLocalFile(path);
    return path;
}

bool TFileRelated::HasLocalArchive() const
{
    // The archive downloaded in this run counts first; failing that, one recorded by an earlier
    // run whose file still exists.
    if (!rtl::Trim(localArchive_).empty())
        return true;
    std::string path;
    return FindLocalFile(path);
}

void TFileRelated::RecordLocalFile(const std::string& Path)
{
    const std::string key = InstanceSubkey(Name());
    // Nothing is written without an instance subkey, or for a blank path.
    if (key.empty() || rtl::Trim(Path).empty())
        return;
    try {
        RegWriteString(MachineRoot, key, LocalFileValue, Path);
    } catch (const EIRCannotWriteValue&) {
        // The download stays valid for this run; only a resume would miss it.
    }
}

void TFileRelated::VerifyDownload(const std::string& Path, std::string_view RemoteName)
{
    // Any exception thrown here makes DownloadArchive delete the download and the reserved name.
    VerifyNetDownload(Path, RemoteName);
}

void TFileRelated::RemoveDownload(const std::string& ReservedFile)
{
    // Deletes the ".1" download and the reserved temporary file, then forgets the download, so
    // HasLocalArchive falls back to the registry record.
    if (!localArchive_.empty())
        rtl::DeleteFile(localArchive_);
    rtl::DeleteFile(ReservedFile);
    localArchive_.clear();
}

void TFileRelated::DownloadArchive()
{
    // A download recorded by an earlier run and still on disk is reused without contacting the
    // server.
    if (std::string recorded; FindLocalFile(recorded)) {
        localArchive_ = recorded;
        return;
    }
    TCustomNetInstallLocation* location = FindNetLocation(this);
    if (!location)
        throw rtl::Exception("Could not find a net install location for %s", {Name()});
    // The message depends on where the location came from: this object's own NetLocation property,
    // or the fallback found by FindNetLocation.
    if (!location->LoginInformation().IsFilledIn()) {
        if (netLocation_)
            throw IEFileRelated(fmt,
                                "%s could not install itself because the TNetLocation component's properties, in "
                                "the NetLocation property, have not been filled in",
                                {Name()});
        throw IEFileRelated(fmt,
                            "%s could not install itself because the LoginInformation property of the TInstall "
                            "component has not been properly filled in",
                            {Name()});
    }

    // The reserved temporary file keeps the name taken while its ".1"
    // sibling holds the download; both go together when the download fails.
    const std::string reserved = CreateTempFileName(true);
    // For example, a reserved "C:\Temp\ab12.tmp" gives the download file "C:\Temp\ab12.1", and an
    // object named "Core" fetches "Core.1" from the server.
    localArchive_ = rtl::ChangeFileExt(reserved, ".1");
    const std::string remoteName = Name() + ".1";
    // Progress goes to DataReceived while GetFile runs; the hook is cleared on every way out, so
    // the location stops calling into this object.
    location->DataReceivedHook = [this](rtl::TObject* Sender, const std::string& FileName, int Bytes, int TotalBytes,
                                        int FileSize, const void* Buffer) {
        DataReceived(Sender, FileName, Bytes, TotalBytes, FileSize, Buffer);
    };
    try {
        location->GetFile(remoteName, localArchive_);
    } catch (...) {
        location->DataReceivedHook.Clear();
        RemoveDownload(reserved);
        // A failure that follows a user abort is reported as the abort rather than as the transfer
        // error.
        if (NetDownloadAborted)
            throw EAIUserAbort();
        throw;
    }
    location->DataReceivedHook.Clear();
    // GetFile can also return normally after an abort; the partial file is dropped in the same
    // way.
    if (NetDownloadAborted) {
        RemoveDownload(reserved);
        throw EAIUserAbort();
    }
    try {
        VerifyDownload(localArchive_, remoteName);
    } catch (...) {
        RemoveDownload(reserved);
        throw;
    }
    // At design time the download is not recorded in the registry.
    if (!IsDesigning(this))
        RecordLocalFile(localArchive_);
}

void TFileRelated::DataReceived(rtl::TObject*, const std::string& FileName, int Bytes, int TotalBytes, int FileSize,
                                const void* Buffer)
{
    TDownloadStatusParameter status;
    status.Bytes = Bytes;
    status.FileName = FileName;
    status.FileSize = FileSize;
    status.TotalBytes = TotalBytes;
    // The rounded share of TotalBytes in FileSize: for example, 512 of 2048 gives 25. A zero or
    // negative FileSize gives 0 instead of a division by zero.
    status.PercentDone =
        FileSize > 0 ? static_cast<std::int32_t>(std::lround(static_cast<double>(TotalBytes) * 100.0 / FileSize)) : 0;
    // The same status goes first to the object's event, then to a broadcast, then to the
    // container's information event when there is a container.
    OnDataReceived(this, FileName, Bytes, TotalBytes, FileSize, Buffer);
    BroadcastMessage(this, nmDownloadStatus, &status);
    if (Container())
        Container()->DoInformationEventControl(this, icDownloadStatus, &status);
}

}  // namespace kit
