// A stand-in for mpegdll.dll that records every call the player makes, for
// tests of the player's order of calls. Built twice: complete, and without
// the Seek export (STUB_WITHOUT_SEEK) to test that such a library is refused.
// Extra exports for the test: StubLog, StubReset, StubFail, StubSet.
#include "mpegdll/MpegDllApi.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex g_mutex;
std::string g_log;
std::map<std::string, std::int32_t> g_fail;  // entry -> code its next calls report
std::int32_t g_error = 0;
std::int32_t g_length = 1500;
std::int32_t g_pos = 0;
std::int32_t g_endAfterMs = 0;  // >0: the "playing thread" sets the end flag after this
std::int32_t g_initResult = 1;
bool g_endNow = false;  // Play and Restart end the pass before they return
std::uint8_t* g_flag = nullptr;
std::thread g_player;
std::atomic<bool> g_cancel{false};

void Record(const std::string& entry, const std::string& args = "")
{
    std::lock_guard lock(g_mutex);
    g_log += entry + "(" + args + ");";
    const auto it = g_fail.find(entry);
    g_error = it == g_fail.end() ? 0 : it->second;
}

void StopPlayer()
{
    g_cancel = true;
    if (g_player.joinable())
        g_player.join();
    g_cancel = false;
}

void StartPlayer()
{
    StopPlayer();
    if (g_endNow && g_flag) {
        std::atomic_ref<std::uint8_t>(*g_flag).store(1);
        return;
    }
    if (g_endAfterMs <= 0 || !g_flag)
        return;
    g_player = std::thread([flag = g_flag, ms = g_endAfterMs] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!g_cancel && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!g_cancel)
            std::atomic_ref<std::uint8_t>(*flag).store(1);
    });
}

std::string Text(const char* s) { return s ? s : "<null>"; }

}  // namespace

extern "C" {

std::int32_t MPEGDLL_CALL init()
{
    Record("init");
    return g_initResult;
}
void MPEGDLL_CALL deinit()
{
    StopPlayer();
    Record("deinit");
}
void MPEGDLL_CALL Open(const char* name, std::int32_t mode, MpegStreamOpenProc o, MpegStreamCloseProc c,
                       MpegStreamRestartProc r, MpegStreamReadProc rd, MpegStreamSeekProc s, MpegStreamSizeProc z,
                       void* user)
{
    const bool callbacks = o && c && r && rd && s && z && user;
    Record("Open", Text(name) + "," + std::to_string(mode) + (callbacks ? ",callbacks" : ""));
    if (!callbacks)
        return;
    // Try each callback once, as a decoder would, and record the answers.
    std::uint8_t nonseekable = 7, ok = 7;
    void* ctx = reinterpret_cast<void*>(1);
    o(user, &nonseekable, &ctx);
    char buf[4] = {};
    std::int32_t got = -7, pos = -7, size = -7;
    rd(user, ctx, buf, 4, &got, &ok);
    const std::string read = std::to_string(got) + "," + std::to_string(ok) + "," + std::string(buf, got > 0 ? got : 0);
    s(user, ctx, 2, 0, &pos);
    z(user, ctx, &size);
    std::uint8_t restarted = 7;
    r(user, ctx, &restarted);
    c(user, ctx);
    std::lock_guard lock(g_mutex);
    g_log += "[open " + std::to_string(nonseekable) + (ctx ? ",ctx" : ",null") + "; read " + read + "; seek " +
             std::to_string(pos) + "; size " + std::to_string(size) + "; restart " + std::to_string(restarted) +
             "; close]";
}
void MPEGDLL_CALL Pause(std::int32_t resume) { Record("Pause", std::to_string(resume)); }
void MPEGDLL_CALL Restart()
{
    Record("Restart");
    StartPlayer();
}
void MPEGDLL_CALL Stop() { Record("Stop"); }
void MPEGDLL_CALL SetPriority(std::int32_t p) { Record("SetPriority", std::to_string(p)); }
void MPEGDLL_CALL SetOutputDevice(std::int32_t device, const char* out)
{
    Record("SetOutputDevice", std::to_string(device) + "," + Text(out));
}
std::int32_t MPEGDLL_CALL Play(std::int32_t start, std::int32_t end, std::uint8_t* flag)
{
    Record("Play", std::to_string(start) + "," + std::to_string(end) + (flag ? ",flag" : ",null"));
    g_flag = flag;
    StartPlayer();
    return g_error == 0 ? 0 : 1;
}
void MPEGDLL_CALL Close()
{
    StopPlayer();
    Record("Close");
}
std::int32_t MPEGDLL_CALL GetFrequency() { return 44100; }
std::int32_t MPEGDLL_CALL GetBitrate() { return 128; }
std::int32_t MPEGDLL_CALL GetLayer() { return 3; }
std::int32_t MPEGDLL_CALL GetPlayerMode() { return 0; }
// Position queries are frequent (every poll): not recorded.
std::int32_t MPEGDLL_CALL GetCurrentPos()
{
    g_error = 0;
    return g_pos;
}
std::int32_t MPEGDLL_CALL GetLength()
{
    Record("GetLength");
    return g_length;
}
void MPEGDLL_CALL ResetPlayerMode() { Record("ResetPlayerMode"); }
#ifndef STUB_WITHOUT_SEEK
void MPEGDLL_CALL Seek(std::int32_t pos) { Record("Seek", std::to_string(pos)); }
#endif
std::int32_t MPEGDLL_CALL LastError() { return g_error; }

// --- for the tests
const char* MPEGDLL_CALL StubLog() { return g_log.c_str(); }
void MPEGDLL_CALL StubReset()
{
    StopPlayer();
    std::lock_guard lock(g_mutex);
    g_log.clear();
    g_fail.clear();
    g_error = 0;
    g_length = 1500;
    g_pos = 0;
    g_endAfterMs = 0;
    g_initResult = 1;
    g_endNow = false;
    g_flag = nullptr;
}
void MPEGDLL_CALL StubFail(const char* entry, std::int32_t code)
{
    std::lock_guard lock(g_mutex);
    g_fail[entry] = code;
}
void MPEGDLL_CALL StubSet(const char* key, std::int32_t value)
{
    const std::string k = key;
    if (k == "length")
        g_length = value;
    else if (k == "pos")
        g_pos = value;
    else if (k == "endAfter")
        g_endAfterMs = value;
    else if (k == "init")
        g_initResult = value;
    else if (k == "endNow")
        g_endNow = value != 0;
}

}  // extern "C"
