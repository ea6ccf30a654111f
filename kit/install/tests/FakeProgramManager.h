// A Program Manager stand-in for tests: a DDE server on a thread of its own
// that answers the topic "PROGMAN" under a service name of the test's choice,
// records what its clients do, serves group lines the test gives it, and
// refuses or delays the commands the test names. It speaks the DDE messages
// themselves, as the shell's Program Manager does, so each request is
// answered by exactly one message (data or a refusal).
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace progmantest {

class FakeProgramManager {
public:
    // Starts the server; it answers once the constructor returns.
    explicit FakeProgramManager(std::string Service);
    // Stops it.
    ~FakeProgramManager();
    FakeProgramManager(const FakeProgramManager&) = delete;
    FakeProgramManager& operator=(const FakeProgramManager&) = delete;

    // The text a request for the group's data gets; a group without text gets
    // a refusal.
    void SetGroupText(const std::string& Group, const std::string& Text);
    // Commands beginning with Prefix are refused.
    void Refuse(const std::string& Prefix);
    // Commands beginning with Prefix are answered after Milliseconds.
    void Delay(const std::string& Prefix, DWORD Milliseconds);

    // What happened, in order: "connect", "disconnect", "execute <command>",
    // "request <item>".
    std::vector<std::string> Log() const;
    void ClearLog();

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    LRESULT Handle(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    void Serve(HANDLE Ready);
    void Note(std::string Line);

    std::string service_;
    DWORD threadId_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::map<std::string, std::string> groups_;
    std::vector<std::string> refused_;
    std::map<std::string, DWORD> delays_;
};

}  // namespace progmantest
