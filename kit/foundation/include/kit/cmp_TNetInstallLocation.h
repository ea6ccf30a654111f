// cmp_TNetInstallLocation: downloads single files from an FTP or HTTP server
// through WinInet, which is bound by name on the first connection, so a
// program that never downloads never needs it.
//
//   TCustomLoginInformation, TLoginInformation   server and login settings
//   TWinInetEntryPoints                          the WinInet functions a location calls
//   TWinInetLibrary                              how the library is loaded, searched and freed
//   TCustomNetInstallLocation, TNetInstallLocation
//   TCustomNetInstallLocationList, NetLocationList, DefaultNetLocation,
//   ReportingNetLocation, NetDownloadAborted
//   ENILMessage, WinInetErrorName
//
// What a download guarantees: an HTTP answer other than 200 is an error (404
// is ENIL_FileNotFound) and nothing is written for it; a transfer that ends
// before the size the server announced (Content-Length, or the FTP file
// size) is an ENIL_ReadFile error, never a complete file; an empty remote
// file is ENIL_FileNotFound. A failure while closing the remote file is
// reported only when nothing else failed first. The password goes to the
// server only: no message, log or registry value carries it.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/exceptions_Tarvel.h"
#include "kit/types_Tarvel.h"
#include "rtl/Component.h"
#include "rtl/Event.h"

namespace rtl {
class TFileStream;
}

namespace kit {

class TCustomLoginInformation {
public:
    virtual ~TCustomLoginInformation() = default;

    // Copies all six settings.
    virtual void Assign(const TCustomLoginInformation& Source);

    // With Anonymous: a host name is given. Without: any one of host name,
    // password or user name is given (each trimmed).
    bool IsFilledIn() const;

    bool Anonymous = true;
    std::string Directory;  // "\" and "/" both separate folders
    std::string Hostname;
    std::string Password;  // sent to the server only; never shown
    TInternetProtocol Protocol = ipHTTP;
    std::string Username;
};

class TLoginInformation : public TCustomLoginInformation {};

// The WinInet functions a location uses, in the order they are looked up.
// FtpGetFileSize gives the FTP file size that a finished transfer is checked
// against.
struct TWinInetEntryPoints {
    decltype(&::InternetGetLastResponseInfoA) InternetGetLastResponseInfo = nullptr;
    decltype(&::InternetOpenA) InternetOpen = nullptr;
    decltype(&::InternetConnectA) InternetConnect = nullptr;
    decltype(&::FtpSetCurrentDirectoryA) FtpSetCurrentDirectory = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
    decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::FtpOpenFileA) FtpOpenFile = nullptr;
    decltype(&::HttpOpenRequestA) HttpOpenRequest = nullptr;
    decltype(&::HttpSendRequestA) HttpSendRequest = nullptr;
    decltype(&::HttpQueryInfoA) HttpQueryInfo = nullptr;
    decltype(&::FtpGetFileSize) FtpGetFileSize = nullptr;
};

// Loading WININET.DLL, finding an entry point, freeing the library: the real
// system calls unless a test gives a location others.
struct TWinInetLibrary {
    std::function<HMODULE()> Load;
    std::function<FARPROC(HMODULE, const char* Name)> Lookup;
    std::function<void(HMODULE)> Free;

    static TWinInetLibrary System();
};

// Sender only.
using TLoginEvent = rtl::Event<rtl::TObject*>;
// Sender; Aborted.
using TNotifyWithAbortFlag = rtl::Event<rtl::TObject*, bool>;
// Sender; remote file name; bytes of this block; bytes so far; file size
// (0 when the server did not say); the block.
using TDataReceivedEvent = rtl::Event<rtl::TObject*, const std::string&, int, int, int, const void*>;

class TCustomNetInstallLocation : public rtl::TComponent {
public:
    static constexpr DWORD BlockSize = 8192;

    explicit TCustomNetInstallLocation(rtl::TComponent* Owner);
    ~TCustomNetInstallLocation() override;

    // Binds WININET.DLL and every entry point. A missing library raises
    // ENIL_FailLoadWININET; a missing entry point raises ENIL_FailLoadDLLProc
    // with its name and frees the library again, so the next connection
    // starts afresh.
    virtual void LoadWinInet();

    const TLoginInformation& LoginInformation() const noexcept { return loginInformation_; }
    TLoginInformation& LoginInformation() noexcept { return loginInformation_; }
    virtual void SetLoginInformation(const TCustomLoginInformation& Value);

    // Opens the session and the connection when they are not open yet (they
    // stay open for later downloads); FTP sets the server folder every time.
    virtual void Connect();

    // Downloads RemoteName from the login's folder into LocalFileName.
    virtual void GetFile(const std::string& RemoteName, const std::string& LocalFileName);

    // Closes connection and session; a handle whose close fails stays set.
    void Disconnect() noexcept;

    // "/" for a blank path, otherwise the path with every "\" made "/".
    static std::string ServerPath(std::string_view Path);

    // The server's last response, or "No server response".
    std::string LastResponseText() const;

    bool WinInetLoaded() const noexcept { return winInetLoaded_; }
    HMODULE WinInetModule() const noexcept { return winInetModule_; }
    HINTERNET SessionHandle() const noexcept { return sessionHandle_; }
    HINTERNET ConnectionHandle() const noexcept { return connectionHandle_; }
    HINTERNET FileHandle() const noexcept { return fileHandle_; }
    const std::string& LocalFileName() const noexcept { return localFileName_; }
    const std::string& RemoteFileName() const noexcept { return remoteFileName_; }

    // The bound entry points. A test may replace single entries after
    // LoadWinInet (to reach a server on a port of its own, say).
    TWinInetEntryPoints& WinInet() noexcept { return winInet_; }
    // Takes effect at the next LoadWinInet.
    void SetWinInetLibrary(TWinInetLibrary Library) { library_ = std::move(Library); }

    TLoginEvent OnBeforeLogin;
    TLoginEvent OnAfterLogin;
    rtl::TNotifyEvent OnBeforeDownload;
    TNotifyWithAbortFlag OnAfterDownload;
    TDataReceivedEvent OnDataReceived;
    // Set by the kit's file components for the length of their own download;
    // called right after OnDataReceived with the same arguments.
    TDataReceivedEvent DataReceivedHook;

protected:
    void ConnectFTP();
    void ConnectHTTP();
    void DownloadFTP();
    void DownloadHTTP();
    void ReceiveFile();
    // The size the server announces; 0 when it does not say.
    std::int64_t QueryFileSize();
    void FireDataReceived(int Bytes, int TotalBytes, int FileSize, const void* Buffer);

private:
    void ReceiveBlocks(rtl::TFileStream& File, std::int64_t FileSize);
    void OpenConnection(DWORD Service, const char* User, const char* Password);
    void CheckHttpStatus();
    // Closes FileHandle. Raises ENIL_FTPCloseFile only when RaiseOnFailure.
    void CloseFileHandle(bool RaiseOnFailure);
    void FreeWinInet() noexcept;

    TLoginInformation loginInformation_;
    TWinInetLibrary library_ = TWinInetLibrary::System();
    std::function<void(HMODULE)> loadedFree_;  // frees the module LoadWinInet bound
    TWinInetEntryPoints winInet_;
    bool winInetLoaded_ = false;
    HMODULE winInetModule_ = nullptr;
    HINTERNET sessionHandle_ = nullptr;
    HINTERNET connectionHandle_ = nullptr;
    HINTERNET fileHandle_ = nullptr;
    std::string localFileName_;
    std::string remoteFileName_;
};

class TNetInstallLocation : public TCustomNetInstallLocation {
public:
    using TCustomNetInstallLocation::TCustomNetInstallLocation;
};

// Every location alive, in creation order. Not owning.
class TCustomNetInstallLocationList {
public:
    // Raises IENetList for a missing location.
    void Add(TCustomNetInstallLocation* Location);
    void Remove(TCustomNetInstallLocation* Location) noexcept;
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TCustomNetInstallLocation* Items(int Index) const { return items_.at(static_cast<std::size_t>(Index)); }
    int IndexOf(const TCustomNetInstallLocation* Location) const noexcept;

private:
    std::vector<TCustomNetInstallLocation*> items_;
};

extern TCustomNetInstallLocationList NetLocationList;
// The install driver's location; cleared when that location is destroyed.
extern TCustomNetInstallLocation* DefaultNetLocation;
// The location that began a connection last; its host name and last server
// response go into every ENIL message. Cleared when it is destroyed.
extern TCustomNetInstallLocation* ReportingNetLocation;
// Set by the copy window's Cancel; a download stops before its next write.
extern bool NetDownloadAborted;

// The SDK name of a WinInet (or invalid-handle) error code, or
// "Unregistered error code".
std::string WinInetErrorName(DWORD Code);

// The full text of an ENIL error: Msg, the name of the thread's last Windows
// error (read first, before anything else can change it), the reporting
// location's host name and the server's last response.
std::string ENILMessage(std::string_view Msg);

}  // namespace kit
