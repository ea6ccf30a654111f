// The install step of a file that travels in an archive of its own on a web
// server (dtWeb, or dtTraditionalNet for a net file): the download in the
// install step, the archive it installs from, and what ReadInfoFromArchive
// reads before and after the download. The server is a folder here: the
// transfer itself has its tests with a real server (NetArchiveLoopback).
// Also: Cancel during an extraction ends the container's install as aborted,
// from the driver's archive and from a downloaded one.
#include <gtest/gtest.h>

#include <windows.h>

#include "FileTestObjects.h"
#include "RegistryScratch.h"
#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Registry.h"
#include "rtl/DataModule.h"
#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"

namespace {

using namespace kittest;

// A web location whose files are those of a local folder.
// Cancel pressed in the copy window at the first block of the file's
// extraction, and what the run reports at its end.
struct CancelRecord {
    int blocks = 0;
    std::vector<std::string> ends;
};

void CancelAtTheFirstBlock(kit::TCustomInstallFile& file, kit::TFileContainer& driver, CancelRecord& record)
{
    file.OnStatus = [&record](kit::TCustomInstallFile*, int, int) {
        if (++record.blocks == 1)
            kit::ArchiveCompressor->SetAbort(true);  // what Cancel in the copy window does
    };
    driver.OnAfterInstallObjects = [&record](kit::TFileContainer* Container, bool WasAborted) {
        record.ends.push_back(Container->Name() + (WasAborted ? " aborted" : " done"));
    };
}

class TFolderLocation : public kit::TNetInstallLocation {
public:
    explicit TFolderLocation(rtl::TComponent* Owner) : kit::TNetInstallLocation(Owner)
    {
        LoginInformation().Protocol = kit::ipHTTP;
        LoginInformation().Hostname = "downloads.example";
    }
    void GetFile(const std::string& RemoteName, const std::string& LocalFileName) override
    {
        fetched.push_back(RemoteName);
        const std::string source = folder + "\\" + RemoteName;
        if (!CopyFileW(rtl::Utf8ToWide(source).c_str(), rtl::Utf8ToWide(LocalFileName).c_str(), FALSE))
            throw rtl::Exception("The server has no file %s", {RemoteName});
        const int size = static_cast<int>(rtl::FileSize(LocalFileName));
        if (DataReceivedHook)
            DataReceivedHook(this, RemoteName, size, size, size, nullptr);
    }

    std::string folder;
    std::vector<std::string> fetched;
};

// A file whose downloads pass: the check against the build's digest list
// has tests of its own.
class TNetFile : public TLoggingFile {
public:
    using TLoggingFile::TLoggingFile;
    std::vector<std::string> checked;

protected:
    void VerifyDownload(const std::string& Path, std::string_view RemoteName) override
    {
        checked.push_back(std::string(RemoteName) + " " + std::to_string(rtl::FileSize(Path)));
    }
};

struct NetCase {
    const char* name;
    kit::TDistributeType distribution;
    bool net;
};

// A driver whose file F ("app.txt") the build put into an archive of its
// own, F.1, in the build's mirror of the server; the server serves that
// mirror. The program that installs has fresh objects: nothing downloaded.
class NetInstallStep : public ::testing::TestWithParam<NetCase> {
protected:
    void SetUp() override
    {
        kit::DefaultNetLocation = location;
        driver->SetArchiveFile(scratch.Text("build\\files.1"));
        driver->SetDestDir(scratch.Text("dest"));
        source = scratch.Write("src\\app.txt", "net content");
        file = kit::TCustomInstallFile::CreateInContainer<TNetFile>(&module, source, driver);
        file->SetName("F");
        file->SetNetLocation(location);
        driver->Compress(kit::coForceFilesNet | kit::coBuild);
        location->folder = scratch.Text("build\\" + file->GetNetArchiveDir());
        ownArchive = location->folder + "\\F.1";
        ASSERT_TRUE(rtl::FileExists(ownArchive));
        driver->SetLocalArchive("");
        file->SetLocalArchive("");
    }
    void TearDown() override { kit::DefaultNetLocation = nullptr; }

    TRegistryScratch registry;
    TScratchFolder scratch;
    rtl::TDataModule module;
    TFolderLocation* location = new TFolderLocation(&module);
    TFileDriver* driver = new TFileDriver(&module, "D");
    TNetFile* file = nullptr;
    std::string source, ownArchive;
};

TEST_P(NetInstallStep, FileIsDownloadedAndInstalledFromItsOwnArchive)
{
    driver->distributeType = GetParam().distribution;
    file->SetNet(GetParam().net);
    std::string archiveWhileInstalling;
    file->OnAfterInstall = [&](kit::TCustomInstallFile* Sender) { archiveWhileInstalling = Sender->GetArchivePath(); };
    driver->Process();

    EXPECT_EQ(location->fetched, std::vector<std::string>{"F.1"});
    EXPECT_EQ(file->checked, std::vector<std::string>{"F.1 " + std::to_string(rtl::FileSize(ownArchive))});
    EXPECT_EQ(ReadFile(scratch.Text("dest\\app.txt")), "net content");
    // The download, not the build's copy nor the driver's archive.
    ASSERT_FALSE(file->LocalArchive().empty());
    EXPECT_NE(file->LocalArchive(), ownArchive);
    EXPECT_EQ(archiveWhileInstalling, file->LocalArchive());
    // Outside the install step the file names the archive it is set to.
    EXPECT_EQ(file->GetArchivePath(), scratch.Text("build\\files.1"));
    rtl::DeleteFile(file->LocalArchive());
}

INSTANTIATE_TEST_SUITE_P(KitInstallFile, NetInstallStep,
                         ::testing::Values(NetCase{"WebFile", kit::dtWeb, false},
                                           NetCase{"NetFileOfATraditionalSetup", kit::dtTraditionalNet, true}),
                         [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

// Cancel in the copy window while a downloaded archive unpacks: the
// extraction stops at its next block, the file that was there before is
// back byte for byte, and the container reports its install as aborted.
TEST_P(NetInstallStep, CancelDuringTheDownloadsExtractionKeepsTheOldFile)
{
    driver->distributeType = GetParam().distribution;
    file->SetNet(GetParam().net);
    std::string content(400000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919 + i / 13) % 251);
    scratch.Write("src\\app.txt", content);
    driver->Compress(kit::coForceFilesNet | kit::coBuild);
    driver->SetLocalArchive("");
    file->SetLocalArchive("");
    const std::string old = "the file the user had, " + std::string(5000, 'o');
    scratch.Write("dest\\app.txt", old);

    ASSERT_NE(kit::ArchiveCompressor, nullptr);
    CancelRecord record;
    CancelAtTheFirstBlock(*file, *driver, record);
    EXPECT_THROW(driver->Process(), kit::EAIUserAbort);
    kit::ArchiveCompressor->SetAbort(false);

    EXPECT_EQ(location->fetched, std::vector<std::string>{"F.1"});
    EXPECT_EQ(record.blocks, 1);
    EXPECT_EQ(record.ends, std::vector<std::string>{"D aborted"});
    EXPECT_TRUE(ReadFile(scratch.Text("dest\\app.txt")) == old) << "the old file is not back as it was";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path() / "dest"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"app.txt"}) << "nothing beside the old file";
    if (!file->LocalArchive().empty())
        rtl::DeleteFile(file->LocalArchive());
}

// Where a net file reads its size, date and version from: its own download,
// the download recorded for a resumed run, or its container's download;
// with neither, nothing is read yet.
TEST_F(NetInstallStep, ReadInfoFromArchiveTakesTheDownloadThatExists)
{
    driver->distributeType = kit::dtWeb;
    const auto readSize = [&] {
        file->SetFileSize(0);
        file->ReadInfoFromArchive();
        return file->FileSize();
    };
    const std::string downloaded = scratch.Write("download\\tmp1.1", ReadFile(ownArchive));

    file->SetLocalArchive(downloaded);
    EXPECT_EQ(readSize(), 11) << "own download";

    kit::InstanceKeyPath = "\\Software\\Lumora\\Instance";
    kit::RegWriteString(4, kit::InstanceKeyPath + "\\F", "LocalFile", downloaded);
    file->SetLocalArchive(" ");
    EXPECT_EQ(readSize(), 11) << "download recorded for the resumed run";
    kit::InstanceKeyPath.clear();

    file->SetLocalArchive("");
    EXPECT_EQ(readSize(), 0) << "nothing downloaded yet";

    // A file in the container's archive: the container's download.
    file->SetNetLocation(nullptr);
    file->SetOverwriteMode(kit::owAlways);
    driver->SetLocalArchive(downloaded);
    EXPECT_EQ(readSize(), 11) << "container's download";
}

TEST_F(NetInstallStep, ReadInfoFromArchiveNeedsAFileContainer)
{
    driver->distributeType = kit::dtWeb;
    file->SetContainer(nullptr);
    try {
        file->ReadInfoFromArchive();
        ADD_FAILURE() << "no error";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "F cannot perform ReadInfoFromArchive because either no container is assigned or the "
                               "container is not TFileContainer");
    }
}

// A file missing on the server: the install step fails with the server's
// error and nothing is installed; the old file stays.
TEST_F(NetInstallStep, MissingDownloadInstallsNothing)
{
    driver->distributeType = kit::dtWeb;
    scratch.Write("dest\\app.txt", "old");
    rtl::DeleteFile(ownArchive);
    EXPECT_THROW(driver->Process(), rtl::Exception);
    EXPECT_EQ(ReadFile(scratch.Text("dest\\app.txt")), "old");
    EXPECT_EQ(file->LocalArchive(), "");
}

// --- Cancel during an extraction --------------------------------------------------------------

// The copy window's Cancel stops the kit's compressor at its next block: the
// file's install step ends with the user's abort, and the driver's container
// reports its install as aborted.
TEST(KitInstallFile, CancelDuringExtractionEndsTheInstallAsAborted)
{
    TRegistryScratch registry;
    TScratchFolder scratch;
    rtl::TDataModule module;
    auto* driver = new TFileDriver(&module, "D");
    driver->SetArchiveFile(scratch.Text("build\\files.1"));
    driver->SetDestDir(scratch.Text("dest"));
    std::string content(400000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919 + i / 13) % 251);
    const std::string source = scratch.Write("src\\big.bin", content);
    auto* file = kit::TCustomInstallFile::CreateInContainer<TLoggingFile>(&module, source, driver);
    file->SetName("F");
    driver->Compress(kit::coForceNetFilesLocal | kit::coBuild);

    ASSERT_NE(kit::ArchiveCompressor, nullptr);
    CancelRecord record;
    CancelAtTheFirstBlock(*file, *driver, record);
    EXPECT_THROW(driver->Process(), kit::EAIUserAbort);
    const bool compressorAborted = kit::ArchiveCompressor->Abort();
    kit::ArchiveCompressor->SetAbort(false);

    EXPECT_EQ(record.blocks, 1);
    EXPECT_TRUE(compressorAborted);
    EXPECT_EQ(record.ends, std::vector<std::string>{"D aborted"});
    EXPECT_EQ(driver->Operation(), kit::ifsNone);
    EXPECT_EQ(kit::RegReadString(4, kit::UninstallKeyOf("Lumora Test") + "\\Files", "File1", "<none>"), "<none>");
}

}  // namespace
