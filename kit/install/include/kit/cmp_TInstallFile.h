// Install files: one file of a product, from its source at build time to its
// place on the target machine.
//
//   TInstallFileType     the kind of file, which decides its defaults
//   TCustomInstallFile   the file: settings, the three passes, the install
//                        step with the overwrite decision and the in-use
//                        replacement, registration and the uninstall entry
//   TInstallFile         the published install file
//   TUninstallEXE        the product's uninstaller: it also writes the entry
//                        in the system's list of installed programs
//
// A file that replaces an old one is written whole under a temporary name
// first; only then does the old copy move aside and the new one take its
// name. An old file in use is replaced at the next start of Windows instead.
// Every step after the extraction (help index, shared-library count, COM
// registration, uninstall entry) uses the file's final name, which is where
// the file will be. During a driver's run each change is noted in the run's
// record (InstallJournal.h), so that a failed run can undo it. Windows only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/FileListRecord.h"
#include "kit/InUseReplacement.h"
#include "kit/UninstallEntries.h"
#include "kit/UninstallLayout.h"
#include "kit/UniqueIDs.h"
#include "kit/cmp_TFileContainer.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/DateTime.h"

namespace kit {

enum TInstallFileType : std::uint8_t {
    iftNormal = 0,
    iftJustADLL = 1,
    iftApplicationSpecificDLL = 2,
    iftVendorSharedDLL = 3,
    iftSystemWideDLL = 4,
};

class TCustomInstallFile : private TUniqueIDHolder, public TFileRelated {
public:
    // Include, Net False, iftNormal; joins InstallFileList with the lowest free id.
    explicit TCustomInstallFile(rtl::TComponent* Owner);
    ~TCustomInstallFile() override;

    // The constructor, then IncludeFromDir and FileName from SourcePath
    // (through their setters); CreateInContainer then sets the container.
    template <class T = TCustomInstallFile>
    static T* CreateFromFile(rtl::TComponent* Owner, std::string_view SourcePath);
    template <class T = TCustomInstallFile>
    static T* CreateInContainer(rtl::TComponent* Owner, std::string_view SourcePath, TInstallContainer* Container);

    // --- settings (outside loading each setter goes through ApplySettings) -----------
    bool ActiveX() const noexcept { return activeX_; }
    virtual void SetActiveX(bool Value);
    const std::string& DestName() const noexcept { return destName_; }
    virtual void SetDestName(std::string_view Value);
    const std::string& FileName() const noexcept { return fileName_; }
    virtual void SetFileName(std::string_view Value);
    TInstallFileType FileType() const noexcept { return fileType_; }
    virtual void SetFileType(TInstallFileType Value);
    const std::string& IncludeFromDir() const noexcept { return includeFromDir_; }
    virtual void SetIncludeFromDir(std::string_view Value);
    void SetDestDir(std::string_view Value) override;
    void SetDestDirType(TCustomPathSpecifier* Value) override;
    void SetContainer(TInstallContainer* Value) override;

    // The defaults that follow from a change of any of these, applied together.
    void ApplySettings(TInstallContainer* NewContainer, std::string NewIncludeFromDir, std::string NewFileName,
                       std::string NewDestDir, std::string NewDestName, TCustomPathSpecifier* NewDestDirType,
                       TInstallFileType NewFileType, bool NewActiveX);

    // --- plain properties ---------------------------------------------------------------
    TOverwriteType OverwriteMode() const noexcept { return overwriteMode_; }
    void SetOverwriteMode(TOverwriteType Value) noexcept { overwriteMode_ = Value; }
    bool RegisterAsHelp() const noexcept { return registerAsHelp_; }
    void SetRegisterAsHelp(bool Value) noexcept { registerAsHelp_ = Value; }
    bool RunAfterInstall() const noexcept { return runAfterInstall_; }
    void SetRunAfterInstall(bool Value) noexcept { runAfterInstall_ = Value; }
    bool UpdateDLLCounter() const noexcept { return updateDLLCounter_; }
    void SetUpdateDLLCounter(bool Value) noexcept { updateDLLCounter_ = Value; }

    TInstallFileNotifyEvent OnBeforeInstall, OnAfterInstall, OnBeforeCompress, OnAfterCompress, OnBeforeCopy,
        OnAfterCopy, OnReplacing;
    TInstallFileStatusEvent OnStatus;
    TInstallFileNewDiskEvent OnNewDisk;

    // --- run-time state -----------------------------------------------------------------
    TInstallFileState State() const noexcept { return state_; }
    // Runs the pass Value names on this file (ifsInstall: Process); State is
    // ifsNone afterwards in every case.
    virtual void SetState(TInstallFileState Value);

    using TUniqueIDHolder::UniqueID;
    // The id stored with the file in its form: the file carries it at once;
    // while loading, the table of ids learns it in Loaded.
    void SetStoredUniqueID(int ID);

    std::int32_t FileSize() const noexcept { return fileSize_; }
    void SetFileSize(std::int32_t Value) noexcept { fileSize_ = Value; }
    std::int32_t CompressedSize() const noexcept { return compressedSize_; }
    void SetCompressedSize(std::int32_t Value) noexcept { compressedSize_ = Value; }
    rtl::TDateTime FileDate() const noexcept { return fileDate_; }
    void SetFileDate(rtl::TDateTime Value) noexcept { fileDate_ = Value; }
    const std::string& FileVersion() const noexcept { return fileVersion_; }
    // At most 20 characters are kept.
    void SetFileVersion(std::string_view Value);
    bool ExistedBefore() const noexcept { return existedBefore_; }
    bool WillInstall() const noexcept { return willInstall_; }
    bool Deferred() const noexcept { return deferred_; }
    // The temporary name a deferred file was extracted under (empty otherwise).
    const std::string& DeferredName() const noexcept { return deferredName_; }
    // The request for the next disk that the compressor made while this file
    // was extracted has been answered (by the container's handler or the
    // change-disk window): the file shows no prompt of its own. Cleared when
    // the request is over.
    bool DiskRequestAnswered() const noexcept { return diskRequestAnswered_; }
    void SetDiskRequestAnswered(bool Value) noexcept { diskRequestAnswered_ = Value; }
    std::uint8_t CompressedInBuild() const noexcept { return compressedInBuild_; }
    void SetCompressedInBuild(std::uint8_t Value) noexcept { compressedInBuild_ = Value; }

    // --- paths ----------------------------------------------------------------------------
    // IncludeFromDir, a backslash when needed, FileName.
    std::string GetSourcePath() const;
    // The destination folder, a backslash, DestName: the file's final place.
    std::string GetFullDestPath() const;
    // Travels in a net archive of its own: its own location, or an overwrite
    // decision that needs its version or date before the download.
    bool NeedsOwnArchive() const;
    // During the install of a net file, the downloaded archive that holds it.
    std::string GetArchivePath() const override;

    // --- passes ------------------------------------------------------------------------------
    virtual void Compress();
    virtual void Copy();
    void DoInstall() override;
    virtual void ReplaceInUseFile();
    virtual void ReadInfoFromFile();
    virtual void ReadInfoFromArchive();
    void ReadInfoFromArchiveFile(const std::string& Archive);
    // Registrations after the file was written or kept.
    virtual void FinishInstall();
    void RecordUninstall(const std::string& Key) override;
    // After the restart that put a deferred file in place: its COM server
    // registers itself.
    void ResumeAfterReboot() override;
    [[noreturn]] virtual void RaiseUserAbort();

    // --- registration with the system (thin calls with the final place) --------------
    virtual void RegisterHelp();
    virtual bool UpdateSharedDLLCount();
    virtual void RegisterActiveX();
    virtual void RegisterDLLServer();
    virtual void RegisterEXEServer();
    // Whether the version block of the file at Path marks a server that
    // registers itself. Asked only of the copy an install put in its place
    // (the archive's bytes, in the installation's folder), never of the
    // source: see TakeServerMarkFrom.
    virtual bool IsOLESelfRegister(const std::string& Path);

    int RegisteredType() const override { return InstallFileKind; }
    void Loaded() override;

protected:
    // The new copy is whole under TempName: the old file Name moves aside and
    // the new copy takes its place, or a file in use is arranged to be
    // replaced at the next start of Windows (kit::PutNewCopyInPlace).
    virtual TInUseOutcome MoveNewCopyIn(const std::string& DestFolder, const std::string& Name,
                                        const std::string& TempName);
    void ExtractFromArchive(TTrvlCompress& Compressor);
    void CompressorStatus(TTrvlCompress& Compressor, const TlzhFileStats& Stats);
    void CompressorNewDisk(TTrvlCompress& Compressor, int DiskNumber, std::string& Path);
    // Reports Code to the container with this file as parameter.
    void ReportToContainer(TNotificationCode Code);

private:
    // After the extraction: the new copy takes the old file's place, and the
    // change is noted in the run's record (or settled at once without one).
    void PlaceNewCopy();

    // ActiveX becomes true when Copy's version block marks it a server that
    // registers itself (a file named ".ocx" is one already by its name).
    void TakeServerMarkFrom(const std::string& Copy);
    void RecordActiveXEntry(const std::string& Key);
    void RecordFileEntry(const std::string& Key);

    bool activeX_ = false;
    std::string destName_;
    std::string fileName_;
    TInstallFileType fileType_ = iftNormal;
    std::string includeFromDir_;
    TOverwriteType overwriteMode_ = owAlways;
    bool registerAsHelp_ = false;
    bool runAfterInstall_ = false;
    bool updateDLLCounter_ = false;

    TInstallFileState state_ = ifsNone;
    std::int32_t fileSize_ = 0;
    std::int32_t compressedSize_ = 0;
    rtl::TDateTime fileDate_ = 0;
    std::string fileVersion_;
    bool existedBefore_ = false;
    bool willInstall_ = false;
    bool deferred_ = false;
    std::string deferredName_;
    std::string newCopyName_;  // the temporary name the new copy is written under; empty: its own name
    std::uint8_t compressedInBuild_ = 0;
    bool diskRequestAnswered_ = false;
};

class TInstallFile : public TCustomInstallFile {
public:
    using TCustomInstallFile::TCustomInstallFile;
};

class TUninstallEXE : public TCustomInstallFile {
public:
    // Net True.
    explicit TUninstallEXE(rtl::TComponent* Owner);
    // "DisplayName" and "UninstallString" (the uninstaller's path in quotes,
    // a blank, the product name) under Key; no Files entry of its own.
    void RecordUninstall(const std::string& Key) override;
};

// The file's record for filelist.lst: size, date, component name and
// version. Encoding it refuses a name longer than the record holds.
FileListRecord FileListRecordOf(const TCustomInstallFile& File);

// --- templates -------------------------------------------------------------------------------

template <class T>
T* TCustomInstallFile::CreateFromFile(rtl::TComponent* Owner, std::string_view SourcePath)
{
    auto file = std::make_unique<T>(Owner);
    file->SetIncludeFromDir(StripBackslash(rtl::ExtractFilePath(SourcePath)));
    file->SetFileName(rtl::ExtractFileName(SourcePath));
    return file.release();  // owned by Owner
}

template <class T>
T* TCustomInstallFile::CreateInContainer(rtl::TComponent* Owner, std::string_view SourcePath,
                                         TInstallContainer* Container)
{
    auto file = std::unique_ptr<T>(CreateFromFile<T>(Owner, SourcePath));
    file->SetContainer(Container);
    return file.release();  // owned by Owner
}

}  // namespace kit
