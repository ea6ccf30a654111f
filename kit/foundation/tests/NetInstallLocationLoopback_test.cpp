// Downloads through Wine's WinInet from real servers on 127.0.0.1. The
// program runs under tests/servers/loopback_servers.py, which starts them and
// passes their ports in LUMORA_NET_HTTP_PORT and LUMORA_NET_FTP_PORT. The location
// connects to the service's own port; the tests wrap only InternetConnect to
// reach the servers' ports instead.
#include "kit/cmp_TNetInstallLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Port of the loopback server for the protocol of the most recent Location call; ConnectToTestPort
// reads it at each connect.
INTERNET_PORT ServerPort = 0;
// The real InternetConnect taken from the location's loaded WinInet table, kept so the wrapper can
// forward to it.
decltype(&::InternetConnectA) SystemConnect = nullptr;

// Passes every argument through unchanged except the port, which it replaces by ServerPort.
HINTERNET WINAPI ConnectToTestPort(HINTERNET Session, LPCSTR Host, INTERNET_PORT, LPCSTR User, LPCSTR Password,
                                   DWORD Service, DWORD Flags, DWORD_PTR Context)
{
    return SystemConnect(Session, Host, ServerPort, User, Password, Service, Flags, Context);
}

INTERNET_PORT ReadPort(const char* Variable)
{
    const char* text = std::getenv(Variable);
    // An unset variable or text atoi cannot read gives 0, which Location reports as "no loopback
    // server".
    return static_cast<INTERNET_PORT>(text ? std::atoi(text) : 0);
}

std::string Pattern(std::size_t Size, int Step, bool Shifted)
{
    std::string bytes(Size, '\0');
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = static_cast<char>((i * Step + (Shifted ? i / 251 : 0)) % 256);
    return bytes;
}

// 20480 bytes is more than one 8192-byte chunk, so Big reaches the server and back in several
// reads.
const std::string Big = Pattern(20480, 7, true);
const std::string NoLength = Pattern(3000, 13, false);

std::string ReadAll(const std::filesystem::path& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NetLocationLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset so an abort left over from another test cannot stop this test's downloads.
        kit::NetDownloadAborted = false;
        // Named by process id and test name, so parallel runs and separate tests never share a
        // folder.
        folder =
            std::filesystem::temp_directory_path() / ("netloc_loop_" + std::to_string(GetCurrentProcessId()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The location goes before the folder is removed.
        location.reset();
        std::filesystem::remove_all(folder);
    }

    kit::TNetInstallLocation& Location(kit::TInternetProtocol Protocol, const char* Directory)
    {
        ServerPort = ReadPort(Protocol == kit::ipFTP ? "LUMORA_NET_FTP_PORT" : "LUMORA_NET_HTTP_PORT");
        EXPECT_NE(ServerPort, 0) << "no loopback server";
        // Every call builds a new location. Its WinInet table must be loaded before
        // InternetConnect is swapped, and the real function is stored first so the wrapper can
        // reach it.
        location = std::make_unique<kit::TNetInstallLocation>(nullptr);
        location->SetName("WebLocation");
        auto& login = location->LoginInformation();
        login.Protocol = Protocol;
        login.Hostname = "127.0.0.1";
        login.Directory = Directory;
        location->LoadWinInet();
        SystemConnect = location->WinInet().InternetConnect;
        location->WinInet().InternetConnect = ConnectToTestPort;
        return *location;
    }

    std::unique_ptr<kit::TNetInstallLocation> location;
    std::filesystem::path folder;
};

struct Expected {
    const char* remote;
    const char* directory;
    const std::string* content;  // nullptr: an error
    int fileSize;
    const char* error;
    const char* text;
};

std::string Download(kit::TNetInstallLocation& Location, const Expected& Case, const std::filesystem::path& Local,
                     std::string& Message, std::vector<int>& Sizes)
{
    // Each callback appends a pair: the bytes of that chunk and the reported file size.
    Location.OnDataReceived = [&](rtl::TObject*, const std::string&, int Bytes, int, int Size, const void*) {
        Sizes.push_back(Bytes);
        Sizes.push_back(Size);
    };
    try {
        Location.GetFile(Case.remote, Local.string());
    } catch (const kit::ENIL_FileNotFound& e) {
        // The comma operator stores the message and then returns the exception's name. Exception
        // types not listed here propagate to the test.
        return Message = e.Message(), "ENIL_FileNotFound";
    } catch (const kit::ENIL_ReadFile& e) {
        return Message = e.Message(), "ENIL_ReadFile";
    } catch (const kit::ENIL_HTTP& e) {
        return Message = e.Message(), "ENIL_HTTP";
    } catch (const kit::ENIL_FTPOpenFile& e) {
        return Message = e.Message(), "ENIL_FTPOpenFile";
    } catch (const kit::ENIL_OpenService& e) {
        return Message = e.Message(), "ENIL_OpenService";
    }
    // An empty name means the download succeeded.
    return "";
}

void Check(kit::TNetInstallLocation& Location, const Expected& Case, const std::filesystem::path& Folder)
{
    SCOPED_TRACE(Case.remote);
    const auto local = Folder / Case.remote;
    std::string message;
    std::vector<int> sizes;
    const std::string error = Download(Location, Case, local, message, sizes);
    if (Case.content) {
        EXPECT_EQ(error, "") << message;
        EXPECT_TRUE(ReadAll(local) == *Case.content);
        ASSERT_GE(sizes.size(), 2u);
        // The first chunk holds at most 8192 bytes; for NoLength, 3000 bytes.
        EXPECT_EQ(sizes[0], std::min<int>(8192, static_cast<int>(Case.content->size())));
        // The size the callback reports: 20480 for big.1, and 0 for nolength.1 and for every FTP
        // case in the table.
        EXPECT_EQ(sizes[1], Case.fileSize);
    } else {
        EXPECT_EQ(error, Case.error);
        EXPECT_NE(message.find(Case.text), std::string::npos) << message;
        // A failed download leaves no local file behind.
        EXPECT_FALSE(std::filesystem::exists(local));
    }
}

// The first case puts backslashes in the directory, the second none. An empty file counts as not
// found, and a short body as a read error.
TEST_F(NetLocationLoopback, HttpDownloadsWholeFilesAndRefusesEverythingElse)
{
    const Expected cases[] = {
        {"big.1", "files\\setup", &Big, 20480, "", ""},
        {"big.1", "", &Big, 20480, "", ""},
        {"nolength.1", "", &NoLength, 0, "", ""},
        {"missing.1", "", nullptr, 0, "ENIL_FileNotFound", "Could not find the file missing.1 on the server."},
        {"short.1", "", nullptr, 0, "ENIL_ReadFile", "Could not read from file short.1 on the server"},
        {"forbidden.1", "", nullptr, 0, "ENIL_HTTP", "403 Forbidden"},
        {"error.1", "", nullptr, 0, "ENIL_HTTP", "500 Internal Server Error"},
        {"empty.1", "", nullptr, 0, "ENIL_FileNotFound", "Could not find the file empty.1 on the server."},
    };
    for (const Expected& c : cases)
        Check(Location(kit::ipHTTP, c.directory), c, folder);
}

TEST_F(NetLocationLoopback, ASecondHttpDownloadUsesTheSameConnection)
{
    auto& loc = Location(kit::ipHTTP, "");
    int logins = 0;
    loc.OnBeforeLogin = [&](rtl::TObject*) { ++logins; };
    loc.GetFile("big.1", (folder / "a.1").string());
    const HINTERNET connection = loc.ConnectionHandle();
    loc.GetFile("nolength.1", (folder / "b.1").string());
    EXPECT_EQ(loc.ConnectionHandle(), connection);
    // OnBeforeLogin fires once across two downloads, and the connection handle is unchanged, so
    // the second GetFile reuses the first connection.
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(ReadAll(folder / "b.1"), NoLength);
}

TEST_F(NetLocationLoopback, FtpDownloadsAnonymouslyAndWithANamedLogin)
{
    const Expected cases[] = {
        {"big.1", "pub\\setup", &Big, 0, "", ""},
        {"missing.1", "pub\\setup", nullptr, 0, "ENIL_FTPOpenFile", "Cannot open file missing.1 on server."},
        {"empty.1", "pub/setup", nullptr, 0, "ENIL_FileNotFound", "Could not find the file empty.1"},
    };
    // Every case runs once with an anonymous and once with a named login, and the directory is
    // written with either separator.
    for (bool anonymous : {true, false}) {
        for (const Expected& c : cases) {
            auto& loc = Location(kit::ipFTP, c.directory);
            loc.LoginInformation().Anonymous = anonymous;
            loc.LoginInformation().Username = "setup";
            loc.LoginInformation().Password = "Secret-4711";
            SCOPED_TRACE(anonymous ? "anonymous" : "named");
            const auto local = folder / c.remote;
            std::string message;
            std::vector<int> sizes;
            EXPECT_EQ(Download(loc, c, local, message, sizes), c.error) << message;
            if (c.content)
                EXPECT_TRUE(ReadAll(local) == *c.content);
            else
                EXPECT_NE(message.find(c.text), std::string::npos) << message;
        }
    }
}

TEST_F(NetLocationLoopback, AFailedFtpLoginNamesTheServerButNotThePassword)
{
    auto& loc = Location(kit::ipFTP, "pub");
    loc.LoginInformation().Anonymous = false;
    loc.LoginInformation().Username = "setup";
    loc.LoginInformation().Password = "Wrong-Secret-99";
    std::string message;
    std::vector<int> sizes;
    EXPECT_EQ(Download(loc, {"big.1", "pub", nullptr, 0, "", ""}, folder / "big.1", message, sizes),
              "ENIL_OpenService");
    // The message names the host and a WinInet error name starting with ERROR_INTERNET_.
    EXPECT_NE(message.find("Cannot connect to host 127.0.0.1. Error message ERROR_INTERNET_"), std::string::npos)
        << message;
    // The wrong password must not appear anywhere in the message.
    EXPECT_EQ(message.find("Wrong-Secret-99"), std::string::npos) << message;
}

}  // namespace
