// TCustomInstallFile: the compressor's progress and disk requests, and the
// information read from the source file or the archive.
#include <memory>

#include "InstallFileShared.h"
#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/NotificationParameters.h"
#include "kit/TranslateText.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TVersion.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "vcl/MessageDialog.h"

namespace kit {

using namespace installfile;

// --- the compressor's requests -----------------------------------------------------------------

void TCustomInstallFile::CompressorStatus(TTrvlCompress&, const TlzhFileStats& Stats)
{
    // Both percentages go to OnStatus first, then the whole record goes out as a broadcast.
    // TotalBytes is narrowed to 32 bits, while FileStats keeps the full figures.
    TFileStatusParameter status;
    status.FileBytes = Stats.FileBytesDone;
    status.FilePercentDone = Stats.FilePercent;
    status.FileName = fileName_;
    status.FileStats = Stats;
    status.TotalBytes = static_cast<std::int32_t>(Stats.TotalBytesDone);
    status.TotalPercentDone = Stats.TotalPercent;
    OnStatus(this, Stats.FilePercent, Stats.TotalPercent);
    BroadcastMessage(this, nmFileStatus, &status);
    // The state picks the container's code. For example, a copy in progress (ifsCopying) sends
    // icCopyStatus. With ifsNone the broadcast has already gone out, but the container is not
    // told.
    TNotificationCode code = 0;
    switch (state_) {
    case ifsCompress:
        code = icCompressStatus;
        break;
    case ifsInstall:
        code = icInstallStatus;
        break;
    case ifsCopying:
        code = icCopyStatus;
        break;
    case ifsNone:
        return;
    }
    // The container receives the file together with the status record.
    TParameterList list{this, &status};
    if (Container())
        Container()->DoInformationEventControl(this, code, &list);
}

void TCustomInstallFile::CompressorNewDisk(TTrvlCompress& Compressor, int DiskNumber, std::string& Path)
{
    // The flag is cleared on entry, on every exit and on an exception, so only an answer given
    // during this one request can hold back the message box.
    diskRequestAnswered_ = false;
    try {
        TDiskParameter disk;
        disk.NewDisk = DiskNumber;
        // The suggested folder is the archive's own, without its trailing backslash.
        disk.Path = StripBackslash(rtl::ExtractFilePath(GetArchivePath()));
        TParameterList list{this, &disk};
        // The handler edits a copy of the path, and its result replaces the suggestion before the
        // broadcast.
        if (OnNewDisk) {
            std::string path = disk.Path;
            OnNewDisk(this, DiskNumber, path);
            disk.Path = path;
        }
        BroadcastMessage(this, nmChangeDisk, &list);
        if (Container())
            Container()->DoInformationEventControl(this, icChangeDisk, &list);
        // The box appears only when there is no handler and no one answered. OK clears the abort
        // flag and Cancel sets it.
        if (!OnNewDisk && !diskRequestAnswered_) {
            const std::string text = FormatTranslated("Please insert disk #%d", {DiskNumber});
            const vcl::TModalResult answer = vcl::MessageDlg(text, vcl::mtInformation, vcl::mbOKCancel);
            Compressor.SetAbort(answer == vcl::mrCancel);
        }
        // The chosen folder is returned with no trailing backslash, whoever supplied it.
        Path = StripBackslash(disk.Path);
    } catch (...) {
        diskRequestAnswered_ = false;
        throw;
    }
    diskRequestAnswered_ = false;
}

// --- information -----------------------------------------------------------------------------------

void TCustomInstallFile::ReadInfoFromFile()
{
    const std::string source = GetSourcePath();
    const std::optional<rtl::TDateTime> date = FileDateStamp(source);
    // The size is read only when the date could be, so a file that is missing gives -1 and the
    // throw below.
    const std::int64_t size = date ? rtl::FileSize(source) : -1;
    if (!date || size < 0)
        throw IECustomInstallFile(
            fmt, "Could not open or find the following file when trying to read the Size, Date, and Version :%s",
            {source});
    fileDate_ = *date;
    // Sizes above the 32-bit range do not fit here.
    fileSize_ = static_cast<std::int32_t>(size);
    TVersionResource& reader = VersionReader();
    reader.SetFileName(source);
    SetFileVersion(reader.VersionInfo().FileVersion);
}

void TCustomInstallFile::ReadInfoFromArchive()
{
    // During an install run, the archive is read only once.
    if (IsInstallRunning() && ArchiveInfoRead())
        return;
    const TDistributeType distribution = CurrentDistributeType();
    // A traditional layout, or a traditional net layout without the net, reads from the archive
    // path itself.
    if (distribution == dtTraditional || (distribution == dtTraditionalNet && !Net())) {
        ReadInfoFromArchiveFile(GetArchivePath());
        return;
    }
    if (NeedsOwnArchive() && HasLocalArchive()) {
        // When the local archive name is blank, the file found locally is used instead.
        ReadInfoFromArchiveFile(rtl::Trim(LocalArchive()).empty() ? FindLocalFile() : LocalArchive());
        return;
    }
    // A file container without a local archive leaves the fields unchanged and throws nothing.
    if (auto* container = dynamic_cast<TFileContainer*>(Container())) {
        if (container->HasLocalArchive())
            ReadInfoFromArchiveFile(container->GetLocalArchivePath());
        return;
    }
    throw IECustomInstallFile(fmt,
                              "%s cannot perform ReadInfoFromArchive because either no container is assigned or the "
                              "container is not TFileContainer",
                              {Name()});
}

void TCustomInstallFile::ReadInfoFromArchiveFile(const std::string& Archive)
{
    if (rtl::Trim(Archive).empty())
        RaiseBlankArchive(fileName_);
    // This holds the compressor only when the archive is not the driver's own, and it frees it
    // when the method returns.
    std::unique_ptr<TTrvlCompress> privateCompressor;
    TTrvlCompress& compressor = CompressorFor(Archive, privateCompressor);
    compressor.SetCompressedFile(Archive);
    const int index = compressor.GetIndexByUID(UniqueID());
    // If the file is not in this archive, nothing is changed and the info stays unread, so a later
    // call tries again.
    if (index < 0)
        return;
    const TlzhFileStats stats = compressor.GetStats(index);
    compressedSize_ = stats.CompressedSize;
    fileDate_ = stats.Header.FileDate;
    fileSize_ = stats.OriginalSize;
    SetFileVersion(stats.Header.FileVersion);
    // This makes a later call during the install return at once.
    SetArchiveInfoRead(true);
}

}  // namespace kit
