// Replacing a file in use, under Wine: the file is held open the way a
// running program holds its libraries, and the test checks what Windows will
// do at its next start (the delayed move, WININIT.INI, the move batch under
// RunOnce) and then lets it happen (wineboot -r, or the batch run by cmd).
#include "RestartLock.h"
#include "kit/InUseReplacement.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "InstallTestObjects.h"
#include "RegistryScratch.h"
#include "kit/InstallJournal.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "testsupport/Process.h"
#include "vcl/KernelHandle.h"

namespace {

namespace fs = std::filesystem;
using kittest::TStandInDriver;

using kittest::TRestartLock;

void WriteText(const std::string& Path, const std::string& Text)
{
    std::ofstream(rtl::Utf8Path(Path), std::ios::binary) << Text;
}

std::optional<std::string> ReadText(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Path as a batch names it: in quotes, with every "%" written "%%".
std::string ForBatch(const std::string& Path)
{
    std::string r(1, '"');
    for (const char c : Path)
        r += c == '%' ? std::string("%%") : std::string(1, c);
    r += '"';
    return r;
}

bool Exists(const std::string& Path)
{
    return GetFileAttributesW(rtl::Utf8ToWide(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The file opened the way a running program holds it: others may read and
// write, but not delete (DeleteFile then fails with error 32).
class THolder {
public:
    explicit THolder(const std::string& Path)
        : handle_(std::in_place, CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_TRUE(*handle_) << Path;
    }
    void Release() { handle_.reset(); }

private:
    std::optional<vcl::TKernelHandle> handle_;
};

std::string ShortPathOf(const std::string& Path)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetShortPathNameW(rtl::Utf8ToWide(Path).c_str(), buffer, MAX_PATH + 1);
    EXPECT_GT(n, 0u) << Path;
    return rtl::WideToUtf8(std::wstring_view(buffer, n));
}

std::string WindowsFolder()
{
    wchar_t windows[MAX_PATH + 1];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    return rtl::WideToUtf8(std::wstring_view(windows, n));
}

// Runs a program of the system folder and waits for it to end.
void RunSystemProgram(const std::wstring& Program, const std::wstring& Arguments)
{
    wchar_t system[MAX_PATH + 1];
    GetSystemDirectoryW(system, MAX_PATH + 1);
    testsupport::ChildProcess child(std::wstring(system) + L"\\" + Program, Arguments);
    const auto code = child.Wait(std::chrono::seconds(120));
    ASSERT_TRUE(code.has_value()) << "still running: " << rtl::WideToUtf8(Program);
}

constexpr const wchar_t* kSessionManager = L"System\\CurrentControlSet\\Control\\Session Manager";
constexpr const wchar_t* kPendingRenames = L"PendingFileRenameOperations";

std::vector<std::wstring> PendingRenames()
{
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS)
        return {};
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1);
    RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                 &size);
    std::vector<std::wstring> entries;
    // Entries of a pair may be empty (a deletion), so the list ends only at
    // the end of the data.
    const wchar_t* end = data.data() + size / sizeof(wchar_t);
    for (const wchar_t* p = data.data(); p < end && !(p + 1 >= end && *p == 0);) {
        entries.emplace_back(p);
        p += entries.back().size() + 1;
    }
    return entries;
}

// The value's data exactly as the registry holds it; empty when there is none.
std::wstring PendingRenamesData()
{
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ | RRF_NOEXPAND,
                     nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::wstring data(size / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ | RRF_NOEXPAND, nullptr,
                 data.data(), &size);
    data.resize(size / sizeof(wchar_t));
    return data;
}

// Takes the pair Source, Target out of the system's delayed moves.
void ForgetPendingRename(const std::wstring& Source, const std::wstring& Target)
{
    auto entries = PendingRenames();
    for (std::size_t i = 0; i + 1 < entries.size(); i += 2)
        if (entries[i] == Source && entries[i + 1] == Target) {
            entries.erase(entries.begin() + static_cast<long>(i), entries.begin() + static_cast<long>(i) + 2);
            break;
        }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    if (entries.empty()) {
        RegDeleteValueW(key, kPendingRenames);
    } else {
        std::wstring data;
        for (const auto& e : entries)
            data += e + L'\0';
        data += L'\0';
        RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

kit::TWindowsVersion gVersion;
bool ScriptedVersion(kit::TWindowsVersion& Version)
{
    Version = gVersion;
    return true;
}

std::vector<std::string> gRestartMoves;
bool RefusedRestartMove(const std::string& Existing, const std::string& New)
{
    gRestartMoves.push_back(Existing + ">" + New);
    return false;
}

// The swap's file-system calls in order, by the files' names: "flush N",
// "move A > B" with " write-through" and " replace" for the flags given.
// They are made all the same, unless a flush is to fail.
std::vector<std::string> gFileCalls;
bool gFlushFails = false;
bool RecordedFlush(const std::string& Path)
{
    gFileCalls.push_back("flush " + rtl::ExtractFileName(Path));
    return !gFlushFails && kit::SystemFileFlush(Path);
}
bool RecordedMove(const std::string& From, const std::string& To, unsigned long Flags)
{
    std::string call = "move " + rtl::ExtractFileName(From) + " > " + rtl::ExtractFileName(To);
    if (Flags & MOVEFILE_WRITE_THROUGH)
        call += " write-through";
    if (Flags & MOVEFILE_REPLACE_EXISTING)
        call += " replace";
    if (Flags & ~static_cast<unsigned long>(MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING))
        call += " other flags";
    gFileCalls.push_back(call);
    return kit::SystemFileMove(From, To, Flags);
}
bool RecordedRestartMove(const std::string& Existing, const std::string& New)
{
    gFileCalls.push_back("at the next start " + rtl::ExtractFileName(Existing) + " > " + rtl::ExtractFileName(New));
    return true;
}

// A folder of the test's own with a blank and a "%" in its name, removed
// afterwards, and the seams put back.
class KitInUseReplacement : public ::testing::Test {
protected:
    KitInUseReplacement()
    {
        std::random_device random;
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = rtl::WideToUtf8(temp) + "in use 100% " + std::to_string(random());
        fs::create_directories(rtl::Utf8Path(folder_));
        gRestartMoves.clear();
    }
    ~KitInUseReplacement() override
    {
        kit::RestartMove = &kit::SystemRestartMove;
        kit::FileFlush = &kit::SystemFileFlush;
        kit::FileMove = &kit::SystemFileMove;
        kit::WindowsVersionQuery = &kit::QuerySystemVersion;
        std::error_code ignored;
        fs::remove_all(rtl::Utf8Path(folder_), ignored);
    }

    std::string File(const std::string& Name) const { return folder_ + "\\" + Name; }
    // What an install step does: the new copy written whole under the name
    // NewCopyName gives, then put in place.
    kit::TInUseOutcome Replace(const std::string& Name, const std::string& Content) const
    {
        const std::string temp = kit::NewCopyName(folder_, Name);
        EXPECT_FALSE(temp.empty()) << "no old file " << Name;
        WriteText(File(temp), Content);
        return kit::PutNewCopyInPlace(folder_, Name, temp, "InstallFile1");
    }
    std::string folder_;
    rtl::TDataModule module_;
};

// The new copy is written beside the old file under the first free name of
// the file's own name with ".1", ".2"; then the old file moves aside under
// the first free set-aside name and the new copy takes its name. The old copy comes back on request,
// or goes.
TEST_F(KitInUseReplacement, FreeFileIsSwappedForItsNewCopy)
{
    TStandInDriver driver(&module_, "D");
    EXPECT_EQ(kit::NewCopyName(folder_, "Name.dll"), "") << "no old file: the new copy goes under its own name";
    const struct {
        const char* what;
        const char* taken;  // a name already in the folder
        const char* temp;
        const char* aside;
    } cases[] = {
        {"a free file", nullptr, "Name.dll.1", "Name.dll.old"},
        {"beside an earlier .1", "Name.dll.1", "Name.dll.2", "Name.dll.old"},
        {"beside an earlier .old", "Name.dll.old", "Name.dll.1", "Name.dll.old2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(rtl::Utf8Path(folder_));
        fs::create_directories(rtl::Utf8Path(folder_));
        WriteText(File("Name.dll"), "old");
        if (c.taken)
            WriteText(File(c.taken), "kept");
        EXPECT_EQ(kit::NewCopyName(folder_, "Name.dll"), c.temp);
        const auto outcome = Replace("Name.dll", "new");
        EXPECT_FALSE(outcome.Deferred);
        EXPECT_EQ(outcome.TempName, "");
        EXPECT_EQ(outcome.SetAsideName, c.aside);
        EXPECT_EQ(ReadText(File("Name.dll")), "new");
        EXPECT_EQ(ReadText(File(c.aside)), "old");
        EXPECT_FALSE(Exists(File(c.temp)));
        // The run failed later: the old file comes back over the new copy.
        EXPECT_TRUE(kit::RestoreSetAsideFile(folder_, outcome.SetAsideName, "Name.dll"));
        EXPECT_EQ(ReadText(File("Name.dll")), "old");
        EXPECT_FALSE(Exists(File(c.aside)));
        // Again, and this time the run succeeds: the old copy goes.
        const auto again = Replace("Name.dll", "new");
        EXPECT_TRUE(kit::DropSetAsideFile(folder_, again.SetAsideName));
        EXPECT_EQ(ReadText(File("Name.dll")), "new");
        EXPECT_FALSE(Exists(File(again.SetAsideName)));
        if (c.taken) {
            EXPECT_EQ(ReadText(File(c.taken)), "kept");
        }
        EXPECT_FALSE(driver.reboot);
        EXPECT_TRUE(driver.unfinished.empty());
    }
}

// The new copy is on the disk before any rename: a power loss can leave the
// renames done and data that never reached the disk (a file of zeros under
// the file's name, its old copy gone). Every rename of the swap, and the
// one that puts an old copy back, returns only once it is on the disk. A
// new copy that cannot be flushed takes no file's place.
TEST_F(KitInUseReplacement, NewCopyIsOnTheDiskBeforeItTakesTheOldOnesPlace)
{
    TStandInDriver driver(&module_, "D");
    kit::FileFlush = &RecordedFlush;
    kit::FileMove = &RecordedMove;
    kit::RestartMove = &RecordedRestartMove;
    const auto calls = [] { return std::exchange(gFileCalls, {}); };
    using TCalls = std::vector<std::string>;

    WriteText(File("Name.dll"), "old");
    const auto swapped = Replace("Name.dll", "new");
    EXPECT_EQ(calls(), (TCalls{"flush Name.dll.1", "move Name.dll > Name.dll.old write-through",
                               "move Name.dll.1 > Name.dll write-through"}));
    EXPECT_TRUE(kit::RestoreSetAsideFile(folder_, swapped.SetAsideName, "Name.dll"));
    EXPECT_EQ(calls(), (TCalls{"move Name.dll.old > Name.dll write-through replace"}));
    EXPECT_EQ(ReadText(File("Name.dll")), "old");

    // The old file went while its new copy was written.
    WriteText(File("Name.dll.1"), "new");
    DeleteFileW(rtl::Utf8ToWide(File("Name.dll")).c_str());
    kit::PutNewCopyInPlace(folder_, "Name.dll", "Name.dll.1", "InstallFile1");
    EXPECT_EQ(calls(), (TCalls{"flush Name.dll.1", "move Name.dll.1 > Name.dll write-through"}));

    // In use: the copy that waits for the next start is on the disk first.
    {
        THolder holder(File("Name.dll"));
        const auto deferred = Replace("Name.dll", "newer");
        EXPECT_TRUE(deferred.Deferred);
        EXPECT_EQ(calls(), (TCalls{"flush Name.dll.1", "move Name.dll > Name.dll.old write-through",
                                   "at the next start Name.dll.1 > Name.dll"}));
    }

    gFlushFails = true;
    WriteText(File("Name.dll.2"), "unflushed");
    try {
        kit::PutNewCopyInPlace(folder_, "Name.dll", "Name.dll.2", "InstallFile1");
        ADD_FAILURE() << "no exception";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(),
                  "InstallFile1 cannot put the new copy of the file " + File("Name.dll") + " in its place");
    }
    gFlushFails = false;
    EXPECT_EQ(calls(), (TCalls{"flush Name.dll.2"}));
    EXPECT_EQ(ReadText(File("Name.dll")), "new");
}

// The new copies of two files of one folder never wait under one name, not
// even when the first copy has gone (a failed run took it away, or a user)
// while Windows still holds its move: the second would take the first one's
// move at the next start, and the other file's place.
TEST_F(KitInUseReplacement, WaitingCopiesOfTwoFilesNeverShareAName)
{
    const TRestartLock lock;
    WriteText(File("Ocean.smf"), "old media");
    WriteText(File("Ocean.scr"), "old saver");
    THolder media(File("Ocean.smf"));
    THolder saver(File("Ocean.scr"));
    TStandInDriver driver(&module_, "D");

    const auto first = Replace("Ocean.smf", "new media");
    ASSERT_TRUE(first.Deferred);
    DeleteFileW(rtl::Utf8ToWide(File(first.TempName)).c_str());
    const auto second = Replace("Ocean.scr", "new saver");
    ASSERT_TRUE(second.Deferred);

    EXPECT_NE(first.TempName, second.TempName);
    std::vector<std::wstring> sources;
    const auto pending = PendingRenames();
    for (std::size_t i = 0; i + 1 < pending.size(); i += 2)
        if (pending[i].find(rtl::Utf8ToWide(folder_)) != std::wstring::npos)
            sources.push_back(pending[i]);
    EXPECT_EQ(std::set<std::wstring>(sources.begin(), sources.end()).size(), 2u) << "two moves from one name";
    ForgetPendingRename(L"\\??\\" + rtl::Utf8ToWide(File(first.TempName)),
                        L"!\\??\\" + rtl::Utf8ToWide(File("Ocean.smf")));
    ForgetPendingRename(L"\\??\\" + rtl::Utf8ToWide(File(second.TempName)),
                        L"!\\??\\" + rtl::Utf8ToWide(File("Ocean.scr")));
}

// The file in use keeps its name and its content; its new copy stays under
// the temporary name, and Windows is asked to move it over the old one at
// its next start.
TEST_F(KitInUseReplacement, HeldFileIsMovedAtTheNextStart)
{
    const TRestartLock lock;
    WriteText(File("Name.dll"), "old");
    THolder holder(File("Name.dll"));
    ASSERT_FALSE(DeleteFileW(rtl::Utf8ToWide(File("Name.dll")).c_str()));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    for (const std::string expected : {"Name.dll.1", "Name.dll.2"}) {
        SCOPED_TRACE(expected);
        TStandInDriver driver(&module_, "D");
        const auto outcome = Replace("Name.dll", "new");
        EXPECT_TRUE(outcome.Deferred);
        EXPECT_EQ(outcome.TempName, expected);
        EXPECT_EQ(ReadText(File(expected)), "new");
        EXPECT_TRUE(driver.reboot);
        EXPECT_TRUE(driver.unfinished.empty());
        EXPECT_EQ(ReadText(File("Name.dll")), "old");
        EXPECT_FALSE(Exists(File("Name.dll.old")));

        const std::wstring source = L"\\??\\" + rtl::Utf8ToWide(File(expected));
        const std::wstring target = L"!\\??\\" + rtl::Utf8ToWide(File("Name.dll"));
        const auto pending = PendingRenames();
        bool found = false;
        for (std::size_t i = 0; i + 1 < pending.size(); i += 2)
            found = found || (pending[i] == source && pending[i + 1] == target);
        EXPECT_TRUE(found) << "no delayed move of " << rtl::WideToUtf8(source);
        ForgetPendingRename(source, target);
        // The next run finds the name taken.
    }
}

// An old file that could be moved aside but not deleted once its new copy
// is in place (a running program still maps it) is deleted at the next
// start of Windows, which the installation then asks for.
TEST_F(KitInUseReplacement, OldFileStillHeldAfterTheNewCopyGoesAtTheNextStart)
{
    const TRestartLock lock;
    WriteText(File("Name.dll"), "old");
    TStandInDriver driver(&module_, "D");
    const auto outcome = Replace("Name.dll", "new");
    ASSERT_FALSE(outcome.Deferred);
    ASSERT_EQ(outcome.SetAsideName, "Name.dll.old");
    THolder holder(File(outcome.SetAsideName));

    EXPECT_TRUE(kit::DropSetAsideFile(folder_, outcome.SetAsideName));

    EXPECT_EQ(ReadText(File("Name.dll")), "new");
    EXPECT_EQ(ReadText(File(outcome.SetAsideName)), "old");
    EXPECT_TRUE(driver.reboot);
    EXPECT_TRUE(driver.unfinished.empty());
    const std::wstring source = L"\\??\\" + rtl::Utf8ToWide(File(outcome.SetAsideName));
    const auto pending = PendingRenames();
    bool found = false;
    for (std::size_t i = 0; i + 1 < pending.size(); i += 2)
        found = found || (pending[i] == source && pending[i + 1].empty());
    EXPECT_TRUE(found) << "no deletion at the next start of " << rtl::WideToUtf8(source);
    ForgetPendingRename(source, L"");
}

// Withdrawing a move that waits for the next start never writes Windows'
// list, which other programs write too (a value read and written back would
// lose what they add meanwhile): the waiting copy goes, and with it the
// move, which the restart passes over. Another program's move waits in the
// list byte for byte, and is made.
TEST_F(KitInUseReplacement, WithdrawnMoveLeavesWindowsListAsItStands)
{
    const TRestartLock lock;
    WriteText(File("foreign.new"), "foreign");
    ASSERT_TRUE(MoveFileExW(rtl::Utf8ToWide(File("foreign.new")).c_str(), rtl::Utf8ToWide(File("foreign.dll")).c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    WriteText(File("Name.dll"), "old");
    THolder holder(File("Name.dll"));
    TStandInDriver driver(&module_, "D");
    const auto outcome = Replace("Name.dll", "new");
    ASSERT_TRUE(outcome.Deferred);
    ASSERT_EQ(outcome.Schedule.Way, kit::TRestartSchedule::SystemMove);
    const std::wstring before = PendingRenamesData();

    EXPECT_TRUE(kit::WithdrawSchedule(outcome.Schedule));

    EXPECT_TRUE(PendingRenamesData() == before) << "Windows' list was written";
    EXPECT_FALSE(Exists(File(outcome.TempName)));
    holder.Release();
    RunSystemProgram(L"wineboot.exe", L"-r");
    EXPECT_EQ(ReadText(File("Name.dll")), "old");
    EXPECT_EQ(ReadText(File("foreign.dll")), "foreign");
    EXPECT_TRUE(PendingRenames().empty());
}

// A failed run's undo left its old copy to come back over its new one at
// the next start (the new one was in use). A later run that installs the
// file withdraws that move before it writes anything, by moving the old
// copy aside, without writing Windows' list. Undone, the later run puts the
// old copy back, and its move with it; kept, the old copy goes, and at the
// restart the later run's copy stays. Neither the new copy nor the swap's
// set-aside copy takes a name that a waiting move still takes from.
TEST_F(KitInUseReplacement, LaterRunWithdrawsAMoveThatWouldPutAnOlderCopyOverIt)
{
    const TRestartLock lock;
    WriteText(File("foreign.new"), "foreign");
    ASSERT_TRUE(MoveFileExW(rtl::Utf8ToWide(File("foreign.new")).c_str(), rtl::Utf8ToWide(File("foreign.dll")).c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    WriteText(File("Name.dll"), "failed run's");
    WriteText(File("Name.dll.old"), "oldest");
    ASSERT_TRUE(MoveFileExW(rtl::Utf8ToWide(File("Name.dll.old")).c_str(), rtl::Utf8ToWide(File("Name.dll")).c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
    const std::wstring before = PendingRenamesData();

    for (const bool undone : {true, false}) {
        SCOPED_TRACE(undone ? "the later run is undone" : "the later run succeeds");
        kit::TInstallJournal journal;
        journal.Begin("\\SOFTWARE\\LumoraKitTest\\NoProduct");
        TStandInDriver driver(&module_, "D");
        driver.journal = &journal;

        kit::WithdrawMovesOnto(folder_, "Name.dll", "InstallFile1");
        EXPECT_FALSE(Exists(File("Name.dll.old"))) << "the move still finds its source";
        const auto outcome = Replace("Name.dll", "newest");
        ASSERT_FALSE(outcome.Deferred);
        EXPECT_NE(outcome.SetAsideName, "Name.dll.old");
        journal.NoteReplacedFile(folder_, "Name.dll", outcome.SetAsideName);
        EXPECT_EQ(ReadText(File("Name.dll")), "newest");
        EXPECT_TRUE(PendingRenamesData() == before) << "Windows' list was written";

        if (undone) {
            journal.Undo();
            EXPECT_EQ(ReadText(File("Name.dll")), "failed run's");
            EXPECT_EQ(ReadText(File("Name.dll.old")), "oldest");
            EXPECT_TRUE(journal.Leftovers().empty());
            continue;
        }
        journal.Keep();
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(folder_)))
            names.insert(rtl::PathToUtf8(entry.path().filename()));
        EXPECT_EQ(names, (std::set<std::string>{"Name.dll", "foreign.new"}));
    }
    EXPECT_TRUE(PendingRenamesData() == before) << "Windows' list was written";
    RunSystemProgram(L"wineboot.exe", L"-r");
    EXPECT_EQ(ReadText(File("Name.dll")), "newest");
    EXPECT_EQ(ReadText(File("foreign.dll")), "foreign");
}

// What waits for the file at the next start and cannot be withdrawn without
// writing Windows' list (its deletion, its move elsewhere, a move onto it
// from another folder) stops the run before anything is written: Windows
// must start again first.
TEST_F(KitInUseReplacement, WhatCannotBeWithdrawnAsksForARestartFirst)
{
    const TRestartLock lock;
    fs::create_directories(rtl::Utf8Path(File("other")));
    const struct {
        const char* what;
        const char* source;  // below the test's folder
        const char* target;  // nothing: a deletion
    } cases[] = {
        {"its deletion", "Name.dll", nullptr},
        {"its move elsewhere", "Name.dll", "Other.dll"},
        {"a move onto it from another folder", "other\\Name.dll", "Name.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(File("Name.dll"), "installed");
        WriteText(File("other\\Name.dll"), "other");
        const std::wstring source = rtl::Utf8ToWide(File(c.source));
        const std::wstring target = c.target ? rtl::Utf8ToWide(File(c.target)) : std::wstring();
        ASSERT_TRUE(MoveFileExW(source.c_str(), c.target ? target.c_str() : nullptr,
                                MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
        TStandInDriver driver(&module_, "D");
        try {
            kit::WithdrawMovesOnto(folder_, "Name.dll", "InstallFile1");
            ADD_FAILURE() << "no exception";
        } catch (const kit::IECustomInstallFile& e) {
            EXPECT_EQ(e.Message(), "InstallFile1 cannot install the file " + File("Name.dll") +
                                       " now: Windows changes that file when it next starts. Please restart "
                                       "Windows, then run this setup again.");
        }
        EXPECT_EQ(ReadText(File("Name.dll")), "installed");
        EXPECT_EQ(ReadText(File("other\\Name.dll")), "other");
        ForgetPendingRename(L"\\??\\" + source, c.target ? L"!\\??\\" + target : L"");
    }
}

// The whole cycle: the new copy is written under the temporary name, the
// program lets go of the old file, Windows restarts.
TEST_F(KitInUseReplacement, RestartPutsTheNewCopyInPlace)
{
    const TRestartLock lock;
    WriteText(File("My Library.dll"), "old");
    THolder holder(File("My Library.dll"));
    TStandInDriver driver(&module_, "D");
    const auto outcome = Replace("My Library.dll", "new");
    ASSERT_TRUE(outcome.Deferred);
    ASSERT_EQ(outcome.TempName, "My Library.dll.1");
    holder.Release();

    RunSystemProgram(L"wineboot.exe", L"-r");

    EXPECT_EQ(ReadText(File("My Library.dll")), "new");
    EXPECT_FALSE(Exists(File("My Library.dll.1")));
}

// The Windows 95 family: the new copy is named after the old file's 8.3
// name, and a [Rename] line of 8.3 names in WININIT.INI replaces it; no
// delayed move.
TEST_F(KitInUseReplacement, Windows95FamilyWritesWininitLine)
{
    const TRestartLock lock;
    gVersion = {1, 4, 10};
    kit::WindowsVersionQuery = &ScriptedVersion;
    kit::RestartMove = &RefusedRestartMove;
    const std::string wininit = WindowsFolder() + "\\WININIT.INI";
    DeleteFileW(rtl::Utf8ToWide(wininit).c_str());

    for (const std::string name : {"Name.dll", "My Long Library.dll"}) {
        SCOPED_TRACE(name);
        WriteText(File(name), "old");
        THolder holder(File(name));
        TStandInDriver driver(&module_, "D");
        const auto outcome = Replace(name, "new");

        const std::string shortFull = ShortPathOf(File(name));
        const std::string shortName = rtl::ExtractFileName(shortFull);
        EXPECT_EQ(shortFull.find(' '), std::string::npos);
        EXPECT_LE(shortName.find('.'), 8u);
        EXPECT_TRUE(outcome.Deferred);
        EXPECT_EQ(outcome.TempName, rtl::ChangeFileExt(shortName, ".1"));
        if (name == "Name.dll") {
            EXPECT_EQ(outcome.TempName, "Name.1");
        }
        EXPECT_EQ(ReadText(wininit),
                  "[Rename]\r\n" + shortFull + "=" + rtl::ExtractFilePath(shortFull) + outcome.TempName + "\r\n");
        EXPECT_TRUE(driver.reboot);
        EXPECT_TRUE(driver.unfinished.empty());
        DeleteFileW(rtl::Utf8ToWide(wininit).c_str());
    }
    EXPECT_TRUE(gRestartMoves.empty());
}

// When Windows refuses the delayed move, the move batch does the work.
class KitInUseMoveBatch : public KitInUseReplacement {
protected:
    KitInUseMoveBatch() { kit::RestartMove = &RefusedRestartMove; }

    static std::string BatchFolder() { return WindowsFolder() + "\\TarvelMove"; }
    static std::set<std::string> Batches()
    {
        std::set<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(rtl::Utf8Path(BatchFolder()), ignored))
            names.insert(rtl::PathToUtf8(entry.path().filename()));
        return names;
    }
    static void WriteRunOnce(const std::string& Name)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                                  nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::wstring command = L"cmd /c rem";
        RegSetValueExW(key, rtl::Utf8ToWide(Name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // "TarvelBatFile", "TarvelBatFile1", ...
    static std::string RunOnceName(int N) { return "TarvelBatFile" + (N == 0 ? std::string() : std::to_string(N)); }
    // What the RunOnce value of Batch holds: the command interpreter by its
    // full path, without the registry's AutoRun commands (/d), on the batch.
    static std::string RunOnceCommand(const std::string& Batch)
    {
        return "\"" + kit::GetSystemDir() + "\\cmd.exe\" /d /c \"\"" + Batch + "\"\"";
    }
    static std::optional<std::string> ReadRunOnce(const std::string& Name)
    {
        wchar_t value[1024];
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                         rtl::Utf8ToWide(Name).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return rtl::WideToUtf8(value);
    }
};

// The batch quotes its paths, replaces the old file only when the new copy
// is there (a failed run deletes it again), and deletes itself; it takes the
// first free RunOnce name.
TEST_F(KitInUseMoveBatch, BatchReplacesOnlyWithTheNewCopyAndDeletesItself)
{
    const TRestartLock lock;
    const std::string name = "My 100% Library.dll";
    for (const bool newCopyKept : {true, false}) {
        SCOPED_TRACE(newCopyKept ? "new copy kept" : "new copy deleted by a failed run");
        const kittest::TRegistryScratch registry;
        WriteRunOnce("TarvelBatFile");
        WriteText(File(name), "old");
        THolder holder(File(name));
        TStandInDriver driver(&module_, "D");

        const auto outcome = Replace(name, "new");
        ASSERT_TRUE(outcome.Deferred);
        EXPECT_EQ(outcome.TempName, "My 100% Library.dll.1");
        EXPECT_EQ(gRestartMoves.back(), File(outcome.TempName) + ">" + File(name));
        EXPECT_TRUE(driver.reboot);
        ASSERT_EQ(driver.unfinished.size(), 1u);
        const std::string batch = driver.unfinished[0].substr(0, driver.unfinished[0].size() - 2);
        EXPECT_EQ(driver.unfinished[0].substr(batch.size()), ";1");
        EXPECT_EQ(rtl::ExtractFileDir(batch), BatchFolder());
        EXPECT_EQ(rtl::ExtractFileName(batch).substr(0, 3), "bat");
        EXPECT_EQ(rtl::ExtractFileExt(batch), ".bat");
        EXPECT_EQ(ReadRunOnce("TarvelBatFile1"), RunOnceCommand(batch));
        EXPECT_EQ(ReadRunOnce("TarvelBatFile"), "cmd /c rem");

        const std::string full = ForBatch(File(name));
        const std::string temp = ForBatch(File(outcome.TempName));
        const auto text = ReadText(batch).value_or("");
        EXPECT_EQ(text, "@echo off\r\n"
                        "if exist " +
                            temp + " erase " + full +
                            "\r\n"
                            "if exist " +
                            temp + " move /y " + temp + " " + full +
                            "\r\n"
                            "erase \"" +
                            batch + "\"\r\n");

        if (!newCopyKept)
            DeleteFileW(rtl::Utf8ToWide(File(outcome.TempName)).c_str());
        holder.Release();
        RunSystemProgram(L"cmd.exe", L"/c \"" + rtl::Utf8ToWide(batch) + L"\"");

        EXPECT_EQ(ReadText(File(name)), newCopyKept ? "new" : "old") << text;
        EXPECT_FALSE(Exists(File(outcome.TempName)));
        EXPECT_FALSE(Exists(batch));
        DeleteFileW(rtl::Utf8ToWide(File(name)).c_str());
    }
}

// The whole cycle with the batch: Windows runs it from the RunOnce key at
// its next start, and afterwards neither the batch nor its value is left.
TEST_F(KitInUseMoveBatch, RestartRunsTheBatch)
{
    const TRestartLock lock;
    WriteText(File("My Library.dll"), "old");
    THolder holder(File("My Library.dll"));
    TStandInDriver driver(&module_, "D");
    const auto outcome = Replace("My Library.dll", "new");
    ASSERT_EQ(driver.unfinished.size(), 1u);
    const std::string batch = driver.unfinished[0].substr(0, driver.unfinished[0].size() - 2);
    holder.Release();

    RunSystemProgram(L"wineboot.exe", L"-r");

    EXPECT_EQ(ReadText(File("My Library.dll")), "new");
    EXPECT_FALSE(Exists(File(outcome.TempName)));
    EXPECT_FALSE(Exists(batch));
    EXPECT_FALSE(ReadRunOnce("TarvelBatFile").has_value());
}

// No batch that can do its work: every RunOnce name taken (the names tried
// are bounded), or a file name that the command interpreter's code page
// cannot hold (the batch would name another file). The installation is told,
// neither a batch nor a RunOnce value is left behind, and no restart is
// asked for; the old file stays and the new copy is the caller's to remove.
TEST_F(KitInUseMoveBatch, BatchThatCannotWorkRaises)
{
    const TRestartLock lock;
    const struct {
        const char* name;
        int takenRunOnceNames;
    } cases[] = {{"Name.dll", 100}, {"\xe5\x90\x8d\xe5\x89\x8d.dll", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kittest::TRegistryScratch registry;
        for (int n = 0; n < c.takenRunOnceNames; ++n)
            WriteRunOnce(RunOnceName(n));
        WriteText(File(c.name), "old");
        THolder holder(File(c.name));
        TStandInDriver driver(&module_, "D");
        const auto before = Batches();

        try {
            Replace(c.name, "new");
            ADD_FAILURE() << "no exception";
        } catch (const kit::IECustomInstallFile& e) {
            EXPECT_EQ(e.Message(),
                      "InstallFile1 cannot register a routine in the register to move the files after the computer "
                      "is reboot");
        }
        EXPECT_FALSE(ReadRunOnce(RunOnceName(c.takenRunOnceNames)).has_value());
        EXPECT_TRUE(driver.unfinished.empty());
        EXPECT_FALSE(driver.reboot);
        EXPECT_EQ(Batches(), before);
        EXPECT_EQ(ReadText(File(c.name)), "old");
    }
}

// A move batch does its work at the first logon after the restart, to
// whatever file then has the name. A later run that installs the file
// withdraws a batch's move of an older copy over it as it withdraws a move
// of Windows' list: the copy moves aside, and the batch, which moves only a
// copy that exists, leaves the later run's file alone. A batch that deletes
// the file asks for a restart first.
TEST_F(KitInUseMoveBatch, LaterRunWithdrawsABatchMoveOrAsksForARestart)
{
    const TRestartLock lock;
    const kittest::TRegistryScratch registry;
    const std::string name = "My 100% Library.dll";
    WriteText(File(name), "failed run's");
    WriteText(File(name + ".old"), "oldest");
    const kit::TRestartSchedule back = kit::ScheduleAtNextStart(File(name + ".old"), File(name));
    ASSERT_EQ(back.Way, kit::TRestartSchedule::MoveBatch);
    TStandInDriver driver(&module_, "D");

    EXPECT_EQ(kit::NewCopyName(folder_, name), name + ".1");
    kit::WithdrawMovesOnto(folder_, name, "InstallFile1");
    EXPECT_FALSE(Exists(File(name + ".old")));
    EXPECT_EQ(Batches().count(rtl::ExtractFileName(back.Existing)), 1u) << "the batch is no setup's to delete";
    // The set-aside name the batch still moves from is not used again.
    const auto outcome = Replace(name, "newest");
    EXPECT_NE(outcome.SetAsideName, name + ".old");
    RunSystemProgram(L"cmd.exe", L"/c \"" + rtl::Utf8ToWide(back.Existing) + L"\"");
    EXPECT_EQ(ReadText(File(name)), "newest");
    EXPECT_FALSE(Exists(back.Existing));

    const kit::TRestartSchedule deletion = kit::ScheduleAtNextStart(File(name), {});
    ASSERT_EQ(deletion.Way, kit::TRestartSchedule::MoveBatch);
    EXPECT_THROW(kit::WithdrawMovesOnto(folder_, name, "InstallFile1"), kit::IECustomInstallFile);
    EXPECT_EQ(ReadText(File(name)), "newest");
    EXPECT_TRUE(kit::WithdrawSchedule(deletion));
}

// Without an install driver nobody writes a batch: a refused delayed move
// is an error, not a replacement that never happens.
TEST_F(KitInUseMoveBatch, RefusedMoveWithoutDriverRaises)
{
    const TRestartLock lock;
    const kittest::TRegistryScratch registry;
    WriteText(File("Name.dll"), "old");
    THolder holder(File("Name.dll"));
    const auto before = Batches();

    try {
        Replace("Name.dll", "new");
        ADD_FAILURE() << "no exception";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "InstallFile1 cannot have the file in use replaced when the computer restarts");
    }
    EXPECT_EQ(gRestartMoves.size(), 1u);
    EXPECT_FALSE(ReadRunOnce("TarvelBatFile").has_value());
    EXPECT_EQ(Batches(), before);
    EXPECT_EQ(ReadText(File("Name.dll")), "old");
}

// An old copy that a program still holds once its new copy is in place, when
// Windows refuses to delete it at its next start: a batch deletes it from the
// RunOnce key instead, and only then is a restart asked for. When no batch
// can be arranged either (every RunOnce name taken, or no driver to record
// it), the old copy stays and nothing is asked of a restart.
TEST_F(KitInUseMoveBatch, HeldOldCopyIsDeletedByABatchOrLeftWithoutARestart)
{
    const TRestartLock lock;
    const struct {
        const char* what;
        bool driver;
        int takenRunOnceNames;
        bool arranged;
    } cases[] = {
        {"batch", true, 0, true},
        {"every RunOnce name taken", true, 100, false},
        {"no driver", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kittest::TRegistryScratch registry;
        for (int n = 0; n < c.takenRunOnceNames; ++n)
            WriteRunOnce(RunOnceName(n));
        std::optional<TStandInDriver> driver;
        if (c.driver)
            driver.emplace(&module_, "D");
        WriteText(File("Name.dll"), "old");
        const auto outcome = Replace("Name.dll", "new");
        ASSERT_EQ(outcome.SetAsideName, "Name.dll.old");
        THolder holder(File(outcome.SetAsideName));
        const auto before = Batches();
        gRestartMoves.clear();

        EXPECT_EQ(kit::DropSetAsideFile(folder_, outcome.SetAsideName), c.arranged);

        EXPECT_EQ(gRestartMoves, std::vector<std::string>{File(outcome.SetAsideName) + ">"});
        EXPECT_EQ(ReadText(File("Name.dll")), "new");
        EXPECT_EQ(ReadText(File(outcome.SetAsideName)), "old");
        if (!c.arranged) {
            EXPECT_EQ(Batches(), before);
            EXPECT_FALSE(ReadRunOnce(RunOnceName(c.takenRunOnceNames)).has_value());
            if (driver) {
                EXPECT_FALSE(driver->reboot) << "a restart asked for with nothing to do at it";
                EXPECT_TRUE(driver->unfinished.empty());
            }
            holder.Release();
            DeleteFileW(rtl::Utf8ToWide(File(outcome.SetAsideName)).c_str());
            continue;
        }
        EXPECT_TRUE(driver->reboot);
        ASSERT_EQ(driver->unfinished.size(), 1u);
        const std::string batch = driver->unfinished[0].substr(0, driver->unfinished[0].size() - 2);
        EXPECT_EQ(ReadRunOnce("TarvelBatFile"), RunOnceCommand(batch));
        EXPECT_EQ(ReadText(batch), "@echo off\r\nerase " + ForBatch(File(outcome.SetAsideName)) + "\r\nerase \"" +
                                       batch + "\"\r\n");
        holder.Release();
        RunSystemProgram(L"cmd.exe", L"/c \"" + rtl::Utf8ToWide(batch) + L"\"");
        EXPECT_FALSE(Exists(File(outcome.SetAsideName)));
        EXPECT_EQ(ReadText(File("Name.dll")), "new");
        EXPECT_FALSE(Exists(batch));
    }
}

}  // namespace
