// The net install location against a scripted WinInet: what a real server
// cannot show (the arguments of each call, the reuse of the connection, the
// binding of the library, the error texts, a failing close).
#include "kit/cmp_TNetInstallLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Distinct non-null values, so the order of closes in FakeInet::closed can be compared handle by
// handle.
const HINTERNET SessionHandle = reinterpret_cast<HINTERNET>(0x10);
const HINTERNET ConnectionHandle = reinterpret_cast<HINTERNET>(0x20);
const HINTERNET RemoteFileHandle = reinterpret_cast<HINTERNET>(0x30);
// Returned by the scripted load, so the location sees a loaded library.
const HMODULE FakeModule = reinterpret_cast<HMODULE>(0x1000);

// What the scripted WinInet saw and what it answers.
struct FakeInet {
    // Counters the tests compare after downloads, e.g. a single load, open and connect across two
    // downloads.
    int opens = 0, connects = 0, reads = 0, loads = 0, frees = 0;
    std::string agent;
    std::string host;
    // Starts at 99 so that a recorded 0 proves the connect call passed port 0.
    INTERNET_PORT port = 99;
    DWORD service = 0;
    bool userIsNull = false, passwordIsNull = false;
    std::string user, password;
    std::vector<std::string> directories;
    std::string ftpName;
    DWORD ftpAccess = 0, ftpFlags = 0;
    std::string verb, object;
    DWORD httpFlags = 0;
    std::string headers;
    DWORD headersLength = 0;
    std::vector<HINTERNET> closed;
    // The byte count asked for on each read, so the block size can be checked.
    std::vector<DWORD> requested;

    // Fields from here on script the answers. Tests reset the whole struct with fake = FakeInet()
    // between cases.
    std::string body;
    std::size_t readAt = 0;
    DWORD status = 200;
    std::string contentLength;  // empty: no such header
    DWORD ftpSize = 0;
    bool ftpSizeFails = false;  // the server does not tell the size
    std::set<std::string> missingEntries;
    bool loadFails = false;
    // readFails lets the first read succeed and fails every later one. closeFails affects only the
    // remote file handle.
    bool connectFails = false, readFails = false, closeFails = false;
    // Set as the last error when connectFails is on.
    DWORD failureCode = 0;
    std::string response = "220 fake server";
};

// Read by every scripted entry point, since they get no context argument. It must point at a live
// FakeInet whenever the location calls into WinInet, including from its destructor.
FakeInet* Fake = nullptr;

BOOL WINAPI FakeLastResponse(LPDWORD Error, LPSTR Buffer, LPDWORD Length)
{
    // Changes the last error, as a real call may: the error name must be read before.
    SetLastError(ERROR_SUCCESS);
    *Error = 0;
    // Copies at most one byte less than the buffer size and adds the terminator, then reports the
    // length without it.
    const std::size_t n = std::min<std::size_t>(*Length - 1, Fake->response.size());
    std::copy_n(Fake->response.data(), n, Buffer);
    Buffer[n] = '\0';
    *Length = static_cast<DWORD>(n);
    return TRUE;
}

// Counts sessions; a null agent is recorded as "(null)".
HINTERNET WINAPI FakeOpen(LPCSTR Agent, DWORD, LPCSTR, LPCSTR, DWORD)
{
    ++Fake->opens;
    Fake->agent = Agent ? Agent : "(null)";
    return SessionHandle;
}

// Records every argument and keeps null user and password apart from empty ones. When connectFails
// is set, it fails with failureCode as the last error.
HINTERNET WINAPI FakeConnect(HINTERNET, LPCSTR Host, INTERNET_PORT Port, LPCSTR User, LPCSTR Password, DWORD Service,
                             DWORD, DWORD_PTR)
{
    ++Fake->connects;
    Fake->host = Host;
    Fake->port = Port;
    Fake->service = Service;
    Fake->userIsNull = User == nullptr;
    Fake->passwordIsNull = Password == nullptr;
    Fake->user = User ? User : "";
    Fake->password = Password ? Password : "";
    if (Fake->connectFails) {
        SetLastError(Fake->failureCode);
        return nullptr;
    }
    return ConnectionHandle;
}

// Appends each call, so tests can count folder changes per download.
BOOL WINAPI FakeSetDirectory(HINTERNET, LPCSTR Directory)
{
    Fake->directories.emplace_back(Directory);
    return TRUE;
}

// Records each closed handle in order. Only closing the remote file can be made to fail.
BOOL WINAPI FakeClose(HINTERNET Handle)
{
    Fake->closed.push_back(Handle);
    if (Handle == RemoteFileHandle && Fake->closeFails) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Reports the bytes of body still unread.
BOOL WINAPI FakeDataAvailable(HINTERNET, LPDWORD Available, DWORD, DWORD_PTR)
{
    *Available = static_cast<DWORD>(Fake->body.size() - Fake->readAt);
    return TRUE;
}

// Serves body from readAt in pieces of at most Wanted bytes, returning 0 bytes at the end. With
// readFails, the second and later reads fail: a 9000-byte body yields one 8192-byte block and then
// a connection reset.
BOOL WINAPI FakeRead(HINTERNET, LPVOID Buffer, DWORD Wanted, LPDWORD Read)
{
    ++Fake->reads;
    Fake->requested.push_back(Wanted);
    if (Fake->readFails && Fake->reads > 1) {
        SetLastError(ERROR_INTERNET_CONNECTION_RESET);
        return FALSE;
    }
    const std::size_t n = std::min<std::size_t>(Wanted, Fake->body.size() - Fake->readAt);
    std::copy_n(Fake->body.data() + Fake->readAt, n, static_cast<char*>(Buffer));
    Fake->readAt += n;
    *Read = static_cast<DWORD>(n);
    return TRUE;
}

// Both open calls hand back RemoteFileHandle, so counting it in closed counts the remote files
// closed.
HINTERNET WINAPI FakeFtpOpen(HINTERNET, LPCSTR Name, DWORD Access, DWORD Flags, DWORD_PTR)
{
    Fake->ftpName = Name;
    Fake->ftpAccess = Access;
    Fake->ftpFlags = Flags;
    return RemoteFileHandle;
}

// Records verb, object path and flags for the request checks.
HINTERNET WINAPI FakeHttpOpen(HINTERNET, LPCSTR Verb, LPCSTR Object, LPCSTR, LPCSTR, LPCSTR*, DWORD Flags, DWORD_PTR)
{
    Fake->verb = Verb;
    Fake->object = Object;
    Fake->httpFlags = Flags;
    return RemoteFileHandle;
}

// Copies exactly Length bytes of the headers, so a wrong length shows up as a wrong header text.
BOOL WINAPI FakeHttpSend(HINTERNET, LPCSTR Headers, DWORD Length, LPVOID, DWORD)
{
    Fake->headers.assign(Headers, Length);
    Fake->headersLength = Length;
    return TRUE;
}

// The numeric status is written as a DWORD. The text queries answer the content length, the
// protocol version or a fixed status text. An empty answer fails as a missing header.
BOOL WINAPI FakeHttpQuery(HINTERNET, DWORD Level, LPVOID Buffer, LPDWORD Length, LPDWORD)
{
    if (Level == (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER)) {
        *static_cast<DWORD*>(Buffer) = Fake->status;
        return TRUE;
    }
    std::string answer;
    if (Level == HTTP_QUERY_CONTENT_LENGTH)
        answer = Fake->contentLength;
    else if (Level == HTTP_QUERY_VERSION)
        answer = "HTTP/1.1";
    else if (Level == HTTP_QUERY_STATUS_TEXT)
        answer = "Internal Server Error";
    if (answer.empty()) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    // The answer is copied without a terminator, and *Length is set to its size.
    std::copy(answer.begin(), answer.end(), static_cast<char*>(Buffer));
    *Length = static_cast<DWORD>(answer.size());
    return TRUE;
}

// The high word is always 0. With ftpSizeFails set, it returns INVALID_FILE_SIZE with an
// extended-error code.
DWORD WINAPI FakeFtpSize(HINTERNET, LPDWORD High)
{
    *High = 0;
    if (Fake->ftpSizeFails) {
        SetLastError(ERROR_INTERNET_EXTENDED_ERROR);
        return INVALID_FILE_SIZE;
    }
    return Fake->ftpSize;
}

// Listed in the member order of kit::TWinInetEntryPoints; FakeLibrary hands these out by export
// name.
const kit::TWinInetEntryPoints FakeEntryPoints{
    FakeLastResponse, FakeOpen,    FakeConnect,  FakeSetDirectory, FakeClose,     FakeDataAvailable,
    FakeRead,         FakeFtpOpen, FakeHttpOpen, FakeHttpSend,     FakeHttpQuery, FakeFtpSize,
};

// Casts any function pointer through a plain function pointer type to FARPROC, the type a
// procedure lookup returns.
FARPROC Entry(auto Function) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(Function)); }

// Supplies the location's three library hooks. Load counts and returns FakeModule, or null when
// loadFails is set. Lookup resolves the A-suffixed export names and returns null for any name in
// missingEntries. Free counts.
kit::TWinInetLibrary FakeLibrary()
{
    return {[] {
                ++Fake->loads;
                return Fake->loadFails ? nullptr : FakeModule;
            },
            [](HMODULE, const char* Name) -> FARPROC {
                if (Fake->missingEntries.contains(Name))
                    return nullptr;
                const auto& e = FakeEntryPoints;
                const std::map<std::string, FARPROC> byName{
                    {"InternetGetLastResponseInfoA", Entry(e.InternetGetLastResponseInfo)},
                    {"InternetOpenA", Entry(e.InternetOpen)},
                    {"InternetConnectA", Entry(e.InternetConnect)},
                    {"FtpSetCurrentDirectoryA", Entry(e.FtpSetCurrentDirectory)},
                    {"InternetCloseHandle", Entry(e.InternetCloseHandle)},
                    {"InternetQueryDataAvailable", Entry(e.InternetQueryDataAvailable)},
                    {"InternetReadFile", Entry(e.InternetReadFile)},
                    {"FtpOpenFileA", Entry(e.FtpOpenFile)},
                    {"HttpOpenRequestA", Entry(e.HttpOpenRequest)},
                    {"HttpSendRequestA", Entry(e.HttpSendRequest)},
                    {"HttpQueryInfoA", Entry(e.HttpQueryInfo)},
                    {"FtpGetFileSize", Entry(e.FtpGetFileSize)},
                };
                // Unknown names give null, like a missing export.
                const auto found = byName.find(Name);
                return found == byName.end() ? nullptr : found->second;
            },
            [](HMODULE) { ++Fake->frees; }};
}

class NetLocationFake : public ::testing::Test {
protected:
    // Points the entry points at this test's FakeInet and clears the global abort flag. It also
    // makes an empty folder unique to the process and test, so files left by other runs cannot
    // pass for downloads.
    void SetUp() override
    {
        Fake = &fake;
        kit::NetDownloadAborted = false;
        folder =
            std::filesystem::temp_directory_path() / ("netloc_fake_" + std::to_string(GetCurrentProcessId()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The location is destroyed first, while Fake is still valid, because its destructor
        // closes handles and frees the library through the scripted calls.
        location.reset();
        Fake = nullptr;
        kit::NetDownloadAborted = false;
        std::filesystem::remove_all(folder);
    }

    // Destroys any previous location against a throwaway FakeInet, then builds a new one on the
    // scripted library. Its login's host, user and password are what the credential and message
    // tests check.
    kit::TNetInstallLocation& Location(kit::TInternetProtocol Protocol, bool Anonymous = true)
    {
        // The calls of the location going away are not part of the next case.
        FakeInet earlier;
        Fake = &earlier;
        location.reset();
        Fake = &fake;
        location = std::make_unique<kit::TNetInstallLocation>(nullptr);
        location->SetName("NetLocation1");
        location->SetWinInetLibrary(FakeLibrary());
        auto& login = location->LoginInformation();
        login.Protocol = Protocol;
        login.Anonymous = Anonymous;
        login.Hostname = "files.example.test";
        login.Username = "setup";
        login.Password = "Pa55-word";
        return *location;
    }

    std::string Local(const char* Name) const { return (folder / Name).string(); }

    FakeInet fake;
    std::unique_ptr<kit::TNetInstallLocation> location;
    std::filesystem::path folder;
};

// Reads a file as raw bytes; a file that cannot be opened reads as empty.
std::string ReadAll(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An anonymous login needs a non-blank host and ignores user and password. A named login needs any
// of host, password or user to be non-blank. Whitespace alone counts as blank.
TEST(NetLoginInformation, IsFilledInNeedsAHostWhenAnonymousAndAnyFieldOtherwise)
{
    struct Case {
        bool anonymous;
        const char *host, *password, *user;
        bool filled;
    } cases[] = {
        {true, "  ", "pw", "user", false}, {true, "host", "", "", true},  {false, "", "pw", "", true},
        {false, " ", " ", " ", false},     {false, "", "", "user", true}, {false, "host", "", "", true},
    };
    for (const Case& c : cases) {
        kit::TLoginInformation login;
        login.Anonymous = c.anonymous;
        login.Hostname = c.host;
        login.Password = c.password;
        login.Username = c.user;
        EXPECT_EQ(login.IsFilledIn(), c.filled) << c.anonymous << " '" << c.host << "' '" << c.password << "'";
    }
}

// Defaults are anonymous HTTP. After SetLoginInformation, all six fields are compared at once
// through std::tie.
TEST(NetLoginInformation, AssignCopiesAllSixSettingsAndDefaultsAreAnonymousHttp)
{
    kit::TLoginInformation source;
    EXPECT_TRUE(source.Anonymous);
    EXPECT_EQ(source.Protocol, kit::ipHTTP);
    source.Anonymous = false;
    source.Directory = "pub";
    source.Hostname = "h";
    source.Password = "p";
    source.Protocol = kit::ipFTP;
    source.Username = "u";
    kit::TNetInstallLocation location(nullptr);
    location.SetLoginInformation(source);
    const auto& copy = location.LoginInformation();
    EXPECT_EQ(std::tie(copy.Anonymous, copy.Directory, copy.Hostname, copy.Password, copy.Protocol, copy.Username),
              std::tie(source.Anonymous, source.Directory, source.Hostname, source.Password, source.Protocol,
                       source.Username));
}

// Codes map to the WinInet constant names; 12099 and 0 have no name.
TEST(NetLocationNames, ErrorNamesFollowTheSdk)
{
    const std::pair<DWORD, const char*> cases[] = {
        {6, "ERROR_INVALID_HANDLE"},
        {12007, "ERROR_INTERNET_NAME_NOT_RESOLVED"},
        {12031, "ERROR_INTERNET_CONNECTION_RESET"},
        {12041, "ERROR_INTERNET_MIXED_SECURITY"},
        {12111, "ERROR_FTP_DROPPED"},
        {12138, "ERROR_GOPHER_UNKNOWN_LOCATOR"},
        {12150, "ERROR_HTTP_HEADER_NOT_FOUND"},
        {12099, "Unregistered error code"},
        {0, "Unregistered error code"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(kit::WinInetErrorName(code), name) << code;
}

// A blank path becomes the root slash. Backslashes become slashes, and a leading slash is kept.
TEST(NetLocationNames, ServerPathMakesEverySeparatorASlash)
{
    EXPECT_EQ(kit::TCustomNetInstallLocation::ServerPath("   "), "/");
    EXPECT_EQ(kit::TCustomNetInstallLocation::ServerPath(""), "/");
    EXPECT_EQ(kit::TCustomNetInstallLocation::ServerPath("pub\\setup"), "pub/setup");
    EXPECT_EQ(kit::TCustomNetInstallLocation::ServerPath("/pub/x\\y"), "/pub/x/y");
}

// FTP sets the folder from ServerPath and opens the bare file name. HTTP joins the directory and
// file name with a slash only where the directory lacks one, so "files\\setup\\" gives
// files/setup/a.1. A blank directory keeps its spaces in the HTTP object, while FTP gets /.
TEST_F(NetLocationFake, DirectoryGivesTheFtpFolderAndTheHttpObject)
{
    struct Case {
        const char* directory;
        const char* ftpFolder;
        const char* httpObject;
    } cases[] = {
        {"", "/", "/a.1"},
        {"   ", "/", "   /a.1"},
        {"pub\\setup", "pub/setup", "pub/setup/a.1"},
        {"/pub", "/pub", "/pub/a.1"},
        {"files\\setup\\", "files/setup/", "files/setup/a.1"},
    };
    fake.body = "x";
    for (const Case& c : cases) {
        for (auto protocol : {kit::ipFTP, kit::ipHTTP}) {
            // Reset for each case, so the recorded folders and object come only from this
            // download.
            fake = FakeInet();
            fake.body = "x";
            auto& loc = Location(protocol);
            loc.LoginInformation().Directory = c.directory;
            loc.GetFile("a.1", Local("a.1"));
            if (protocol == kit::ipFTP) {
                EXPECT_EQ(fake.directories, std::vector<std::string>{c.ftpFolder}) << c.directory;
                EXPECT_EQ(fake.ftpName, "a.1");
            } else {
                EXPECT_EQ(fake.object, c.httpObject) << c.directory;
            }
        }
    }
}

// Both protocols connect to the login host on port 0. Only anonymous FTP passes a null user and
// password; anonymous HTTP passes empty strings, and a named login passes the login's values.
TEST_F(NetLocationFake, CredentialsServiceAndPortPerProtocolAndLogin)
{
    struct Case {
        kit::TInternetProtocol protocol;
        bool anonymous;
        DWORD service;
        bool nullCredentials;
        const char *user, *password;
    } cases[] = {
        {kit::ipFTP, true, INTERNET_SERVICE_FTP, true, "", ""},
        {kit::ipHTTP, true, INTERNET_SERVICE_HTTP, false, "", ""},
        {kit::ipFTP, false, INTERNET_SERVICE_FTP, false, "setup", "Pa55-word"},
        {kit::ipHTTP, false, INTERNET_SERVICE_HTTP, false, "setup", "Pa55-word"},
    };
    for (const Case& c : cases) {
        fake = FakeInet();
        fake.body = "x";
        Location(c.protocol, c.anonymous).GetFile("a.1", Local("a.1"));
        SCOPED_TRACE(std::to_string(c.protocol) + (c.anonymous ? " anonymous" : " named"));
        EXPECT_EQ(fake.host, "files.example.test");
        EXPECT_EQ(fake.port, 0);
        EXPECT_EQ(fake.service, c.service);
        EXPECT_EQ(fake.userIsNull, c.nullCredentials);
        EXPECT_EQ(fake.passwordIsNull, c.nullCredentials);
        EXPECT_EQ(fake.user, c.user);
        EXPECT_EQ(fake.password, c.password);
    }
}

// HTTP sends a GET with the given flags and one Accept header whose length, 15, counts both line
// breaks. FTP opens for reading in binary mode.
TEST_F(NetLocationFake, RequestsCarryTheirFlagsAndHeaders)
{
    fake.body = "x";
    Location(kit::ipHTTP).GetFile("a.1", Local("a.1"));
    EXPECT_EQ(fake.verb, "GET");
    EXPECT_EQ(fake.httpFlags, 0xA4000000u);
    EXPECT_EQ(fake.headers, "Accept: */*\r\n\r\n");
    EXPECT_EQ(fake.headersLength, 15u);

    fake = FakeInet();
    fake.body = "x";
    Location(kit::ipFTP).GetFile("a.1", Local("a.1"));
    EXPECT_EQ(fake.ftpAccess, static_cast<DWORD>(GENERIC_READ));
    EXPECT_EQ(fake.ftpFlags, static_cast<DWORD>(FTP_TRANSFER_TYPE_BINARY));
}

// The second GetFile reuses the library, session and connection, so the login events fire once.
// The folder is still set, and a remote file opened and closed, for each download.
TEST_F(NetLocationFake, ASecondDownloadReusesSessionAndConnectionWithoutLoggingInAgain)
{
    auto& loc = Location(kit::ipFTP);
    int before = 0, after = 0;
    loc.OnBeforeLogin = [&](rtl::TObject*) { ++before; };
    loc.OnAfterLogin = [&](rtl::TObject*) { ++after; };
    fake.body = "first";
    loc.GetFile("a.1", Local("a.1"));
    fake.body = "second";
    // The body was replaced, so the read position starts over.
    fake.readAt = 0;
    loc.GetFile("b.1", Local("b.1"));
    EXPECT_EQ(fake.loads, 1);
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(fake.connects, 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(fake.directories.size(), 2u);  // the folder is set for every download
    EXPECT_EQ(ReadAll(Local("b.1")), "second");
    EXPECT_EQ(std::count(fake.closed.begin(), fake.closed.end(), RemoteFileHandle), 2);

    location.reset();  // closes connection, then session, then frees the library
    EXPECT_EQ(std::vector<HINTERNET>(fake.closed.end() - 2, fake.closed.end()),
              (std::vector<HINTERNET>{ConnectionHandle, SessionHandle}));
    EXPECT_EQ(fake.frees, 1);
}

// 20480 bytes arrive as 8192, 8192 and 4096. Each event carries the block size, the running total
// and the size from Content-Length.
TEST_F(NetLocationFake, BlocksOf8192BytesWithRunningTotalsAndTheAnnouncedSize)
{
    fake.body = std::string(20480, 'z');
    fake.contentLength = "20480";
    auto& loc = Location(kit::ipHTTP);
    std::vector<std::tuple<int, int, int>> events;
    int hooks = 0;
    loc.OnDataReceived = [&](rtl::TObject*, const std::string& Name, int Bytes, int Total, int Size, const void*) {
        EXPECT_EQ(Name, "big.1");
        events.emplace_back(Bytes, Total, Size);
    };
    // The hook is called for each block alongside OnDataReceived.
    loc.DataReceivedHook = [&](rtl::TObject*, const std::string&, int, int, int, const void*) { ++hooks; };
    bool aborted = true;
    loc.OnAfterDownload = [&](rtl::TObject*, bool Aborted) { aborted = Aborted; };
    loc.GetFile("big.1", Local("big.1"));
    EXPECT_EQ(events, (std::vector<std::tuple<int, int, int>>{
                          {8192, 8192, 20480}, {8192, 16384, 20480}, {4096, 20480, 20480}}));
    EXPECT_EQ(hooks, 3);
    EXPECT_FALSE(aborted);
    // Every read asks for a full 8192-byte block, the last one included.
    EXPECT_TRUE(std::all_of(fake.requested.begin(), fake.requested.end(), [](DWORD n) { return n == 8192; }));
    EXPECT_EQ(ReadAll(Local("big.1")), fake.body);
}

TEST_F(NetLocationFake, CancelStopsBeforeTheBlockIsWrittenAndReportsAborted)
{
    fake.body = std::string(20480, 'z');
    auto& loc = Location(kit::ipHTTP);
    // Sets the abort flag on the second block, whose total is 16384. Only the first block reaches
    // the disk, and no third read happens.
    loc.OnDataReceived = [&](rtl::TObject*, const std::string&, int, int Total, int, const void*) {
        if (Total > 8192)
            kit::NetDownloadAborted = true;
    };
    bool aborted = false;
    loc.OnAfterDownload = [&](rtl::TObject*, bool Aborted) { aborted = Aborted; };
    loc.GetFile("big.1", Local("big.1"));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(std::filesystem::file_size(Local("big.1")), 8192u);
    EXPECT_EQ(fake.reads, 2);
}

TEST_F(NetLocationFake, StatusAndLengthDecideWhetherTheFileArrived)
{
    // An HTTP 404 raises ENIL_FileNotFound, and other bad statuses raise ENIL_HTTP with the status
    // line. Fewer bytes than announced raise ENIL_ReadFile for either protocol, and an FTP size of
    // 0 with an empty body counts as a missing file.
    struct Case {
        kit::TInternetProtocol protocol;
        DWORD status;
        const char* contentLength;
        DWORD ftpSize;
        std::string body;
        const char* error;  // nullptr: the file arrives whole
        const char* text;
    } cases[] = {
        {kit::ipHTTP, 200, "", 0, "no length", nullptr, ""},
        {kit::ipHTTP, 200, "9", 0, "404 at the start is data", nullptr, ""},
        {kit::ipHTTP, 404, "", 0, "<html>gone</html>", "ENIL_FileNotFound", "Could not find the file a.1"},
        {kit::ipHTTP, 500, "", 0, "<html>oops</html>", "ENIL_HTTP", "\"HTTP/1.1 500 Internal Server Error\""},
        {kit::ipHTTP, 200, "100", 0, std::string(60, 'h'), "ENIL_ReadFile", "(60 of 100 bytes arrived)"},
        {kit::ipFTP, 0, "", 100, std::string(60, 'f'), "ENIL_ReadFile", "(60 of 100 bytes arrived)"},
        {kit::ipFTP, 0, "", 0, "", "ENIL_FileNotFound", "Could not find the file a.1 on the server"},
        {kit::ipFTP, 0, "", 0, "no size from the server", nullptr, ""},
    };
    for (const Case& c : cases) {
        fake = FakeInet();
        fake.body = c.body;
        fake.status = c.status;
        fake.contentLength = c.contentLength;
        fake.ftpSize = c.ftpSize;
        // Keyed on the body text: only that FTP case has a failing size query, and its download
        // must still succeed.
        fake.ftpSizeFails = c.body == "no size from the server";
        // Sets the length to the body's 24 bytes, so the leading 404 in the body is plain data,
        // not a status.
        if (c.body == "404 at the start is data")
            fake.contentLength = std::to_string(c.body.size());
        SCOPED_TRACE(c.body);
        // Removes the previous case's file so the existence check belongs to this case.
        std::filesystem::remove(Local("a.1"));
        auto& loc = Location(c.protocol);
        bool after = false;
        loc.OnAfterDownload = [&](rtl::TObject*, bool) { after = true; };
        std::string error, message;
        try {
            loc.GetFile("a.1", Local("a.1"));
        } catch (const kit::ENIL_FileNotFound& e) {
            error = "ENIL_FileNotFound", message = e.Message();
        } catch (const kit::ENIL_ReadFile& e) {
            error = "ENIL_ReadFile", message = e.Message();
        } catch (const kit::ENIL_HTTP& e) {
            error = "ENIL_HTTP", message = e.Message();
        }
        if (!c.error) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadAll(Local("a.1")), c.body);
            EXPECT_TRUE(after);
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_NE(message.find(c.text), std::string::npos) << message;
            EXPECT_FALSE(std::filesystem::exists(Local("a.1")));  // nothing that could pass for the file
            EXPECT_FALSE(after);
        }
        EXPECT_EQ(std::count(fake.closed.begin(), fake.closed.end(), RemoteFileHandle), 1);
    }
}

// The connect fails with a name-resolution error. The message names the error, the host and the
// server response, with the password replaced by asterisks and the trailing line break dropped.
TEST_F(NetLocationFake, MessagesNameTheErrorTheServerAndItsResponseButNeverThePassword)
{
    fake.connectFails = true;
    fake.failureCode = ERROR_INTERNET_NAME_NOT_RESOLVED;
    fake.response = "530 Login incorrect for Pa55-word\r\n";
    auto& loc = Location(kit::ipFTP, false);
    try {
        loc.GetFile("a.1", Local("a.1"));
        FAIL() << "no error";
    } catch (const kit::ENIL_OpenService& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot connect to host files.example.test. Error message ERROR_INTERNET_NAME_NOT_RESOLVED. "
                  "Server files.example.test. Response from server 530 Login incorrect for ********");
    }
    // The failing location is recorded as ReportingNetLocation until it is destroyed.
    EXPECT_EQ(kit::ReportingNetLocation, &loc);
    location.reset();
    EXPECT_EQ(kit::ReportingNetLocation, nullptr);
}

TEST_F(NetLocationFake, AFailingCloseNeverHidesTheFirstError)
{
    // 9000 bytes need a second read, which fails. The close failure that follows must not replace
    // ENIL_ReadFile.
    fake.body = std::string(9000, 'r');
    fake.readFails = true;
    fake.closeFails = true;
    EXPECT_THROW(Location(kit::ipFTP).GetFile("a.1", Local("a.1")), kit::ENIL_ReadFile);

    fake = FakeInet();
    fake.body = "whole";
    // A whole HTTP download whose close fails raises ENIL_FTPCloseFile, and the file handle is
    // cleared afterwards.
    fake.closeFails = true;
    try {
        Location(kit::ipHTTP).GetFile("a.1", Local("a.1"));
        FAIL() << "no error";
    } catch (const kit::ENIL_FTPCloseFile& e) {
        EXPECT_NE(e.Message().find("Cannot close the file a.1 on the server. Error message ERROR_INVALID_HANDLE"),
                  std::string::npos)
            << e.Message();
    }
    EXPECT_EQ(location->FileHandle(), nullptr);
}

// Each missing export fails Connect with a message naming the entry without its A suffix. The
// library is freed and no session is opened, and the next GetFile loads the library again.
TEST_F(NetLocationFake, AMissingEntryPointFreesTheLibraryAndTheNextConnectTriesAgain)
{
    const std::pair<const char*, const char*> cases[] = {
        {"InternetGetLastResponseInfoA", "InternetGetLastResponseInfo"},
        {"HttpQueryInfoA", "HttpQueryInfo"},
        {"FtpGetFileSize", "FtpGetFileSize"},
    };
    for (const auto& [entry, shown] : cases) {
        fake = FakeInet();
        fake.body = "x";
        fake.missingEntries = {entry};
        auto& loc = Location(kit::ipHTTP);
        try {
            loc.Connect();
            FAIL() << "no error";
        } catch (const kit::ENIL_FailLoadDLLProc& e) {
            EXPECT_EQ(e.Message(), std::string("Failed to load the procedure ") + shown + " from WININET.DLL");
        }
        EXPECT_EQ(fake.loads, 1);
        EXPECT_EQ(fake.frees, 1);
        EXPECT_FALSE(loc.WinInetLoaded());
        EXPECT_EQ(fake.opens, 0);
        fake.missingEntries.clear();
        loc.GetFile("a.1", Local("a.1"));
        EXPECT_EQ(fake.loads, 2);
        EXPECT_TRUE(loc.WinInetLoaded());
    }

    fake = FakeInet();
    // If the library itself cannot load, there is nothing to free.
    fake.loadFails = true;
    EXPECT_THROW(Location(kit::ipHTTP).Connect(), kit::ENIL_FailLoadWININET);
    EXPECT_EQ(fake.frees, 0);
}

// Each constructed location is appended to NetLocationList and removed on destruction.
// DefaultNetLocation is cleared when its location goes away.
TEST_F(NetLocationFake, TheGlobalListAndDefaultLocationFollowTheLocationsLife)
{
    const int before = kit::NetLocationList.Count();
    {
        kit::TNetInstallLocation first(nullptr), second(nullptr);
        EXPECT_EQ(kit::NetLocationList.Count(), before + 2);
        EXPECT_EQ(kit::NetLocationList.IndexOf(&second), before + 1);
        kit::DefaultNetLocation = &first;
    }
    EXPECT_EQ(kit::NetLocationList.Count(), before);
    EXPECT_EQ(kit::DefaultNetLocation, nullptr);
    try {
        kit::NetLocationList.Add(nullptr);
        FAIL() << "no error";
    } catch (const kit::IENetList& e) {
        // rfind at position 0 checks only the message prefix, since an error text follows it.
        EXPECT_EQ(e.Message().rfind("Cannot add a blank location to the global net location list. Error message ", 0),
                  0u)
            << e.Message();
    }
}

}  // namespace
