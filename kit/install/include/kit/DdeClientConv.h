// TDdeClientConv: one client conversation over DDEML, the system's dynamic
// data exchange library, in ANSI text (CF_TEXT), as the shell's Program
// Manager service speaks it.
//
//   TDdeConnectMode   ddeAutomatic (SetLink opens the link) or ddeManual
//   TDdeClientConv    SetLink, OpenLink, CloseLink, RequestData, ExecuteMacro
//
// Every transaction is synchronous and bounded by Timeout(): DDEML processes
// the thread's messages while it waits, and a command comes back accepted,
// refused or timed out, never "sent" with its fate unknown. A transaction
// that times out ends the conversation, so a late answer is never taken for
// the next transaction's. A conversation belongs to the thread that opens
// it. Texts are UTF-8 here and Windows-1252 on the wire; text that code page
// cannot hold is refused (DMLERR_INVALIDPARAMETER) without being sent.
//
// Windows only.
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum TDdeConnectMode { ddeAutomatic, ddeManual };

class TDdeClientConv {
public:
    static constexpr DWORD DefaultTimeout = 10000;  // milliseconds

    TDdeClientConv() = default;
    // Closes the link and ends the DDEML instance.
    ~TDdeClientConv();
    TDdeClientConv(const TDdeClientConv&) = delete;
    TDdeClientConv& operator=(const TDdeClientConv&) = delete;

    TDdeConnectMode ConnectMode() const noexcept { return connectMode_; }
    void SetConnectMode(TDdeConnectMode Mode) noexcept { connectMode_ = Mode; }

    DWORD Timeout() const noexcept { return timeout_; }
    void SetTimeout(DWORD Milliseconds) noexcept { timeout_ = Milliseconds; }

    const std::string& Service() const noexcept { return service_; }
    const std::string& Topic() const noexcept { return topic_; }

    // Names the service and topic, closing any open link. In ddeAutomatic
    // mode the link opens at once and the result tells whether it did; in
    // ddeManual mode the result is true.
    bool SetLink(std::string_view Service, std::string_view Topic);
    // Connects to the service and topic; true when a server accepted (or the
    // link was open already). False when none did.
    bool OpenLink();
    void CloseLink() noexcept;
    bool Linked() const noexcept { return conversation_ != nullptr; }

    // The text the server gives for the item (up to its first zero byte), or
    // nothing when there is no link, the server refuses or does not answer in
    // time.
    std::optional<std::string> RequestData(std::string_view Item);
    // Sends the command; true when the server accepted it within Timeout().
    bool ExecuteMacro(std::string_view Command);

    // The DDEML error code of the last failure (DMLERR_...), 0 when none.
    UINT LastError() const noexcept { return lastError_; }

private:
    bool EnsureInstance();
    void NoteFailure() noexcept;
    bool Refuse(UINT Error) noexcept;

    TDdeConnectMode connectMode_ = ddeAutomatic;
    DWORD timeout_ = DefaultTimeout;
    std::string service_;
    std::string topic_;
    DWORD instance_ = 0;
    HCONV conversation_ = nullptr;
    UINT lastError_ = 0;
};

}  // namespace kit
