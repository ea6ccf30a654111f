// An installation made with the kit's own install classes, then removed by
// the built uninstaller: the install files are compressed into a real
// archive, extracted, registered and recorded under the product's uninstall
// key, and UnInstall.exe removes exactly what was recorded.
#include <kit/InstallDriver.h>
#include <kit/cmp_TFileContainer.h>
#include <kit/cmp_TInstallFile.h>
#include <kit/cmp_TPathSpecifier.h>
#include <kit/routines_Registry.h>
#include <rtl/DataModule.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <vcl/Registry.h>
#include <testsupport/Process.h>
#include <testsupport/Wait.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "InstallTestObjects.h"
#include "SetupScript.h"
#include "PendingRemoval.h"
#include "ProgramOutput.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSharedDlls = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr int kMachine = 4;  // HKEY_LOCAL_MACHINE in the kit's root index

bool Exists(const std::string& path) { return fs::exists(rtl::Utf8Path(path)); }

std::string Contents(const std::string& path)
{
    std::ifstream in(rtl::Utf8Path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool KeyExists(const std::string& key)
{
    vcl::TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    return reg.KeyExists(key);
}

// The product as one setup installs it: a group of a plain file, a shared
// library, a library server, a program server and the uninstaller, all
// extracted from the group's archive into one folder.
class InstallThenUninstall : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        product_ = "Lumora Install Test " + name;
        other_ = "Lumora Other Install " + name;
        key_ = kit::UninstallKeyOf(product_);
        dest_ = scratch_.File("dest");
        scratch_.Write("src\\readme.txt", "read me");
        scratch_.Write("src\\shared.dll", "shared library");
        fs::create_directories(rtl::Utf8Path(scratch_.File("build")));
        CopyBuilt(L"fixture_com_server.dll", "src\\viewer.ocx");
        CopyBuilt(L"fixture_exe_server.exe", "src\\server.exe");
        CopyBuilt(L"UnInstall.exe", "src\\uninstall.exe");
        CleanRegistry();
    }

    void TearDown() override { CleanRegistry(); }

    void CopyBuilt(const std::wstring& program, const std::string& below)
    {
        fs::copy_file(testsupport::BuiltProgram(program), rtl::Utf8Path(scratch_.File(below)));
    }

    void CleanRegistry()
    {
        kit::RegDeleteKeyTree(kMachine, key_);
        kit::RegDeleteKeyTree(kMachine, kit::UninstallKeyOf(other_));
        vcl::TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(kSharedDlls, false))
            for (const auto& name : reg.GetValueNames())
                if (rtl::SameText(name.substr(0, scratch_.Path().size()), scratch_.Path()))
                    reg.DeleteValue(name);
    }

    std::string Dest(const std::string& name) const { return dest_ + "\\" + name; }
    std::string Recorded(const std::string& subkey, const std::string& value) const
    {
        return kit::RegReadString(kMachine, key_ + "\\" + subkey, value, "<none>");
    }

    // One run of the setup of `product`: builds the group, compresses it into
    // its archive and runs the install pass, which registers the servers and
    // records every file for its removal.
    void Install(const std::string& product)
    {
        rtl::TDataModule module;
        const auto [driver, group] = uninstallertest::MakeSetupScript(module, product, scratch_.File("build"), dest_);
        auto* inDest = kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerDestDir>(), &module);

        auto add = [&](const char* source) {
            return kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(&module, scratch_.File(source), group);
        };
        add("src\\readme.txt");
        kit::TCustomInstallFile* shared = add("src\\shared.dll");
        shared->SetUpdateDLLCounter(true);
        for (const char* source : {"src\\viewer.ocx", "src\\server.exe"}) {
            kit::TCustomInstallFile* server = add(source);
            server->SetActiveX(true);
            server->SetFileType(kit::iftNormal);
            server->SetDestDirType(inDest);
            server->SetUpdateDLLCounter(false);
            ASSERT_TRUE(server->ActiveX());
        }
        kit::TCustomInstallFile::CreateInContainer<kit::TUninstallEXE>(&module, scratch_.File("src\\uninstall.exe"),
                                                                       group);

        group->Compress(kit::coForceNetFilesLocal | kit::coBuild);
        ASSERT_TRUE(Exists(driver->archivePath));
        group->Process();
    }

    uninstallertest::RunResult Uninstaller(const std::wstring& args) const
    {
        return uninstallertest::RunWithOutput(rtl::Utf8ToWide(Dest("uninstall.exe")), args);
    }

    DWORD UninstallQuietly(const std::string& product) const
    {
        const uninstallertest::RunResult run = Uninstaller(rtl::Utf8ToWide("/quiet " + product));
        EXPECT_TRUE(run.Output.empty()) << run.Output;
        return run.ExitCode;
    }

    // Asked of the built uninstaller: the installed one may have removed itself.
    static bool Listed(const std::string& product)
    {
        return uninstallertest::RunWithOutput(testsupport::BuiltProgram(L"UnInstall.exe"), L"--list")
                   .Output.find(product + "\r\n") != std::string::npos;
    }

    // Whether a removal of the installed uninstaller waits for the next restart.
    bool UninstallerRemovalPending() const
    {
        return uninstallertest::RemovalPending(fs::path(scratch_.Path()).filename().string() + "\\dest\\uninstall.exe");
    }

    // Whether the installed uninstaller deleted its own file soon after it
    // ended, leaving nothing for the next restart.
    bool UninstallerGoneOnceEnded() const
    {
        return testsupport::WaitUntil([&] { return !Exists(Dest("uninstall.exe")); }) && !UninstallerRemovalPending();
    }

    kittest::TScratchFolder scratch_{"uninst-e2e-"};
    std::string product_, other_, key_, dest_;
};

TEST_F(InstallThenUninstall, RemovesWhatTheSetupRecordedAndKeepsAFileAnotherProductShares)
{
    // Another product installed the shared library here before.
    kit::RegWriteInteger(kMachine, kSharedDlls, Dest("shared.dll"), 1);
    ASSERT_NO_FATAL_FAILURE(Install(product_));
    ASSERT_TRUE(Exists(Dest("readme.txt")));
    ASSERT_NE(rtl::UpperCase(Contents(Dest("regserver.txt"))).find("/REGSERVER"), std::string::npos);
    ASSERT_FALSE(Exists(Dest("unregistered.txt")));
    ASSERT_EQ(Contents(Dest("shared.dll")), "shared library");
    ASSERT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, Dest("shared.dll"), -1), 2);
    ASSERT_EQ(kit::RegReadString(kMachine, key_, "UninstallString", ""),
              "\"" + Dest("uninstall.exe") + "\" \"" + product_ + "\"");
    EXPECT_TRUE(Listed(product_));

    EXPECT_EQ(UninstallQuietly(product_), 0u);

    EXPECT_FALSE(Exists(Dest("readme.txt")));
    EXPECT_FALSE(Exists(Dest("viewer.ocx")));
    EXPECT_FALSE(Exists(Dest("server.exe")));
    EXPECT_TRUE(Exists(Dest("unregistered.txt"))) << "the library server was unregistered in its folder";
    EXPECT_NE(rtl::UpperCase(Contents(Dest("regserver.txt"))).find("/UNREGSERVER"), std::string::npos)
        << "the program server was last started to unregister itself: " << Contents(Dest("regserver.txt"));
    EXPECT_TRUE(Exists(Dest("shared.dll"))) << "the other product still counts on it";
    EXPECT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, Dest("shared.dll"), -1), 1);
    EXPECT_FALSE(KeyExists(key_));
    EXPECT_FALSE(Listed(product_));
    EXPECT_TRUE(UninstallerGoneOnceEnded()) << "no other product names the uninstaller";
}

TEST_F(InstallThenUninstall, SecondInstallContinuesTheRecordAndOneUninstallRemovesBoth)
{
    ASSERT_NO_FATAL_FAILURE(Install(product_));
    ASSERT_NO_FATAL_FAILURE(Install(product_));
    EXPECT_EQ(Recorded("Files", "Entries"), "4");
    EXPECT_EQ(Recorded("Files", "File1"), Dest("readme.txt"));
    EXPECT_EQ(Recorded("Files", "File2"), Dest("shared.dll"));
    EXPECT_EQ(Recorded("Files", "File3"), Dest("readme.txt"));
    EXPECT_EQ(Recorded("Files", "File4"), Dest("shared.dll"));
    EXPECT_EQ(Recorded("ActiveX", "Entries"), "4");
    EXPECT_EQ(Recorded("ActiveX", "File3"), Dest("viewer.ocx") + ";0");
    EXPECT_EQ(Recorded("ActiveX", "File4"), Dest("server.exe") + ";1");
    EXPECT_EQ(Recorded("Files1", "Entries"), "<none>");
    EXPECT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, Dest("shared.dll"), -1), 2);

    EXPECT_EQ(UninstallQuietly(product_), 0u);

    for (const char* name : {"readme.txt", "shared.dll", "viewer.ocx", "server.exe"})
        EXPECT_FALSE(Exists(Dest(name))) << name;
    EXPECT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, Dest("shared.dll"), -1), -1)
        << "both installs' counts are given back";
    EXPECT_FALSE(KeyExists(key_));
}

// Two products installed the same uninstaller (as every saver does, into the
// system folder): removing the first keeps it for the second, which then
// removes the last of the shared files and arranges the uninstaller's end.
TEST_F(InstallThenUninstall, UninstallerSharedByAnotherProductStaysUntilTheLastRemoval)
{
    ASSERT_NO_FATAL_FAILURE(Install(product_));
    ASSERT_NO_FATAL_FAILURE(Install(other_));
    ASSERT_EQ(kit::RegReadInteger(kMachine, kSharedDlls, Dest("shared.dll"), -1), 2);

    EXPECT_EQ(UninstallQuietly(product_), 0u);
    EXPECT_TRUE(Exists(Dest("uninstall.exe")));
    EXPECT_FALSE(UninstallerRemovalPending());
    EXPECT_TRUE(Exists(Dest("shared.dll")));
    EXPECT_FALSE(Exists(Dest("readme.txt")));
    EXPECT_FALSE(Listed(product_));
    EXPECT_TRUE(Listed(other_));

    // The other product's files already gone are passed over.
    EXPECT_EQ(UninstallQuietly(other_), 0u);
    EXPECT_FALSE(Exists(Dest("shared.dll")));
    EXPECT_FALSE(KeyExists(kit::UninstallKeyOf(other_)));
    EXPECT_TRUE(UninstallerGoneOnceEnded());
}

}  // namespace
