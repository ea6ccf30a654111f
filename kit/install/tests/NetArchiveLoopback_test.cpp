// A container downloading its net archive from a real HTTP server on
// 127.0.0.1 (tests/servers/loopback_servers.py runs the program and passes
// the port in LUMORA_NET_HTTP_PORT). The check against the build's digest
// list is replaced by a recording one here; it has tests of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FileTestObjects.h"
#include "RegistryScratch.h"
#include "kit/KitState.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Registry.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"

namespace {

using namespace kittest;

INTERNET_PORT ServerPort = 0;
decltype(&::InternetConnectA) SystemConnect = nullptr;

HINTERNET WINAPI ConnectToTestPort(HINTERNET Session, LPCSTR Host, INTERNET_PORT, LPCSTR User, LPCSTR Password,
                                   DWORD Service, DWORD Flags, DWORD_PTR Context)
{
    return SystemConnect(Session, Host, ServerPort, User, Password, Service, Flags, Context);
}

class TCheckedGroup : public kit::TInstallFileGroup {
public:
    using kit::TInstallFileGroup::TInstallFileGroup;
    std::vector<std::string> checks;
    bool mismatch = false;

protected:
    void VerifyDownload(const std::string& Path, std::string_view RemoteName) override
    {
        checks.push_back(std::string(RemoteName) + " " + std::to_string(rtl::FileSize(Path)));
        if (mismatch)
            throw kit::IEFileRelated("The downloaded file does not match its digest");
    }
};

class NetArchiveLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::NetDownloadAborted = false;
        kit::InstanceKeyPath = "\\Software\\Lumora\\Instance";
        const char* port = std::getenv("LUMORA_NET_HTTP_PORT");
        ServerPort = static_cast<INTERNET_PORT>(port ? std::atoi(port) : 0);
        ASSERT_NE(ServerPort, 0) << "no loopback server";
        location->LoginInformation().Protocol = kit::ipHTTP;
        location->LoginInformation().Hostname = "127.0.0.1";
        location->LoadWinInet();
        SystemConnect = location->WinInet().InternetConnect;
        location->WinInet().InternetConnect = ConnectToTestPort;
        kit::DefaultNetLocation = location;
    }
    void TearDown() override
    {
        kit::DefaultNetLocation = nullptr;
        kit::InstanceKeyPath.clear();
        kit::NetDownloadAborted = false;
    }

    TCheckedGroup& Group(const char* Name)
    {
        auto* group = new TCheckedGroup(&module);
        group->SetName(Name);
        group->OnDataReceived = [this, group](rtl::TObject*, const std::string&, int, int, int, const void*) {
            // The reserved name beside the download, for the check that both go.
            reserved = rtl::ChangeFileExt(group->LocalArchive(), ".tmp");
            ++blocks;
        };
        return *group;
    }
    std::string Recorded(const char* Name) const
    {
        return kit::RegReadString(4, kit::InstanceKeyPath + "\\" + Name, "LocalFile", "<none>");
    }

    TRegistryScratch registry;
    rtl::TDataModule module;
    kit::TNetInstallLocation* location = new kit::TNetInstallLocation(&module);
    std::string reserved;
    int blocks = 0;
};

// The progress of the download reaches the driver's dialogs while the
// driver runs its install pass.
TEST_F(NetArchiveLoopback, DownloadIsCheckedAndRecorded)
{
    TFileLog log;
    auto* driver = new TFileDriver(&module, "D");
    (new TStatusDialog(&module, "DD", &log))->SetContainer(driver);
    TCheckedGroup& group = Group("big");
    group.SetContainer(driver);
    driver->SetOperation(kit::ifsInstall);
    int driverBlocks = 0;
    driver->OnDataReceived = [&](rtl::TObject* Sender, const std::string& FileName, int, int, int, const void*) {
        EXPECT_EQ(Sender, driver);
        EXPECT_EQ(FileName, "big.1");
        ++driverBlocks;
    };
    group.DownloadArchive();
    EXPECT_EQ(driverBlocks, blocks);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "DD <- nmDownloadStatus from D");
    const std::string archive = group.LocalArchive();
    EXPECT_EQ(rtl::ExtractFileExt(archive), ".1");
    EXPECT_EQ(rtl::FileSize(archive), 20480);
    EXPECT_EQ(group.checks, (std::vector<std::string>{"big.1 20480"}));
    EXPECT_EQ(Recorded("big"), archive);
    EXPECT_GT(blocks, 1);
    rtl::DeleteFile(archive);
    rtl::DeleteFile(reserved);
}

// Cancel (as the copy window's button does) during the transfer: nothing is
// left on disk or in the registry.
TEST_F(NetArchiveLoopback, CancelledDownloadLeavesNothingBehind)
{
    TCheckedGroup& group = Group("big");
    group.OnDataReceived = [&](rtl::TObject*, const std::string&, int, int, int, const void*) {
        reserved = rtl::ChangeFileExt(group.LocalArchive(), ".tmp");
        kit::NetDownloadAborted = true;
    };
    EXPECT_THROW(group.DownloadArchive(), kit::EAIUserAbort);
    ASSERT_FALSE(reserved.empty());
    EXPECT_FALSE(rtl::FileExists(reserved));
    EXPECT_FALSE(rtl::FileExists(rtl::ChangeFileExt(reserved, ".1")));
    EXPECT_EQ(group.LocalArchive(), "");
    EXPECT_EQ(Recorded("big"), "<none>");
    EXPECT_TRUE(group.checks.empty());
}

// A download the digest list refuses is removed with its reserved name.
TEST_F(NetArchiveLoopback, RefusedDownloadIsRemoved)
{
    TCheckedGroup& group = Group("big");
    group.mismatch = true;
    EXPECT_THROW(group.DownloadArchive(), kit::IEFileRelated);
    EXPECT_FALSE(rtl::FileExists(reserved));
    EXPECT_FALSE(rtl::FileExists(rtl::ChangeFileExt(reserved, ".1")));
    EXPECT_EQ(Recorded("big"), "<none>");
}

}  // namespace
