// What the driver reads before it installs: where files.1 lies inside a
// self-extracting setup, and the information of every file, from the
// archives and, for a net distribution, from the server's list of files.
#include <cstdint>
#include <optional>

#include "kit/ExtractionInfo.h"
#include "kit/FileListRecord.h"
#include "kit/KitState.h"
#include "kit/NetDownloadCheck.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Streams.h"
#include "rtl/Unicode.h"
#include "vcl/Screen.h"

namespace kit {

namespace {

constexpr const char* RemoteFileListName = "filelist.lst";

// Deletes the file when it goes out of scope.
class TTemporaryFile {
public:
    explicit TTemporaryFile(std::string Path) : path_(std::move(Path)) {}
    ~TTemporaryFile() { rtl::DeleteFile(path_); }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

[[noreturn]] void RaiseShortFileList(const std::string& Path)
{
    throw IEInstall(fmt, "Cannot read the remote list of files: %s", {Path});
}

}  // namespace

SelfExtractTrailer TCustomInstall::ReadExtractionInfo(std::string_view FileName) const
{
    return ::kit::ReadExtractionInfo(FileName);
}

void TCustomInstall::ReadSelfExtractOffset() { ::kit::ReadSelfExtractOffset(GetArchivePath()); }

void TCustomInstall::ReadInfoFromArchive()
{
    if (archiveInfoDone_)
        return;
    OnBeforeReadArchiveInfo(this);
    BroadcastMessage(this, nmBeforeReadArchiveInfo, nullptr);
    {
        std::optional<vcl::TCursorGuard> hourglass;
        if (mainWindow_)
            hourglass.emplace();
        ShowStatus("Reading file information...");
        try {
            ReadFileList();
        } catch (...) {
            HideStatus();
            throw;
        }
        HideStatus();
    }
    archiveInfoDone_ = true;
    OnAfterReadArchiveInfo(this);
    BroadcastMessage(this, nmAfterReadArchiveInfo, nullptr);
}

void TCustomInstall::ReadFileList()
{
    TFileContainer::ReadInfoFromArchive();
    if (distributeType_ == dtTraditional)
        return;
    TCustomNetInstallLocation* location = NetLocation() ? NetLocation() : DefaultNetLocation;
    if (!location)
        throw IEInstallNetLocNil(
            "Must assign a net location via the NetLocation property before you can set the distribute type");

    const TTemporaryFile list(CreateTempFileName(false));
    location->GetFile(RemoteFileListName, list.Path());
    // The list comes from the server: it is used only when it is the one the
    // build made (its digest is in the list beside this program).
    VerifyNetDownload(list.Path(), RemoteFileListName);

    std::optional<rtl::TFileStream> in;
    try {
        in.emplace(list.Path(), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const rtl::EStreamError&) {
        RaiseShortFileList(list.Path());
    }
    std::uint8_t countBytes[4];
    if (in->Read(countBytes, sizeof countBytes) != sizeof countBytes)
        RaiseShortFileList(list.Path());
    const std::int32_t count = static_cast<std::int32_t>(countBytes[0] | countBytes[1] << 8 | countBytes[2] << 16 |
                                                         static_cast<std::uint32_t>(countBytes[3]) << 24);
    // Record by record: the count is the server's word, never an allocation.
    for (std::int32_t i = 0; i < count; ++i) {
        FileListRecord::Bytes bytes{};
        if (in->Read(bytes.data(), bytes.size()) != bytes.size())
            RaiseShortFileList(list.Path());
        FileListRecord record;
        try {
            record = FileListRecord::Decode(bytes);
        } catch (const EFileListFormat&) {
            RaiseShortFileList(list.Path());
        }
        ApplyFileListEntry(record.Name, record.FileVersion, record.FileSize, record.FileDate);
    }
}

void TCustomInstall::ApplyFileListEntry(std::string_view Name, std::string_view Version, std::int32_t Size,
                                        rtl::TDateTime Date)
{
    if (!InstallFileList)
        return;
    for (int i = 0; i < InstallFileList->Count(); ++i) {
        TCustomInstallFile* file = InstallFileList->GetItem(i);
        if (!rtl::SameText(file->Name(), Name))
            continue;
        file->SetFileSize(Size);
        file->SetFileDate(Date);
        file->SetFileVersion(Version.substr(0, FileListRecord::FileVersionCapacity));
        return;
    }
}

}  // namespace kit
