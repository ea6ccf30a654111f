// The run record and its sweep in the test's own process: which loader
// folders the sweep of a killed run removes, how it empties them, and the
// rights of the record's key. Wine keeps no folder's or key's rights (a
// folder's descriptor reads back as one that keeps nobody out), so a folder
// closed to others is a stand-in: the descriptor seam hands in one for the
// test's own folders only. The links are Unix links, made by /bin/ln, as a
// user of the machine could make them: Wine shows them as links in a listing
// only, and acts on their targets through any handle.
#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> first: these need its types.
#include <sddl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "kit/ClosedFolderRemoval.h"
#include "kit/RunRecord.h"
#include "kit/RunRecordKey.h"
#include "kit/routines_Registry.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "testsupport/UnixLink.h"
#include "testsupport/Wait.h"
#include "vcl/ProtectedFolder.h"
#include "vcl/Registry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE in the kit's root index

bool Exists(const std::string& Path) { return fs::exists(rtl::Utf8Path(Path)); }

void Write(const std::string& Path, const std::string& Text)
{
    fs::create_directories(rtl::Utf8Path(Path).parent_path());
    std::ofstream(rtl::Utf8Path(Path), std::ios::binary) << Text;
}

std::string ReadWhole(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The volume and file index of Path: which folder a handle holds.
struct TFileId {
    DWORD Volume = 0, High = 0, Low = 0;
    bool operator==(const TFileId&) const = default;
};

TFileId IdOf(HANDLE Object)
{
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(Object, &facts))
        return {};
    return {facts.dwVolumeSerialNumber, facts.nFileIndexHigh, facts.nFileIndexLow};
}

TFileId IdOf(const std::string& Path)
{
    const HANDLE folder = CreateFileW(rtl::Utf8ToWide(Path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return {};
    const TFileId id = IdOf(folder);
    CloseHandle(folder);
    return id;
}

// The folders the stand-in seam shows closed to others; every other object
// keeps the descriptor the system gives.
std::vector<TFileId> closedStandIns;

vcl::TLocalMemory StandInDescriptor(HANDLE Object)
{
    for (const TFileId& id : closedStandIns) {
        if (id == IdOf(Object)) {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            ConvertStringSecurityDescriptorToSecurityDescriptorA(vcl::AdminOnlyAccess, SDDL_REVISION_1, &descriptor,
                                                                 nullptr);
            return vcl::TLocalMemory(descriptor);
        }
    }
    return kit::SystemReadHeldDescriptor(Object);
}

bool RecordThere()
{
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    return registry.KeyExists(kit::RunRecordKey);
}

// A killed run's record naming a loader's folder of the test's own in
// Windows' temporary folder, which the sweep looks at; its content is a
// file, a read-only file and a subfolder with a file.
class RunRecordSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%08x%08x", random(), random());
        wchar_t temp[MAX_PATH + 1];
        ASSERT_NE(vcl::AdminTempFolder(temp, MAX_PATH + 1), 0u);
        folder_ = rtl::WideToUtf8(temp) + "tvl" + hex;
        fs::create_directories(rtl::Utf8Path(folder_));
        Write(folder_ + "\\setup.exe", "program");
        Write(folder_ + "\\read-only.txt", "kept fast");
        SetFileAttributesW(rtl::Utf8ToWide(folder_ + "\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        Write(folder_ + "\\inner\\data.bin", "data");
        kit::ReadHeldDescriptor = &StandInDescriptor;
    }
    void TearDown() override
    {
        kit::ReadHeldDescriptor = &kit::SystemReadHeldDescriptor;
        closedStandIns.clear();
        kit::RegDeleteKeyTree(kMachine, kit::RunRecordKey);
        SetFileAttributesW(rtl::Utf8ToWide(folder_ + "\\read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        // By the Unix rm, which removes links as links: Windows' calls would
        // reach their targets under Wine.
        if (Exists(folder_))
            testsupport::RemoveUnixTree(rtl::Utf8Path(folder_));
    }

    // The record a run killed in the folder leaves.
    void RecordKilledRun()
    {
        kit::TRunRecord record;
        record.Begin(folder_ + "\\setup.exe");
        ASSERT_TRUE(record.IsOpen());
        // Never ended: the run was killed.
    }

    void Sweep() { kit::SweepKilledRun(outside_.File("own.exe")); }

    kittest::TScratchFolder outside_;
    std::string folder_;
};

// The folder the record names, made by another account (the stand-in: the
// rights Wine shows keep nobody out) stays with all it holds; the same
// folder closed to others goes with all it holds. The record goes either way.
TEST_F(RunRecordSweep, RecordedFolderGoesOnlyWhenItIsClosedToOthers)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed to others" : "open to others");
        RecordKilledRun();
        if (closed)
            closedStandIns.push_back(IdOf(folder_));

        Sweep();

        EXPECT_FALSE(RecordThere());
        if (closed) {
            EXPECT_FALSE(Exists(folder_));
        } else {
            EXPECT_EQ(ReadWhole(folder_ + "\\setup.exe"), "program");
            EXPECT_EQ(ReadWhole(folder_ + "\\read-only.txt"), "kept fast");
            EXPECT_EQ(ReadWhole(folder_ + "\\inner\\data.bin"), "data");
        }
    }
}

// Links inside a folder closed to others that is emptied: Unix links, which
// Wine lists as links and opens as their targets. Nothing behind a link is
// touched: not the file in the folder a link names, not an empty folder a
// link names, not a file a link names; the links themselves stay (no handle
// shows them as links), and so does the folder that holds them. What else
// it held goes.
TEST_F(RunRecordSweep, NothingBehindALinkIsDeleted)
{
    const std::string full = outside_.File("full");
    Write(full + "\\keep.txt", "kept");
    const std::string empty = outside_.File("empty");
    fs::create_directories(rtl::Utf8Path(empty));
    const std::string file = outside_.Write("file.txt", "kept too");
    ASSERT_TRUE(testsupport::MakeUnixLink(rtl::Utf8Path(folder_ + "\\inner\\full-link"), rtl::Utf8Path(full)))
        << "no Unix link could be made";
    ASSERT_TRUE(testsupport::MakeUnixLink(rtl::Utf8Path(folder_ + "\\empty-link"), rtl::Utf8Path(empty)));
    // Wine may not list it as a link: it must stay all the same.
    testsupport::MakeUnixLink(rtl::Utf8Path(folder_ + "\\file-link"), rtl::Utf8Path(file));
    RecordKilledRun();
    closedStandIns.push_back(IdOf(folder_));

    Sweep();

    EXPECT_EQ(ReadWhole(full + "\\keep.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(empty))) << "the empty folder behind a link was deleted";
    EXPECT_EQ(ReadWhole(file), "kept too");
    EXPECT_TRUE(Exists(folder_ + "\\empty-link"));
    EXPECT_FALSE(Exists(folder_ + "\\setup.exe"));
    EXPECT_FALSE(Exists(folder_ + "\\read-only.txt"));
    EXPECT_FALSE(Exists(folder_ + "\\inner\\data.bin"));
}

// The descriptors the record's key is made with, and given when it is there
// already, as the registry calls receive them.
struct TKeyCalls {
    std::vector<std::string> Created, Secured;
    bool Existing = false;
};
TKeyCalls keyCalls;

std::string Sddl(PSECURITY_DESCRIPTOR Descriptor)
{
    char* text = nullptr;
    if (!Descriptor || !ConvertSecurityDescriptorToStringSecurityDescriptorA(
                           Descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                           &text, nullptr))
        return "<none>";
    const std::string result = text;
    LocalFree(text);
    return result;
}

LONG RecordingCreate(HKEY Parent, const std::wstring& Name, SECURITY_ATTRIBUTES* Attributes, HKEY* Key,
                     DWORD* Disposition)
{
    keyCalls.Created.push_back(rtl::WideToUtf8(Name) + " " + Sddl(Attributes ? Attributes->lpSecurityDescriptor : nullptr));
    const LONG result = kit::SystemCreateRecordKey(Parent, Name, Attributes, Key, Disposition);
    if (keyCalls.Existing)
        *Disposition = REG_OPENED_EXISTING_KEY;
    return result;
}

LONG RecordingSecure(HKEY Key, PSECURITY_DESCRIPTOR Descriptor)
{
    keyCalls.Secured.push_back(Sddl(Descriptor));
    return kit::SystemSecureRecordKey(Key, Descriptor);
}

// Made with rights that let nobody but SYSTEM and the Administrators at it,
// reading included; a key that was there already gets those rights.
TEST(RunRecordKey, IsClosedToOtherUsersReadingIncluded)
{
    constexpr const char* closed = "O:BAD:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)";
    EXPECT_STREQ(kit::RunRecordAccess, closed);
    kit::RecordKeyCalls = {&RecordingCreate, &RecordingSecure};
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "key there already" : "new key");
        keyCalls = {};
        keyCalls.Existing = existing;
        kit::TRunRecord record;
        record.Begin("C:\\setup.exe");
        EXPECT_TRUE(record.IsOpen());
        EXPECT_EQ(keyCalls.Created, std::vector<std::string>{std::string("Run ") + closed});
        EXPECT_EQ(keyCalls.Secured, existing ? std::vector<std::string>{closed} : std::vector<std::string>{});
        EXPECT_EQ(kit::RegReadString(kMachine, kit::RunRecordKey, "Program", ""), "C:\\setup.exe");
        record.End();
    }
    // A key whose rights cannot be set is not used: the run goes on without
    // a record.
    keyCalls = {};
    keyCalls.Existing = true;
    kit::RecordKeyCalls.Secure = [](HKEY, PSECURITY_DESCRIPTOR) -> LONG { return ERROR_ACCESS_DENIED; };
    kit::TRunRecord record;
    record.Begin("C:\\setup.exe");
    EXPECT_FALSE(record.IsOpen());
    EXPECT_FALSE(RecordThere());
    kit::RecordKeyCalls = {&kit::SystemCreateRecordKey, &kit::SystemSecureRecordKey};
}

}  // namespace
