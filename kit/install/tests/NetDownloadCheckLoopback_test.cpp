// A net archive downloaded from a real HTTP server on 127.0.0.1 and checked
// against a digest list. The program runs under
// tests/servers/loopback_servers.py, which passes the server's port in
// LUMORA_NET_HTTP_PORT; the location connects to the service's own port, so
// the test wraps InternetConnect to reach the server's port instead.
#include "kit/NetDownloadCheck.h"

#include "kit/cmp_TNetInstallLocation.h"
#include "kit/exceptions_Tarvel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the server sends for big.1: 20,480 bytes.
constexpr const char* BigHex = "28f92ac26b05defb088544c008c1653c88d1abdfed58ebd579810d1745113307";
// The digest of the first 5,000 of those bytes.
constexpr const char* BigStartHex = "eabfe070008f9ddc3e02f408d8c54eb977aa9fc5359255c23e64b6ff7ac3b38a";

INTERNET_PORT ServerPort = 0;
decltype(&::InternetConnectA) SystemConnect = nullptr;

HINTERNET WINAPI ConnectToTestPort(HINTERNET Session, LPCSTR Host, INTERNET_PORT, LPCSTR User, LPCSTR Password,
                                   DWORD Service, DWORD Flags, DWORD_PTR Context)
{
    return SystemConnect(Session, Host, ServerPort, User, Password, Service, Flags, Context);
}

void WriteFile(const fs::path& Path, const std::string& Bytes)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

TEST(NetDownloadCheckLoopback, ADownloadIsUsedOnlyWhenTheServerSentTheListedBytes)
{
    const char* port = std::getenv("LUMORA_NET_HTTP_PORT");
    ASSERT_NE(port, nullptr) << "no loopback server";
    ServerPort = static_cast<INTERNET_PORT>(std::atoi(port));
    const fs::path folder = fs::temp_directory_path() / ("netcheck_loop_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);

    kit::TNetInstallLocation location(nullptr);
    location.SetName("WebLocation");
    location.LoginInformation().Protocol = kit::ipHTTP;
    location.LoginInformation().Hostname = "127.0.0.1";
    location.LoadWinInet();
    SystemConnect = location.WinInet().InternetConnect;
    location.WinInet().InternetConnect = ConnectToTestPort;

    const struct {
        const char* hex;
        int size;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {BigStartHex, 5000, "The downloaded file big.1 has 20480 bytes where 5000 were expected"},
        {BigStartHex, 20480, "The downloaded file big.1 does not match its digest"},
        {BigHex, 20480, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        WriteFile(folder / "netfiles.sha",
                  std::string("LUMORA-SHA256 1\r\n") + c.hex + " " + std::to_string(c.size) + " BIG.1\r\n");
        const fs::path local = folder / "big.1";
        location.GetFile("big.1", local.string());
        ASSERT_EQ(fs::file_size(local), 20480u);
        std::string message;
        try {
            kit::VerifyNetDownload(local.string(), "big.1", folder.string());
        } catch (const kit::IEFileRelated& e) {
            message = e.Message();
        }
        if (c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(message.find("127.0.0.1"), std::string::npos) << message;
            EXPECT_FALSE(fs::exists(local));
        } else {
            EXPECT_EQ(message, "");
            EXPECT_EQ(fs::file_size(local), 20480u);
        }
    }
    fs::remove_all(folder);
}

}  // namespace
