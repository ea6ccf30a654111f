// The install objects that live in archives, and the containers of files.
//
//   TFileRelated        an object whose data is in an archive: which archive,
//                       whether it comes from a server, the download of its
//                       net archive and the record of that download
//   TFileContainer      a group of files and sub-containers: the three passes
//                       (compress, copy, install), the sizes behind the
//                       progress percentages, the reports of its children
//   TInstallFileGroup   the published file group
//   TCompressOptions    the option bits of the compress pass
//   TInstallFileState   the pass under way
//   FindNetLocation     the server an object's net archive comes from
//
// A net archive is named after its object with the extension ".1"; in the
// build folder it lies below GetNetArchiveDir, mirroring the server. A
// download is recorded under the install instance key, so a run resumed
// after a reboot finds it again instead of downloading it once more.
// Windows only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/archive/TrvlCompress.h"
#include "kit/NotificationParameters.h"
#include "kit/cmp_TInstallContainer.h"
#include "kit/cmp_TNetInstallLocation.h"
#include "rtl/StringList.h"

namespace kit {

class TCustomInstallFile;
class TFileContainer;

enum TInstallFileState : std::uint8_t {
    ifsNone = 0,
    ifsCompress = 1,
    ifsInstall = 2,
    ifsCopying = 3,
};

// The option bits of TFileContainer::Compress; they add up. 8 and 16
// together are refused. A build passes 46 for a traditional distribution,
// 54 for a web one and 38 for a traditional one with net files.
using TCompressOptions = std::uint8_t;
inline constexpr TCompressOptions coRelocateArchives = 2;  // foreign archives go below the container's folder
inline constexpr TCompressOptions coBuild = 4;             // set by every build; no effect here
inline constexpr TCompressOptions coForceNetFilesLocal = 8;
inline constexpr TCompressOptions coForceFilesNet = 16;
inline constexpr TCompressOptions coIncludeExcluded = 32;

using TInstallFileNotifyEvent = rtl::Event<TCustomInstallFile*>;
// The file; FilePercentDone; TotalPercentDone.
using TInstallFileStatusEvent = rtl::Event<TCustomInstallFile*, int, int>;
// The file; the disk needed; the folder where it is expected (a handler may change it).
using TInstallFileNewDiskEvent = rtl::Event<TCustomInstallFile*, int, std::string&>;
// The container; whether the compressor was aborted.
using TAfterInstallObjectsEvent = rtl::Event<TFileContainer*, bool>;

// The archive settings the compress pass changes on a child for the length
// of the child's compression, and puts back afterwards.
struct TArchiveSettings {
    TlzhCommand AddToArchive = lzcOverwrite;
    std::string ArchiveFile;
    TCustomPathSpecifier* ArchiveFileType = nullptr;
    bool Include = true;
};

class TFileRelated : public TInstallObject, public TArchiveLocated {
public:
    explicit TFileRelated(rtl::TComponent* Owner);
    ~TFileRelated() override;

    // --- attributes -------------------------------------------------------------
    // The object's archive on this machine: its downloaded net archive during
    // an install, the container's net archive being written during a build.
    const std::string& LocalArchive() const noexcept { return localArchive_; }
    void SetLocalArchive(std::string Value) { localArchive_ = std::move(Value); }

    TlzhCommand AddToArchive() const noexcept { return addToArchive_; }
    void SetAddToArchive(TlzhCommand Value) noexcept { addToArchive_ = Value; }

    // ReadInfoFromArchive has run on the container; never cleared.
    bool ArchiveInfoRead() const noexcept { return archiveInfoRead_; }

    // Appended unchanged to the folder of ArchiveFileType.
    const std::string& ArchiveFile() const noexcept { return archiveFile_; }
    TCustomPathSpecifier* ArchiveFileType() const noexcept { return archiveFileType_; }
    bool Net() const noexcept { return net_; }
    TCustomNetInstallLocation* NetLocation() const noexcept { return netLocation_; }

    TDataReceivedEvent OnDataReceived;

    // --- operations ---------------------------------------------------------------
    // The relative folder of the object's net archive in the build folder: the
    // server's host name and folder, each made a safe file name. Raises
    // IEFileRel_NoNetLocation when no location serves the object. A program
    // that never keeps net archives in sub-folders gives its own answer.
    virtual std::string GetNetArchiveDir() const;
    // The path of a download recorded under the instance key that still
    // exists; empty when there is none.
    std::string FindLocalFile() const;
    bool FindLocalFile(std::string& Path) const;

    // The settings the compress pass saves and changes; assigned without the
    // setters' rules (the saved values were valid together).
    TArchiveSettings ArchiveSettings() const;
    void RestoreArchiveSettings(const TArchiveSettings& Settings);

    // --- overridables ---------------------------------------------------------------
    // Progress of a download (the net location calls it during GetFile).
    virtual void DataReceived(rtl::TObject* Sender, const std::string& FileName, int Bytes, int TotalBytes,
                              int FileSize, const void* Buffer);
    // Fetches the object's net archive into LocalArchive, unless a recorded
    // download exists; checks it against the build's digest list and records
    // it. A failed or cancelled download leaves no file behind.
    virtual void DownloadArchive();
    // LocalArchive is set, or a recorded download exists.
    virtual bool HasLocalArchive() const;
    // Records Path as this object's download under the instance key; a failed
    // write is ignored (the download stays valid for this run).
    virtual void RecordLocalFile(const std::string& Path);
    virtual void SetArchiveFile(std::string_view Value);
    virtual void SetArchiveFileType(TCustomPathSpecifier* Value);
    virtual void SetNet(bool Value) { net_ = Value; }
    virtual void SetNetLocation(TCustomNetInstallLocation* Value);
    // Without ArchiveFileType: ArchiveFile; otherwise the specifier's folder
    // followed by ArchiveFile; one trailing backslash removed.
    std::string GetArchivePath() const override;

    void SetContainer(TInstallContainer* Value) override;
    void Loaded() override;
    void Notification(rtl::TComponent* Component, rtl::TOperation Operation) override;

protected:
    void SetArchiveInfoRead(bool Value) noexcept { archiveInfoRead_ = Value; }
    // The check of a finished download against the build's digest list; a
    // mismatch deletes the download and raises.
    virtual void VerifyDownload(const std::string& Path, std::string_view RemoteName);

private:
    void RemoveDownload(const std::string& ReservedFile);

    std::string localArchive_;
    TlzhCommand addToArchive_ = lzcOverwrite;
    bool archiveInfoRead_ = false;
    std::string archiveFile_;
    TCustomPathSpecifier* archiveFileType_ = nullptr;
    bool archiveFileTypeSet_ = false;
    bool net_ = true;
    TCustomNetInstallLocation* netLocation_ = nullptr;
};

// Obj's own location; for an install file in a file container, the
// container's; for anything else the install driver's (DefaultNetLocation).
// nullptr when none serves it.
TCustomNetInstallLocation* FindNetLocation(const TFileRelated* Obj);

class TFileContainer : public TFileRelated, public TGroupNamed {
public:
    explicit TFileContainer(rtl::TComponent* Owner);
    // Destroys the container's install files with it.
    ~TFileContainer() override;

    // --- attributes -------------------------------------------------------------
    // Bytes the current pass handles in all, and bytes of the files it finished.
    std::int32_t TotalSize() const noexcept { return totalSize_; }
    void SetTotalSize(std::int32_t Value) noexcept { totalSize_ = Value; }
    std::int32_t DoneBytes() const noexcept { return doneBytes_; }
    void SetDoneBytes(std::int32_t Value) noexcept { doneBytes_ = Value; }

    bool AllowChangeDir() const noexcept { return allowChangeDir_; }
    void SetAllowChangeDir(bool Value) noexcept { allowChangeDir_ = Value; }
    bool AllowChoice() const noexcept { return allowChoice_; }
    void SetAllowChoice(bool Value) noexcept { allowChoice_ = Value; }
    const rtl::TStringList& Description() const noexcept { return *description_; }
    // Copies the lines.
    void SetDescription(const rtl::TStringList& Value);
    std::string GroupName() const override { return groupName_; }
    void SetGroupName(std::string Value) { groupName_ = std::move(Value); }
    // The pass under way; ifsNone outside the passes.
    TInstallFileState Operation() const noexcept { return operation_; }

    TInstallFileStatusEvent OnStatus;
    TInstallFileNewDiskEvent OnNewDisk;
    TInstallFileNotifyEvent OnReplacing;
    TAfterInstallObjectsEvent OnAfterInstallObjects;
    TInstallContainerNotifyEvent OnBeforeInstallObjects;

    // --- children -----------------------------------------------------------------
    int FileChildCount() const;
    TCustomInstallFile* FileChild(int Index) const;
    // Some install-file child has Net set.
    bool HasNetFiles() const;

    // --- sizes ------------------------------------------------------------------------
    // With Recursive, the included sub-containers count too; IncludeExcluded
    // counts every child. Byte counts saturate at the int32 range.
    virtual std::int32_t GetSize(bool IncludeExcluded, bool Recursive) const;
    virtual std::int32_t GetTotalSize(bool IncludeExcluded) const;
    virtual std::int32_t GetOwnSize(bool IncludeExcluded) const;
    virtual std::int32_t GetCompressedSize(bool IncludeExcluded) const;

    // --- passes ---------------------------------------------------------------------
    // The build's pass: every child into its archive, net children rerouted
    // to the net archives. Children get their archive settings back in every case.
    virtual void Compress(TCompressOptions Options);
    // Every file copied uncompressed to its destination.
    virtual void CopyFiles();
    // 1 Compress with no options, 2 Process, 3 CopyFiles, else nothing.
    virtual void PerformOperation(int Op);
    // The install pass (run by Process).
    void DoInstall() override;

    // --- lookups and reading ------------------------------------------------------
    virtual void FreeFiles();
    // The first install-file child whose source path is Path (case-insensitive).
    virtual TCustomInstallFile* FindFileBySource(std::string_view Path) const;
    // The downloaded archive of this container; raises IEFileContainer when
    // there is none yet.
    virtual std::string GetLocalArchivePath() const;
    virtual void ReadInfoFromArchive();
    virtual void ReadInfoFromFiles();
    // A net distribution needs the driver's location for this container's
    // net files that have none of their own.
    virtual bool NeedsNetLocation() const;

    // --- children's reports -------------------------------------------------------
    // Ignored while no pass runs; otherwise turned into this container's
    // events and broadcasts, then passed on to the container's container.
    void DoInformationEventControl(TInstallContainer* Sender, TNotificationCode Code, rtl::TObject* Param) override;
    int RegisteredType() const override { return FileContainerKind; }

protected:
    virtual void DoNewDisk(TCustomInstallFile* File, TDiskParameter& Disk);
    virtual void DoReplacing(TCustomInstallFile* File);
    virtual void DoStatus(TCustomInstallFile* File, TFileStatusParameter& Status);
    void SetOperation(TInstallFileState Value) noexcept { operation_ = Value; }
    // Reports Code with this container as parameter to the container's container.
    void ReportToContainer(TNotificationCode Code);

private:
    void HandleReport(TNotificationCode Code, rtl::TObject* Param);
    std::int32_t PercentOfTotal(std::int64_t Bytes) const;
    void CompressChild(TFileRelated& Child, TCompressOptions Options, const std::string& ArchiveDir);

    std::int32_t totalSize_ = 0;
    std::int32_t doneBytes_ = 0;
    bool allowChangeDir_ = true;
    bool allowChoice_ = true;
    std::unique_ptr<rtl::TStringList> description_ = std::make_unique<rtl::TStringList>();
    std::string groupName_;
    TInstallFileState operation_ = ifsNone;
};

class TInstallFileGroup : public TFileContainer {
public:
    // "Group #n" in a container holding n file containers, else "Unnamed File Group".
    explicit TInstallFileGroup(rtl::TComponent* Owner);

    // Destroys, last first, every file whose source file does not exist.
    virtual void RemoveMissingFiles();
};

}  // namespace kit
