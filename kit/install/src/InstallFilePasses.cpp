// TCustomInstallFile: the compress, copy and install passes and the
// registrations that follow an install.
#include <memory>
#include <utility>

#include "InstallFileShared.h"
#include "kit/FileRegistration.h"
#include "kit/InUseReplacement.h"
#include "kit/InstallDriver.h"
#include "kit/InstallJournal.h"
#include "kit/KitState.h"
#include "kit/RunRecord.h"
#include "kit/NotificationParameters.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TVersion.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Exception.h"
#include "rtl/ScopeExit.h"

namespace kit {

namespace installfile {

[[noreturn]] void RaiseBlankArchive(const std::string& FileName)
{
    throw IECustomInstallFile(fmt,
                              "Cannot either compress or decompress the following file because it's archive file "
                              "property is blank. File is :%s",
                              {FileName});
}

[[noreturn]] void RaiseBlankDestination(const std::string& Name)
{
    throw IECustomInstallFile(fmt,
                              "Cannot compress,copy, or install the following file because it's destination "
                              "directory is blank. File is :%s",
                              {Name});
}

TTrvlCompress& CompressorFor(const std::string& Archive, std::unique_ptr<TTrvlCompress>& Private)
{
    if (ArchiveCompressor && CurrentInstall && rtl::SameText(Archive, CurrentInstall->ArchivePath()))
        return *ArchiveCompressor;
    Private = std::make_unique<TTrvlCompress>(nullptr);
    return *Private;
}

}  // namespace installfile

using namespace installfile;

namespace {

// The kit-wide compressor of the compress and copy passes, or a private one
// (held by Private) when the program has none.
TTrvlCompress& PassCompressor(std::unique_ptr<TTrvlCompress>& Private)
{
    if (ArchiveCompressor)
        return *ArchiveCompressor;
    Private = std::make_unique<TTrvlCompress>(nullptr);
    return *Private;
}

// Runs Body as one pass of File: an EAbort ends it quietly; State goes back
// to ifsNone and the end is broadcast in every case, and a failing broadcast
// never hides the pass's own error.
template <class Body>
void RunFilePass(TCustomInstallFile& File, Body&& body, void (*SetNone)(TCustomInstallFile&))
{
    try {
        body();
    } catch (const rtl::EAbort&) {
    } catch (...) {
        SetNone(File);
        try {
            File.BroadcastMessage(&File, nmOperationDone, nullptr);
        } catch (...) {}
        throw;
    }
    SetNone(File);
    File.BroadcastMessage(&File, nmOperationDone, nullptr);
}

}  // namespace

void TCustomInstallFile::ReportToContainer(TNotificationCode Code)
{
    if (Container())
        Container()->DoInformationEventControl(this, Code, this);
}

void TCustomInstallFile::RaiseUserAbort() { throw EAIUserAbort(); }

void TCustomInstallFile::SetState(TInstallFileState Value)
{
    try {
        switch (Value) {
        case ifsCompress:
            Compress();
            break;
        case ifsInstall:
            Process();
            break;
        case ifsCopying:
            Copy();
            break;
        case ifsNone:
            break;
        }
    } catch (...) {
        state_ = ifsNone;
        throw;
    }
    state_ = ifsNone;
}

// --- compress and copy -----------------------------------------------------------------------------

void TCustomInstallFile::Compress()
{
    state_ = ifsCompress;
    std::unique_ptr<TTrvlCompress> privateCompressor;
    TTrvlCompress* compressor = &PassCompressor(privateCompressor);
    RunFilePass(
        *this,
        [&] {
            OnBeforeCompress(this);
            ReportToContainer(icBeforeCompress);
            const std::string archive = TFileRelated::GetArchivePath();
            if (rtl::Trim(archive).empty())
                RaiseBlankArchive(fileName_);
            if (!Include())
                return;
            rtl::ForceDirectories(rtl::ExtractFileDir(archive));
            compressor->SetCompressedFile(archive);
            compressor->OnAborted = [this](rtl::TObject*) { RaiseUserAbort(); };
            compressor->OnStatus = [this](TTrvlCompress& c, const TlzhFileStats& s) { CompressorStatus(c, s); };
            rtl::TStringList files;
            files.Add(GetSourcePath());
            compressor->SetFilesToProcess(files);
            {
                // The compressor outlives the file: it keeps no handler of it.
                rtl::ScopeExit dropHandlers([compressor]() noexcept {
                    compressor->OnAborted.Clear();
                    compressor->OnStatus.Clear();
                });
                compressor->AddFiles(AddToArchive(), UniqueID());
            }
            compressedInBuild_ = 2;
            OnAfterCompress(this);
            ReportToContainer(icAfterCompress);
        },
        [](TCustomInstallFile& f) { f.state_ = ifsNone; });
}

void TCustomInstallFile::Copy()
{
    state_ = ifsCopying;
    std::unique_ptr<TTrvlCompress> privateCompressor;
    TTrvlCompress* compressor = &PassCompressor(privateCompressor);
    RunFilePass(
        *this,
        [&] {
            OnBeforeCopy(this);
            ReportToContainer(icBeforeCopy);
            if (!Include())
                return;
            if (rtl::Trim(GetDestPath()).empty())
                RaiseBlankDestination(Name());
            rtl::ForceDirectories(GetDestPath());
            compressor->OnStatus = [this](TTrvlCompress& c, const TlzhFileStats& s) { CompressorStatus(c, s); };
            compressor->SetOverwrite(overwriteMode_);
            {
                rtl::ScopeExit dropHandler([compressor]() noexcept { compressor->OnStatus.Clear(); });
                compressor->CopyFile(GetSourcePath(), GetFullDestPath());
            }
            OnAfterCopy(this);
            ReportToContainer(icAfterCopy);
        },
        [](TCustomInstallFile& f) { f.state_ = ifsNone; });
}

// --- install -------------------------------------------------------------------------------------------

void TCustomInstallFile::DoInstall()
{
    deferred_ = false;
    deferredName_.clear();
    newCopyName_.clear();
    try {
        ReportToContainer(icBeforeInstall);
        OnBeforeInstall(this);
    } catch (const rtl::EAbort&) {
        ReportToContainer(icInstallAborted);
        throw;  // the processing step skips the file: nothing is written for it
    }
    if (rtl::Trim(GetDestPath()).empty())
        RaiseBlankDestination(Name());

    const std::string fullDest = GetFullDestPath();
    // A move that an earlier run left for the next start of Windows would
    // put an older copy over the one this run writes, or over the one it
    // keeps as new enough: withdrawn first, whether the file is written or
    // not, or the run stops before it writes anything.
    WithdrawMovesOnto(GetDestPath(), destName_, Name());
    existedBefore_ = rtl::FileExists(fullDest);
    willInstall_ = false;
    const TOverwriteDecision decision =
        TVersionResource::CompareForOverwrite(fileVersion_, fullDest, overwriteMode_, fileDate_);
    willInstall_ = decision == odFailed || decision == odReplace;

    // A file to be written from a net archive: the archive is fetched before
    // anything is written, so a failed download leaves the old file alone.
    std::unique_ptr<TTrvlCompress> privateCompressor;
    const TDistributeType distribution = CurrentDistributeType();
    const bool fromNet = distribution != dtTraditional && (Net() || distribution == dtWeb);
    if (willInstall_) {
        if (std::string recorded; FindLocalFile(recorded))
            SetLocalArchive(recorded);
        if (fromNet && NeedsOwnArchive()) {
            DownloadArchive();
        } else if (auto* container = dynamic_cast<TFileContainer*>(Container());
                   fromNet && container && !container->HasLocalArchive()) {
            container->DownloadArchive();
        }
        try {
            ReplaceInUseFile();
        } catch (const rtl::EAbort&) {
            willInstall_ = false;
        }
    }
    if (!willInstall_) {
        ReportToContainer(icInstallSkipped);
        FinishInstall();
        OnAfterInstall(this);
        ReportToContainer(icAfterInstall);
        TFileRelated::DoInstall();
        return;
    }

    TTrvlCompress* compressor = nullptr;
    if (fromNet) {
        privateCompressor = std::make_unique<TTrvlCompress>(nullptr);
        compressor = privateCompressor.get();
    } else {
        compressor = &CompressorFor(GetArchivePath(), privateCompressor);
    }
    ExtractFromArchive(*compressor);
}

void TCustomInstallFile::ExtractFromArchive(TTrvlCompress& Compressor)
{
    state_ = ifsInstall;
    const auto closing = [this, &Compressor] {
        Compressor.OnNewDisk.Clear();
        Compressor.OnStatus.Clear();
        Compressor.OnAborted.Clear();
        if (Compressor.Abort() && ArchiveCompressor)
            ArchiveCompressor->SetAbort(true);
        try {
            BroadcastMessage(this, nmOperationDone, nullptr);
        } catch (...) {
            Compressor.SetAbort(true);
            state_ = ifsNone;
            throw;
        }
        state_ = ifsNone;
    };
    try {
        MakeFolders(GetDestPath());
        // Killed from here on, the run would leave the compressor's
        // temporary file, and the new copy under its waiting name: the next
        // run removes them.
        if (TRunRecord* record = CurrentInstall ? CurrentInstall->RunRecord() : nullptr) {
            record->NoteTempFolder(GetDestPath());
            if (!newCopyName_.empty())
                record->NoteScratchFile(rtl::IncludeTrailingPathDelimiter(GetDestPath()) + newCopyName_);
        }
        const std::string archive = GetArchivePath();
        if (rtl::Trim(archive).empty())
            RaiseBlankArchive(fileName_);
        Compressor.SetCompressedFile(archive);
        Compressor.SetExtractDirectory(GetDestPath());
        // Over an old file the new copy is written under its temporary name
        // and takes the old one's place only once it is whole; everything
        // after the extraction names its final place.
        Compressor.SetDestFileName(newCopyName_.empty() ? destName_ : newCopyName_);
        Compressor.SetOverwrite(overwriteMode_);
        Compressor.OnAborted = [this](rtl::TObject*) { RaiseUserAbort(); };
        Compressor.OnNewDisk = [this](TTrvlCompress& c, int disk, std::string& path) {
            CompressorNewDisk(c, disk, path);
        };
        Compressor.OnStatus = [this](TTrvlCompress& c, const TlzhFileStats& s) {
            CompressorStatus(c, s);
            // Cancel in the copy window sets the kit's compressor; an archive
            // other than the driver's (a download among them) unpacks through
            // a private one, which takes the request over and stops at its
            // next block.
            if (&c != ArchiveCompressor && ArchiveCompressor && ArchiveCompressor->Abort())
                c.SetAbort(true);
        };
        rtl::TStringList files;
        files.Add(GetSourcePath());
        Compressor.SetFilesToProcess(files);
        Compressor.ExtractFiles();
        PlaceNewCopy();

        FinishInstall();
        OnAfterInstall(this);
        ReportToContainer(icAfterInstall);
        TFileRelated::DoInstall();
    } catch (...) {
        try {
            closing();
        } catch (...) {}
        throw;
    }
    closing();
}

void TCustomInstallFile::PlaceNewCopy()
{
    TInstallJournal* const journal = CurrentInstall ? CurrentInstall->RunJournal() : nullptr;
    const std::string folder = rtl::IncludeTrailingPathDelimiter(GetDestPath());
    if (newCopyName_.empty()) {
        // Written where no file stood: on the disk before the uninstall
        // record, or the desktop's settings, name it as installed. After a
        // power loss they would otherwise name a file of zeros.
        const std::string path = folder + destName_;
        if (journal)
            journal->NoteNewFile(path);
        if (!FileFlush || !FileFlush(path))
            throw IECustomInstallFile(fmt, "%s cannot write the file %s through to the disk", {Name(), path});
        return;
    }
    const std::string temp = folder + newCopyName_;
    TInUseOutcome outcome;
    try {
        outcome = MoveNewCopyIn(GetDestPath(), destName_, newCopyName_);
    } catch (...) {
        // The old file stands; the copy that could not take its place goes.
        rtl::DeleteFile(temp);
        throw;
    }
    if (outcome.Deferred) {
        deferred_ = true;
        deferredName_ = outcome.TempName;
        if (journal)
            journal->NoteWaitingCopy(temp, outcome.Schedule);
    } else if (outcome.SetAsideName.empty()) {
        if (journal)
            journal->NoteNewFile(folder + destName_);
    } else if (journal) {
        // The old copy waits until the whole run has succeeded.
        journal->NoteReplacedFile(folder, destName_, outcome.SetAsideName);
    } else {
        DropSetAsideFile(folder, outcome.SetAsideName);
    }
}

void TCustomInstallFile::ReplaceInUseFile()
{
    OnReplacing(this);
    BroadcastMessage(this, nmReplacing, this);
    if (Container())
        Container()->DoInformationEventControl(this, icReplacing, this);
    willInstall_ = true;
    // Nothing is moved yet: an old file stays whole under its name until the
    // new copy, written under this name, is complete.
    newCopyName_ = NewCopyName(GetDestPath(), destName_);
}

TInUseOutcome TCustomInstallFile::MoveNewCopyIn(const std::string& DestFolder, const std::string& Name,
                                                const std::string& TempName)
{
    return kit::PutNewCopyInPlace(DestFolder, Name, TempName, this->Name());
}

void TCustomInstallFile::FinishInstall()
{
    if (registerAsHelp_)
        RegisterHelp();
    // One count per product that uses the file: an update of a product that
    // counted it already leaves the count as it is.
    const bool countedBefore = CurrentInstall && CurrentInstall->ListedByEarlierInstallation(GetFullDestPath());
    if (updateDLLCounter_ && !countedBefore && !UpdateSharedDLLCount())
        throw IECustomInstallFile(fmt, "Cannot update the DLL count for the following file :%s:", {fileName_});
    // The copy this run wrote (or kept) at its place, or the one waiting
    // there for the restart: what the archive held, in the folder of the
    // installation, never what lies in the source folder now.
    TakeServerMarkFrom(deferred_ ? rtl::IncludeTrailingPathDelimiter(GetDestPath()) + deferredName_
                                 : GetFullDestPath());
    if (deferred_ && CurrentInstall) {
        CurrentInstall->AddUnfinished(Name(), 0);
        return;
    }
    if (!activeX_)
        return;
    try {
        RegisterActiveX();
    } catch (const std::exception&) {
        if (RaiseRegistrationErrors || !RegistrationRetryList)
            throw;
        if (RegistrationRetryList->IndexOf(this) < 0)
            RegistrationRetryList->Add(this);
    }
}

void TCustomInstallFile::ResumeAfterReboot()
{
    // The copy the restart put in place.
    TakeServerMarkFrom(GetFullDestPath());
    if (activeX_)
        RegisterActiveX();
}

void TCustomInstallFile::TakeServerMarkFrom(const std::string& Copy)
{
    if (!activeX_ && IsOLESelfRegister(Copy))
        activeX_ = true;
}

// --- registration: the final place of the file -------------------------------------------------

void TCustomInstallFile::RegisterHelp() { RegisterHelpFile(destName_, GetDestPath()); }

bool TCustomInstallFile::UpdateSharedDLLCount() { return kit::UpdateSharedDLLCount(GetFullDestPath(), Name()); }

void TCustomInstallFile::RegisterActiveX()
{
    // Through the two overridables, so that a descendant's way of
    // registering a server is the one used.
    if (rtl::UpperCase(rtl::ExtractFileExt(fileName_)) == ".EXE")
        RegisterEXEServer();
    else
        RegisterDLLServer();
}

void TCustomInstallFile::RegisterDLLServer() { kit::RegisterDLLServer(GetDestPath(), destName_, Name()); }

void TCustomInstallFile::RegisterEXEServer() { kit::RegisterEXEServer(GetDestPath(), destName_, Name()); }

bool TCustomInstallFile::IsOLESelfRegister(const std::string& Path)
{
    try {
        return kit::IsOLESelfRegister(Path);
    } catch (...) {
        return false;  // a file that cannot be read is not self-registering
    }
}

}  // namespace kit
