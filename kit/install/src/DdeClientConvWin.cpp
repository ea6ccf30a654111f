/*
 * A DDEML client conversation. The client-only instance is made on first use, and the conversation
 * is opened to service_ and topic_ by SetLink (unless connectMode_ is ddeManual) or by OpenLink.
 * Requests and macros then travel over that conversation, each waiting up to timeout_. Every text
 * is checked to be ANSI-representable and converted from UTF-8 before a string handle is made, and
 * answers are converted back. Each transaction first clears lastError_; a refused argument or a
 * failing DDEML call sets it, and a timeout also ends the conversation. The destructor disconnects
 * before it uninitializes the instance.
 */
#include "kit/DdeClientConv.h"

#include "rtl/AnsiText.h"

#include <vector>

namespace kit {

namespace {

// A client takes no part in the server's side of the protocol: every
// notification is answered with "nothing".
HDDEDATA CALLBACK IgnoreNotifications(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// A DDEML string handle, freed with its instance.
class StringHandle {
public:
    // The handle is null when DDEML cannot make it; callers test Get() and then read the reason
    // through NoteFailure.
    StringHandle(DWORD Instance, const std::string& Ansi)
        : instance_(Instance), handle_(DdeCreateStringHandleA(Instance, Ansi.c_str(), CP_WINANSI))
    {}
    // Only a handle that was made is freed, and only with the instance that made it.
    ~StringHandle()
    {
        if (handle_)
            DdeFreeStringHandle(instance_, handle_);
    }
    // Not copyable, so each handle is freed exactly once.
    StringHandle(const StringHandle&) = delete;
    StringHandle& operator=(const StringHandle&) = delete;

    HSZ Get() const noexcept { return handle_; }

private:
    DWORD instance_;
    HSZ handle_;
};

// A data handle received from a transaction, freed when done.
class DataHandle {
public:
    // Takes whatever the transaction returned, null included, and frees it on leaving scope.
    explicit DataHandle(HDDEDATA Handle) : handle_(Handle) {}
    ~DataHandle()
    {
        if (handle_)
            DdeFreeDataHandle(handle_);
    }
    DataHandle(const DataHandle&) = delete;
    DataHandle& operator=(const DataHandle&) = delete;

    HDDEDATA Get() const noexcept { return handle_; }

private:
    HDDEDATA handle_;
};

}  // namespace

TDdeClientConv::~TDdeClientConv()
{
    CloseLink();
    if (instance_)
        DdeUninitialize(instance_);
}

// On failure instance_ stays 0 and the DdeInitializeA code is kept in lastError_, so a later call
// tries again.
bool TDdeClientConv::EnsureInstance()
{
    if (instance_)
        return true;
    DWORD instance = 0;
    const UINT result = DdeInitializeA(&instance, IgnoreNotifications, APPCMD_CLIENTONLY, 0);
    if (result != DMLERR_NO_ERROR) {
        lastError_ = result;
        return false;
    }
    instance_ = instance;
    return true;
}

void TDdeClientConv::NoteFailure() noexcept
{
    // Without an instance DdeGetLastError cannot be asked, so DMLERR_DLL_NOT_INITIALIZED stands
    // in.
    lastError_ = instance_ ? DdeGetLastError(instance_) : DMLERR_DLL_NOT_INITIALIZED;
    // The server may still answer a transaction it did not answer in time;
    // on the same conversation that answer would be taken for the next
    // transaction's. The conversation ends instead.
    if (lastError_ == DMLERR_EXECACKTIMEOUT || lastError_ == DMLERR_DATAACKTIMEOUT ||
        lastError_ == DMLERR_POKEACKTIMEOUT || lastError_ == DMLERR_ADVACKTIMEOUT ||
        lastError_ == DMLERR_UNADVACKTIMEOUT)
        CloseLink();
}

// Returns false so that a caller can write "return Refuse(...)".
bool TDdeClientConv::Refuse(UINT Error) noexcept
{
    lastError_ = Error;
    return false;
}

// A new service or topic always drops the current conversation; in manual mode the link opens only
// on a later OpenLink.
bool TDdeClientConv::SetLink(std::string_view Service, std::string_view Topic)
{
    CloseLink();
    service_ = std::string(Service);
    topic_ = std::string(Topic);
    return connectMode_ == ddeManual || OpenLink();
}

bool TDdeClientConv::OpenLink()
{
    // Already connected: nothing is redone, and lastError_ keeps its value.
    if (conversation_)
        return true;
    lastError_ = 0;
    // Checked before conversion, since a name without an ANSI form would be altered by it.
    if (!rtl::IsAnsiRepresentable(service_) || !rtl::IsAnsiRepresentable(topic_))
        return Refuse(DMLERR_INVALIDPARAMETER);
    if (!EnsureInstance())
        return false;
    const StringHandle service(instance_, rtl::Utf8ToAnsi(service_));
    const StringHandle topic(instance_, rtl::Utf8ToAnsi(topic_));
    if (!service.Get() || !topic.Get()) {
        NoteFailure();
        return false;
    }
    conversation_ = DdeConnect(instance_, service.Get(), topic.Get(), nullptr);
    if (!conversation_)
        NoteFailure();
    return conversation_ != nullptr;
}

void TDdeClientConv::CloseLink() noexcept
{
    if (conversation_)
        DdeDisconnect(conversation_);
    conversation_ = nullptr;
}

std::optional<std::string> TDdeClientConv::RequestData(std::string_view Item)
{
    if (!conversation_)
        return std::nullopt;
    lastError_ = 0;
    if (!rtl::IsAnsiRepresentable(Item)) {
        Refuse(DMLERR_INVALIDPARAMETER);
        return std::nullopt;
    }
    const StringHandle item(instance_, rtl::Utf8ToAnsi(Item));
    if (!item.Get()) {
        NoteFailure();
        return std::nullopt;
    }
    // A synchronous CF_TEXT request that waits up to timeout_; DataHandle frees the answer.
    const DataHandle data(
        DdeClientTransaction(nullptr, 0, conversation_, item.Get(), CF_TEXT, XTYP_REQUEST, timeout_, nullptr));
    if (!data.Get()) {
        NoteFailure();
        return std::nullopt;
    }
    // A call with no buffer returns the size, and a second call copies the data; "ab\0" gives 3.
    const DWORD size = DdeGetData(data.Get(), nullptr, 0, 0);
    std::vector<char> bytes(size);
    if (size != 0 && DdeGetData(data.Get(), reinterpret_cast<LPBYTE>(bytes.data()), size, 0) != size) {
        NoteFailure();
        return std::nullopt;
    }
    std::string ansi(bytes.data(), bytes.size());
    // CF_TEXT ends at its first NUL: "ab\0" becomes "ab", and text without a NUL is kept whole.
    ansi.resize(ansi.find('\0') == std::string::npos ? ansi.size() : ansi.find('\0'));
    return rtl::AnsiToUtf8(ansi);
}

bool TDdeClientConv::ExecuteMacro(std::string_view Command)
{
    if (!conversation_)
        return false;
    lastError_ = 0;
    if (!rtl::IsAnsiRepresentable(Command))
        return Refuse(DMLERR_INVALIDPARAMETER);
    std::string ansi = rtl::Utf8ToAnsi(Command);
    DWORD result = 0;
    const HDDEDATA accepted =
        DdeClientTransaction(reinterpret_cast<LPBYTE>(ansi.data()), static_cast<DWORD>(ansi.size() + 1), conversation_,
                             nullptr, 0, XTYP_EXECUTE, timeout_, &result);
    if (!accepted)
        NoteFailure();
    return accepted != nullptr;
}

}  // namespace kit
