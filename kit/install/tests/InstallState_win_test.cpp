// The install state in the registry, the restart command under RunOnce, the
// resume after a reboot and the reboot itself, driven through a driver that
// answers as a test sets it. HKEY_LOCAL_MACHINE is a scratch key of the test's
// own (RegistryScratch.h).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstallTestObjects.h"
#include "RegistryScratch.h"
#include "ScratchFolder.h"
#include "kit/InstallState.h"
#include "kit/KitState.h"
#include "kit/cmp_TTranslator.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"
#include "kit/routines_Registry.h"
#include "rtl/DateTime.h"
#include "rtl/FileUtils.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "vcl/CommandLineSplit.h"
#include "vcl/MessageDialog.h"
#include "vcl/Registry.h"

namespace {

using kittest::TLog;

// The one message that every unfinished-list operation raises when no instance key is set.
const char* const UnfinishedMessage =
    "The TInstall could not either write or read unfinished business from the registry";

// A driver with the state operations; its program file is one the test made.
class TStateDriver : public kittest::TTestObject, public kit::TInstallState {
public:
    // Registers itself as the current install, so the kit's state routines find this driver.
    TStateDriver(rtl::TComponent* Owner, std::string Program)
        : kittest::TTestObject(Owner, "Install", kit::FileContainerKind, nullptr), program(std::move(Program))
    {
        kit::CurrentInstall = this;
    }
    ~TStateDriver() override
    {
        // Cleared only if no other driver has taken the slot since.
        if (kit::CurrentInstall == this)
            kit::CurrentInstall = nullptr;
    }

    kit::TInstallObject& DriverObject() override { return *this; }
    kit::TDistributeType DistributeType() const override { return kit::dtTraditional; }
    std::string SourceDir() const override { return sourceDir; }
    std::string ProductName() const override { return "Lumora"; }
    std::string ArchivePath() const override { return {}; }
    bool Reboot() const override { return reboot; }
    void SetReboot(bool Value) override { reboot = Value; }
    bool DoUserAbort() override { return true; }
    // The test-written program, so the instance key records its size and last-write date.
    std::string GetModulePath() const override { return program; }
    void ResumeAfterReboot() override { kit::TInstallState::ResumeAfterReboot(); }

    // Splits the text as a command line and keeps the parsed switches, as if the program had been
    // started with them.
    void Give(const std::string& commandLine)
    {
        std::vector<std::string> parameters = vcl::SplitCommandLine(commandLine);
        const kit::TInstallParameters parsed = kit::ParseInstallParameters(parameters);
        Switches = parsed.Switches;
        SwitchTexts = parsed.SwitchTexts;
    }

    TLog log;
    std::string program;
    std::string sourceDir = R"(C:\Downloads)";
    bool reboot = false;

protected:
    // The log shows when, and whether, a resume reached its end.
    void FinishResume() override
    {
        log.push_back("finish");
        kit::TInstallState::FinishResume();
    }
};

// An install object whose resume step logs, and raises when asked.
class TResumable : public kittest::TTestObject {
public:
    TResumable(rtl::TComponent* Owner, const char* Name, TLog& Log, bool Fails = false)
        : kittest::TTestObject(Owner, Name, kit::FileContainerKind, nullptr), log_(Log), fails_(Fails)
    {}
    // Logs before throwing, so a failing entry still appears in the log.
    void ResumeAfterReboot() override
    {
        log_.push_back("resume " + Name());
        if (fails_)
            throw kit::IEInstall("The resume of " + Name() + " failed");
    }

private:
    TLog& log_;
    bool fails_;
};

// Local time 2024-05-06 07:08:10, as the program file's last write.
const rtl::TDateTime ProgramDate = rtl::EncodeDateTime(2024, 5, 6, 7, 8, 10, 0);
// 1234 bytes, the size every matching instance key is written with.
const std::string ProgramBytes(1234, 'p');

class InstallState : public ::testing::Test {
protected:
    // The file and its date are set before the driver exists; the key path is cleared and the run
    // start is fixed so that LastRunDate can be compared exactly.
    InstallState()
    {
        program_ = folder_.Write("setup.exe", ProgramBytes);
        SetLastWrite(program_, ProgramDate);
        driver = std::make_unique<TStateDriver>(&owner_, program_);
        kit::InstanceKeyPath.clear();
        kit::RunStartTime = rtl::EncodeDateTime(2025, 1, 2, 3, 4, 5, 0);
    }
    ~InstallState() override
    {
        // Reset first so the driver clears the current-install slot while the scratch registry
        // still exists.
        driver.reset();
        kit::InstanceKeyPath.clear();
        kit::RunStartTime = 0;
    }

    // Converts the local time to UTC for SetFileTime; the stored CreationDate is then expected
    // back as the local date.
    static void SetLastWrite(const std::string& path, rtl::TDateTime local)
    {
        SYSTEMTIME time{};
        rtl::DateTimeParts parts = rtl::DecodeDateTime(local);
        time.wYear = static_cast<WORD>(parts.year);
        time.wMonth = static_cast<WORD>(parts.month);
        time.wDay = static_cast<WORD>(parts.day);
        time.wHour = static_cast<WORD>(parts.hour);
        time.wMinute = static_cast<WORD>(parts.minute);
        time.wSecond = static_cast<WORD>(parts.second);
        FILETIME localTime{}, utc{};
        // ASSERT in a void function only returns from it; the calling test carries on.
        ASSERT_TRUE(SystemTimeToFileTime(&time, &localTime));
        ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
        // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs; only the last-write time is
        // changed.
        HANDLE file = CreateFileW(rtl::Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
        CloseHandle(file);
    }

    static bool KeyExists(const std::string& path)
    {
        vcl::TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        return registry.KeyExists(path);
    }

    // Writes an instance key as a setup program of another run left it.
    static void WriteKey(const std::string& name, const std::string& path, double creationDate, int size)
    {
        vcl::TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // A key under the instance root as another program run would have left it.
        ASSERT_TRUE(registry.OpenKey(std::string(kit::InstanceRootKey) + "\\" + name, true));
        // An empty path leaves out the Path value, as the NoPath case needs.
        if (!path.empty())
            registry.WriteString("Path", path);
        registry.WriteFloat("CreationDate", creationDate);
        registry.WriteInteger("Size", size);
    }

    kittest::TRegistryScratch registry_;
    kittest::TScratchFolder folder_;
    rtl::TComponent owner_{nullptr};
    std::string program_;
    std::unique_ptr<TStateDriver> driver;
};

TEST_F(InstallState, ALookupThatFindsNothingCreatesNothing)
{
    // With create false and no match, the result is empty and no key is made, not even the parent.
    EXPECT_EQ(driver->RegisterInstance(false), "");
    EXPECT_FALSE(KeyExists(kit::TarvelKey));
}

TEST_F(InstallState, TheKeyMadeForAProgramIsFoundAgainAndRefreshed)
{
    const std::string path = driver->RegisterInstance(true);
    // The first free name under an empty root is Install0.
    EXPECT_EQ(path, R"(\SOFTWARE\Tarvel\Install\Install0)");

    vcl::TRegistry key;
    key.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(key.OpenKeyReadOnly(path));
    EXPECT_EQ(key.ReadString("Path"), program_);
    EXPECT_EQ(key.ReadInteger("Size"), 1234);
    // The date is stored as an 8-byte binary double, not as a string or a DWORD.
    EXPECT_EQ(key.GetDataType("CreationDate"), vcl::rdBinary);
    EXPECT_EQ(key.GetDataSize("CreationDate"), 8);
    EXPECT_DOUBLE_EQ(key.ReadFloat("CreationDate"), ProgramDate);
    EXPECT_DOUBLE_EQ(key.ReadFloat("LastRunDate"), kit::RunStartTime);
    // No SelfExtract value without the -e and -s switches.
    EXPECT_FALSE(key.ValueExists("SelfExtract"));
    key.CloseKey();

    kit::RunStartTime += 1;
    // A lookup without create finds the same key and still rewrites LastRunDate with the new run
    // start.
    EXPECT_EQ(driver->RegisterInstance(false), path);
    ASSERT_TRUE(key.OpenKeyReadOnly(path));
    EXPECT_DOUBLE_EQ(key.ReadFloat("LastRunDate"), kit::RunStartTime);
}

struct TExistingKey {
    const char* name;
    bool withPath;
    double dateOffset;  // days from the program file's date
    int sizeOffset;
};

struct TInstanceCase {
    const char* title;
    std::vector<TExistingKey> existing;
    const char* expected;  // the key chosen
};

class InstanceKeyChoice : public InstallState, public ::testing::WithParamInterface<TInstanceCase> {};

TEST_P(InstanceKeyChoice, MatchesBySizeAndDateElseTakesTheLowestFreeName)
{
    for (const TExistingKey& key : GetParam().existing)
        WriteKey(key.name, key.withPath ? R"(C:\old\setup.exe)" : "", ProgramDate + key.dateOffset,
                 1234 + key.sizeOffset);
    EXPECT_EQ(driver->RegisterInstance(true), std::string(kit::InstanceRootKey) + "\\" + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InstanceKeyChoice,
    ::testing::Values(TInstanceCase{"Match", {{"Install0", true, 1, 0}, {"Install3", true, 0, 0}}, "Install3"},
                      TInstanceCase{"MatchWithinTolerance", {{"Install0", true, 0.5e-7, 0}}, "Install0"},
                      TInstanceCase{"Gap", {{"Install0", true, 1, 0}, {"Install2", true, 1, 0}}, "Install1"},
                      TInstanceCase{"OtherSize", {{"Install0", true, 0, 1}}, "Install1"},
                      TInstanceCase{"OtherDate", {{"Install0", true, 1e-7, 0}}, "Install1"},
                      TInstanceCase{"NoPath", {{"Install0", false, 0, 0}}, "Install1"},
                      TInstanceCase{"NameInOtherCase", {{"INSTALL0", true, 1, 0}}, "Install1"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(InstallState, AKeyWithAValueOfAnotherTypeNeverMatches)
{
    vcl::TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(std::string(kit::InstanceRootKey) + "\\Install0", true));
    registry.WriteString("Path", program_);
    // A CreationDate stored as a string never matches, even with a plausible number in it;
    // Install0 stays taken, so create makes Install1.
    registry.WriteString("CreationDate", "45418.29733");
    registry.WriteInteger("Size", 1234);
    registry.CloseKey();
    EXPECT_EQ(driver->RegisterInstance(false), "");
    EXPECT_EQ(driver->RegisterInstance(true), R"(\SOFTWARE\Tarvel\Install\Install1)");
}

TEST_F(InstallState, ASelfExtractingRunRecordsTheSetupFile)
{
    driver->Give(R"(-c "-eLumora Setup.exe" "-sC:\My Downloads")");
    const std::string path = driver->RegisterInstance(true);
    vcl::TRegistry key;
    key.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(key.OpenKeyReadOnly(path));
    // The -s folder and the -e file name are joined into one path.
    EXPECT_EQ(key.ReadString("SelfExtract"), R"(C:\My Downloads\Lumora Setup.exe)");
}

TEST_F(InstallState, RemovingTheLastKeyRemovesItsDownloadsAndTheEmptyParents)
{
    const std::string download = folder_.Write("files.1", "archive");
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    {
        vcl::TRegistry key;
        key.SetRootKey(HKEY_LOCAL_MACHINE);
        // A download recorded under NetFiles is deleted along with the key.
        ASSERT_TRUE(key.OpenKey(kit::InstanceKeyPath + "\\NetFiles", true));
        key.WriteString("LocalFile", download);
    }
    driver->RemoveInstanceKey();
    EXPECT_FALSE(rtl::FileExists(download));
    EXPECT_FALSE(KeyExists(kit::TarvelKey));
    // Removal leaves InstanceKeyPath as it was; only the registry and the file are gone.
    EXPECT_EQ(kit::InstanceKeyPath, R"(\SOFTWARE\Tarvel\Install\Install0)");
}

TEST_F(InstallState, RemovingAKeyKeepsParentsThatHoldMore)
{
    WriteKey("Install0", R"(C:\other\setup.exe)", 1, 1);
    {
        vcl::TRegistry key;
        key.SetRootKey(HKEY_LOCAL_MACHINE);
        // A second subkey under the top key, which must keep that key alive.
        ASSERT_TRUE(key.OpenKey(std::string(kit::TarvelKey) + "\\Kit", true));
    }
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    driver->RemoveInstanceKey();
    EXPECT_FALSE(KeyExists(kit::InstanceKeyPath));
    EXPECT_TRUE(KeyExists(std::string(kit::InstanceRootKey) + "\\Install0"));

    kit::InstanceKeyPath = std::string(kit::InstanceRootKey) + "\\Install0";
    // Removing the last instance key drops the instance root but stops at the top key, which still
    // holds Kit.
    driver->RemoveInstanceKey();
    EXPECT_FALSE(KeyExists(kit::InstanceRootKey));
    EXPECT_TRUE(KeyExists(std::string(kit::TarvelKey) + "\\Kit"));
}

TEST_F(InstallState, TheUnfinishedListNeedsAnInstanceKey)
{
    rtl::TStringList list;
    // The unary + turns each captureless lambda into a function pointer, so the initializer list
    // has a single element type.
    for (auto operation : {+[](TStateDriver&d, rtl::TStringList&) { d.ClearUnfinished(); },
                           +[](TStateDriver&d, rtl::TStringList&) { d.AddUnfinished("Obj", 0); },
                           +[](TStateDriver&d, rtl::TStringList&l) { d.ReadUnfinished(l); }}) {
        try {
            operation(*driver, list);
            ADD_FAILURE() << "no error";
        } catch (const kit::IEInstall& e) {
            EXPECT_STREQ(e.what(), UnfinishedMessage);
        }
    }
}

TEST_F(InstallState, TheUnfinishedListReadsBackAsTextAndKind)
{
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    driver->AddUnfinished("InstallFile1", 0);
    driver->AddUnfinished(R"(C:\Temp\a;b\bat1.bat)", 1);
    EXPECT_EQ(driver->UnfinishedCount(), 2);
    rtl::TStringList list;
    // A stale line shows that ReadUnfinished replaces the list instead of appending.
    list.Add("stale");
    driver->ReadUnfinished(list);
    // The registry keeps no order among values.
    std::vector<std::string> entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back(list[i]);
    std::sort(entries.begin(), entries.end());
    // Each entry reads back as text, a semicolon and its kind.
    EXPECT_EQ(entries, (std::vector<std::string>{R"(C:\Temp\a;b\bat1.bat;1)", "InstallFile1;0"}));
    driver->ClearUnfinished();
    driver->ReadUnfinished(list);
    EXPECT_EQ(list.Count(), 0);
}

struct TRunOnceCase {
    const char* commandLine;
    const char* expectedTail;  // behind the quoted program path
};

class RunOnceCommand : public InstallState, public ::testing::WithParamInterface<TRunOnceCase> {};

TEST_P(RunOnceCommand, IsRegisteredUnderTheFirstFreeName)
{
    // A foreign value under the base name forces the command into the next free name, with the
    // suffix 1.
    ASSERT_TRUE(kit::AddRunOnceValue("TarvelUnfinished", "someone else's", false));
    driver->sourceDir = R"(C:\Source Dir)";
    driver->Give(GetParam().commandLine);
    driver->RegisterRunOnce();
    vcl::TRegistry key;
    key.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(key.OpenKeyReadOnly(kit::RunOnceKey));
    EXPECT_EQ(key.ReadString("TarvelUnfinished"), "someone else's");
    EXPECT_EQ(key.ReadString("TarvelUnfinished1"), "\"" + program_ + "\"" + GetParam().expectedTail);
}

INSTANTIATE_TEST_SUITE_P(Commands, RunOnceCommand,
                         ::testing::Values(TRunOnceCase{R"(-c "-eLumora Setup.exe" "-sC:\Source Dir")",
                                                        R"( -r "-eLumora Setup.exe" "-sC:\Source Dir" -c)"},
                                           TRunOnceCase{R"("-eSetup.exe" "-sC:\Source Dir")",
                                                        R"( -r "-eSetup.exe" "-sC:\Source Dir")"},
                                           TRunOnceCase{R"(-c "-sC:\Source Dir")", R"( -r "-sC:\Source Dir" -c)"},
                                           TRunOnceCase{"-d", R"( -r "-sC:\Source Dir")"}));

TEST_F(InstallState, TheResumeRunsEachEntryAndEndsWellWhenAllSucceed)
{
    TLog& log = driver->log;
    TResumable first(&owner_, "InstallFile1", log);
    TResumable other(&owner_, "InstallFile2", log);
    // Constructing the translator makes it the current one.
    kit::TTranslator translator(nullptr);
    const std::string batch = folder_.Write("bat1.bat", "@echo off\r\n");

    kit::InstanceKeyPath = driver->RegisterInstance(true);
    translator.TranslateIntoLanguage = kit::trlGerman;
    driver->SaveLanguage();
    // Names are matched regardless of case, so this resumes InstallFile1, while InstallFile2, not
    // listed, is left alone.
    driver->AddUnfinished("INSTALLFILE1", 0);
    driver->AddUnfinished("Install", 0);  // the driver's own name: no resume of itself
    // A kind-1 entry runs no object; the batch stays on disk.
    driver->AddUnfinished(batch, 1);
    // An unknown kind raises nothing and logs nothing.
    driver->AddUnfinished("Later", 7);
    translator.TranslateIntoLanguage = kit::trlEnglish;
    // With the path cleared, the resume must find the instance key by itself.
    kit::InstanceKeyPath.clear();

    driver->ResumeAfterReboot();

    EXPECT_EQ(log, (TLog{"resume InstallFile1", "finish"}));
    // The saved language is restored over the one set before the resume.
    EXPECT_EQ(translator.TranslateIntoLanguage, kit::trlGerman);
    EXPECT_TRUE(rtl::FileExists(batch)) << "a move batch deletes itself";
    // A fully successful resume removes the instance key and its empty parents.
    EXPECT_FALSE(KeyExists(kit::TarvelKey));
    EXPECT_FALSE(driver->Running());
}

TEST_F(InstallState, AFailingEntryStaysForTheNextResumeAndItsErrorIsRaised)
{
    TLog& log = driver->log;
    TResumable failing(&owner_, "Failing", log, true);
    TResumable good(&owner_, "Good", log);
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    driver->AddUnfinished("Failing", 0);
    driver->AddUnfinished("Good", 0);
    // An entry with a non-numeric kind, written directly into the Unfinished key.
    kit::RegWriteString(4, kit::InstanceKeyPath + "\\Unfinished", "NoKind", "x");

    try {
        driver->ResumeAfterReboot();
        ADD_FAILURE() << "the resume ended well";
    } catch (const kit::IEInstall& e) {
        // The error of the failing object is raised, though the NoKind entry is malformed as well.
        EXPECT_STREQ(e.what(), "The resume of Failing failed");
    }
    // A failure does not stop the list: Good still runs after Failing.
    EXPECT_EQ(log, (TLog{"resume Failing", "resume Good"}));
    EXPECT_TRUE(driver->Running()) << "the driver's handler ends the run";
    rtl::TStringList left;
    driver->ReadUnfinished(left);
    std::vector<std::string> entries;
    for (int i = 0; i < left.Count(); ++i)
        entries.push_back(left[i]);
    std::sort(entries.begin(), entries.end());
    // Entries that succeeded are removed; the failed one and the malformed one stay.
    EXPECT_EQ(entries, (std::vector<std::string>{"Failing;0", "NoKind;x"}));

    // The next resume tries what is left, and nothing more.
    log.clear();
    try {
        driver->ResumeAfterReboot();
        ADD_FAILURE() << "the resume ended well";
    } catch (const kit::IEInstall& e) {
        EXPECT_STREQ(e.what(), "The resume of Failing failed");
    }
    EXPECT_EQ(log, (TLog{"resume Failing"}));
}

TEST_F(InstallState, AnEntryWithoutAKindGivesTheInvalidEntryMessage)
{
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    // Stored as name C:\a;b with value one; splitting the joined entry at its last semicolon gives
    // kind "one", which is invalid.
    kit::RegWriteString(4, kit::InstanceKeyPath + "\\Unfinished", "C:\\a;b", "one");
    try {
        driver->ResumeAfterReboot();
        ADD_FAILURE() << "the resume ended well";
    } catch (const kit::IEInstall& e) {
        // The message carries the whole joined entry.
        EXPECT_STREQ(e.what(), "There is an invalid entry for the unfinished install list C:\\a;b;one");
    }
}

TEST_F(InstallState, WithoutATranslatorNoLanguageIsSavedAndTheUsersIsRead)
{
    ASSERT_EQ(kit::CurrentTranslator(), nullptr);
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    driver->SaveLanguage();
    // Without a translator, no Language value is written.
    EXPECT_EQ(kit::RegReadInteger(4, kit::InstanceKeyPath, "Language", -1), -1);
    EXPECT_EQ(driver->ReadLanguage(), kit::trlUser);
}

// With a translator, its language is what a reboot saves; reading it back
// gives the stored language, or the translator's own where nothing usable
// is stored.
TEST_F(InstallState, WithATranslatorItsLanguageIsSavedAndReadBack)
{
    kit::TTranslator translator(nullptr);
    ASSERT_EQ(kit::CurrentTranslator(), &translator);
    kit::InstanceKeyPath = driver->RegisterInstance(true);
    translator.TranslateIntoLanguage = kit::trlFrench;
    driver->SaveLanguage();
    EXPECT_EQ(kit::RegReadInteger(4, kit::InstanceKeyPath, "Language", -1), kit::trlFrench);
    translator.TranslateIntoLanguage = kit::trlEnglish;
    EXPECT_EQ(driver->ReadLanguage(), kit::trlFrench);

    const struct {
        std::optional<std::int32_t> stored;
        kit::TTrvlLanguage read;
    } cases[] = {
        {std::nullopt, kit::trlEnglish},
        {kit::trlGerman, kit::trlGerman},
        {kit::trlVietnamese, kit::trlVietnamese},
        {kit::trlVietnamese + 1, kit::trlEnglish},
        {-1, kit::trlEnglish},
    };
    for (const auto& c : cases) {
        vcl::TRegistry key;
        key.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(key.OpenKey(kit::InstanceKeyPath, false));
        // The value is deleted on every pass so that one case's number cannot carry into the next.
        key.DeleteValue("Language");
        if (c.stored)
            kit::RegWriteInteger(4, kit::InstanceKeyPath, "Language", *c.stored);
        EXPECT_EQ(driver->ReadLanguage(), c.read) << (c.stored ? std::to_string(*c.stored) : "none");
    }
}

// --- the reboot -------------------------------------------------------------------

std::vector<std::string> RebootRequests;
bool RebootAccepted = true;
// Stands in for the real reboot call; its result is what the test sets for the request.
bool RecordReboot()
{
    RebootRequests.push_back("reboot");
    return RebootAccepted;
}

kit::TWindowsVersion ScriptedVersion;
bool AnswerScriptedVersion(kit::TWindowsVersion& Version)
{
    Version = ScriptedVersion;
    return true;
}

struct TRebootCase {
    const char* title;
    kit::TWindowsVersion version;
    bool accepted;
    bool requested;
    bool failed;
};

class Reboot : public InstallState, public ::testing::WithParamInterface<TRebootCase> {
protected:
    // The hooks are set per parameter before each test and restored afterwards.
    Reboot()
    {
        RebootRequests.clear();
        RebootAccepted = GetParam().accepted;
        ScriptedVersion = GetParam().version;
        kit::RequestReboot = &RecordReboot;
        kit::WindowsVersionQuery = &AnswerScriptedVersion;
    }
    ~Reboot() override
    {
        kit::RequestReboot = &kit::ExitWindowsForReboot;
        kit::WindowsVersionQuery = &kit::QuerySystemVersion;
    }
};

TEST_P(Reboot, IsRequestedOnceAndAFailureIsTold)
{
    // Collects the texts of message dialogs instead of showing them.
    vcl::TMessageDialogScript dialogs;
    driver->RebootWindows();
    // The platforms titled NT351 and Win32s never ask for a reboot, yet they still report a
    // failure.
    EXPECT_EQ(RebootRequests.size(), GetParam().requested ? 1u : 0u);
    if (GetParam().failed)
        EXPECT_EQ(dialogs.Texts(),
                  std::vector<std::string>{"Could not reboot windows. Please manually reboot windows."});
    else
        EXPECT_TRUE(dialogs.Texts().empty());

    // OnFailedReboot takes the message's place.
    dialogs.Clear();
    std::vector<rtl::TObject*> senders;
    // A handler replaces the dialog; it is called with the driver object as sender, and only on
    // failure.
    driver->OnFailedReboot = [&](rtl::TObject* Sender) { senders.push_back(Sender); };
    driver->RebootWindows();
    EXPECT_TRUE(dialogs.Texts().empty());
    EXPECT_EQ(senders,
              GetParam().failed ? std::vector<rtl::TObject*>{&driver->DriverObject()} : std::vector<rtl::TObject*>{});
}

INSTANTIATE_TEST_SUITE_P(Platforms, Reboot,
                         ::testing::Values(TRebootCase{"NT", {2, 6, 1}, true, true, false},
                                           TRebootCase{"NTRefused", {2, 6, 1}, false, true, true},
                                           TRebootCase{"Windows95", {1, 4, 0}, true, true, false},
                                           TRebootCase{"NT351", {2, 3, 51}, true, false, true},
                                           TRebootCase{"Win32s", {0, 3, 1}, true, false, true}),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
