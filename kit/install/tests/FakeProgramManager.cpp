/*
 * Runs a hidden ANSI window on a thread of its own that answers DDE conversations for one service
 * name and the PROGMAN topic. The constructor starts the thread and waits until Serve signals that
 * the window exists; the destructor posts WM_QUIT to that thread and joins it. WindowProc finds
 * the object through the window's user data and hands messages to Handle. Handle logs each
 * connect, execute, request and disconnect, and answers from groups_, refused_ and delays_. Those
 * maps and log_ are shared with the test thread, so every access holds mutex_.
 */
#include "FakeProgramManager.h"

#include <dde.h>

#include <cstring>

namespace progmantest {

namespace {

constexpr const char* WindowClass = "LumoraFakeProgramManager";
constexpr const char* Topic = "PROGMAN";

// Reads a global atom's name into a 256-byte buffer. Because the buffer starts zeroed, a failed
// lookup yields an empty string.
std::string AtomText(ATOM Atom)
{
    char buffer[256]{};
    GlobalGetAtomNameA(Atom, buffer, sizeof buffer);
    return buffer;
}

// Compares without regard to case under the invariant locale, so a client may name the service or
// topic in any case. The -1 lengths mean both strings end at their zero byte.
bool SameText(const std::string& A, const std::string& B)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, A.c_str(), -1, B.c_str(), -1) == CSTR_EQUAL;
}

// The DDEDATA block of a WM_DDE_DATA answer: flags, format, then the text
// with its zero byte.
HGLOBAL DataBlock(const std::string& Text)
{
    // Room for the DDEDATA header plus the text and its zero byte; "abc" asks for sizeof(DDEDATA)
    // + 4. fRelease tells the receiver to free the block, and fAckReq 0 means no acknowledgment
    // comes back.
    const SIZE_T size = sizeof(DDEDATA) + Text.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size);
    auto* data = static_cast<DDEDATA*>(GlobalLock(block));
    data->fResponse = 1;
    data->fRelease = 1;
    data->fAckReq = 0;
    data->cfFormat = CF_TEXT;
    std::memcpy(data->Value, Text.c_str(), Text.size() + 1);
    GlobalUnlock(block);
    return block;
}

}  // namespace

FakeProgramManager::FakeProgramManager(std::string Service) : service_(std::move(Service))
{
    // A manual-reset event that the server thread sets once its window exists. The wait is capped
    // at 20 seconds, after which the constructor returns whether or not the server came up.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] { Serve(ready); });
    WaitForSingleObject(ready, 20000);
    CloseHandle(ready);
}

FakeProgramManager::~FakeProgramManager()
{
    // Serve sets threadId_ before it signals ready, so after a successful wait this posts to the
    // serving thread, and WM_QUIT ends its GetMessageA loop.
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
}

void FakeProgramManager::Serve(HANDLE Ready)
{
    MSG msg;
    // Creating the queue before threadId_ is published means a WM_QUIT posted from the destructor
    // has a queue to land in.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's message queue
    threadId_ = GetCurrentThreadId();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WindowClass;
    RegisterClassA(&windowClass);  // fails harmlessly when a former server registered it
    // A hidden top-level window: the start of a conversation is broadcast to
    // top-level windows. An ANSI window, so commands arrive as ANSI text.
    HWND window = CreateWindowA(WindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, this);
    // The pointer is stored only after CreateWindowA returns. Messages sent during creation find
    // no user data, so WindowProc passes them to DefWindowProcA.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(Ready);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyWindow(window);
}

LRESULT CALLBACK FakeProgramManager::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
    auto* self = reinterpret_cast<FakeProgramManager*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
    return self ? self->Handle(Window, Message, WParam, LParam) : DefWindowProcA(Window, Message, WParam, LParam);
}

LRESULT FakeProgramManager::Handle(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
    // For every DDE message handled here, WParam carries the client's window.
    const HWND client = reinterpret_cast<HWND>(WParam);
    switch (Message) {
    case WM_DDE_INITIATE: {
        const ATOM service = LOWORD(LParam);
        const ATOM topic = HIWORD(LParam);
        // A zero atom acts as a wildcard: a client that names no service or no topic still
        // connects, while a named one must match.
        if ((service && !SameText(AtomText(service), service_)) || (topic && !SameText(AtomText(topic), Topic)))
            return 0;
        Note("connect");
        const ATOM answerService = GlobalAddAtomA(service_.c_str());
        const ATOM answerTopic = GlobalAddAtomA(Topic);
        // The client takes the atoms over and deletes them.
        SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(Window), MAKELPARAM(answerService, answerTopic));
        return 0;
    }
    case WM_DDE_EXECUTE: {
        const auto commands = reinterpret_cast<HGLOBAL>(LParam);
        // The command block is zero-terminated ANSI text, since the window is ANSI. It is copied
        // into a std::string before the block is unlocked.
        std::string command(static_cast<const char*>(GlobalLock(commands)));
        GlobalUnlock(commands);
        Note("execute " + command);
        DWORD delay = 0;
        bool refused = false;
        {
            const std::lock_guard lock(mutex_);
            // The map iterates in sorted key order, so a later matching prefix overrides an
            // earlier one. With "a" and "ab" both delayed, "abc" waits for the time set for "ab".
            // A command is refused if any refusal prefix matches.
            for (const auto& [prefix, ms] : delays_)
                if (command.starts_with(prefix))
                    delay = ms;
            for (const auto& prefix : refused_)
                refused = refused || command.starts_with(prefix);
        }
        // The sleep runs on the server thread, so it holds back every other message for that time,
        // a terminate included.
        if (delay)
            Sleep(delay);
        // 0x8000 sets fAck in the acknowledgment's status word, and 0 makes it negative. The
        // commands handle goes back with it so the client can free its block.
        const UINT_PTR status = refused ? 0 : 0x8000;  // fAck
        PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(Window),
                     PackDDElParam(WM_DDE_ACK, status, reinterpret_cast<UINT_PTR>(commands)));
        return 0;
    }
    case WM_DDE_REQUEST: {
        UINT_PTR format = 0;
        UINT_PTR item = 0;
        // The request's lParam is packed; it is freed once unpacked, and the item atom is returned
        // in the answer either way.
        UnpackDDElParam(WM_DDE_REQUEST, LParam, &format, &item);
        FreeDDElParam(WM_DDE_REQUEST, LParam);
        const std::string name = AtomText(static_cast<ATOM>(item));
        Note("request " + name);
        std::string text;
        bool found = false;
        {
            const std::lock_guard lock(mutex_);
            const auto group = groups_.find(name);
            // Only a CF_TEXT request for a group the test set gets data. Any other format, or an
            // unknown group, gets a negative ack that carries the same item atom.
            found = format == CF_TEXT && group != groups_.end();
            if (found)
                text = group->second;
        }
        if (found)
            PostMessageA(client, WM_DDE_DATA, reinterpret_cast<WPARAM>(Window),
                         PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(DataBlock(text)), item));
        else
            PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(Window), PackDDElParam(WM_DDE_ACK, 0, item));
        return 0;
    }
    case WM_DDE_TERMINATE:
        Note("disconnect");
        // A terminate is answered with a terminate, which completes the client's close.
        PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(Window), 0);
        return 0;
    case WM_DDE_ACK:
        // An acknowledgment of data this server sent with fAckReq: none is.
        FreeDDElParam(WM_DDE_ACK, LParam);
        return 0;
    default:
        return DefWindowProcA(Window, Message, WParam, LParam);
    }
}

// Note runs on the server thread while the test may call Log at the same time, hence the lock.
void FakeProgramManager::Note(std::string Line)
{
    const std::lock_guard lock(mutex_);
    log_.push_back(std::move(Line));
}

void FakeProgramManager::SetGroupText(const std::string& Group, const std::string& Text)
{
    const std::lock_guard lock(mutex_);
    groups_[Group] = Text;
}

void FakeProgramManager::Refuse(const std::string& Prefix)
{
    const std::lock_guard lock(mutex_);
    refused_.push_back(Prefix);
}

void FakeProgramManager::Delay(const std::string& Prefix, DWORD Milliseconds)
{
    const std::lock_guard lock(mutex_);
    delays_[Prefix] = Milliseconds;
}

// Returns a copy, so the test can inspect it without holding the lock.
std::vector<std::string> FakeProgramManager::Log() const
{
    const std::lock_guard lock(mutex_);
    return log_;
}

void FakeProgramManager::ClearLog()
{
    const std::lock_guard lock(mutex_);
    log_.clear();
}

}  // namespace progmantest
