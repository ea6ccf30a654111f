// The self-extracting loader, run for real under Wine on setup files that the
// tests assemble themselves: what it unpacks, where, what it starts and with
// which command line, the copy of the setup file the setup program reads,
// and what it tells the user when a file is broken or rights are missing.
#include "LoaderHarness.h"
#include "StartFailure.h"
#include "kit/AdministratorRightsText.h"
#include "kit/SetupRunningText.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>

using namespace loadertest;

namespace {

using SelfExtractingLoader = LoaderFixture;

const wchar_t Caption[] = L"There was an error when trying to load the installation program";
const wchar_t Broken[] = L"The file was broken, please download again";
const wchar_t BadName[] = L"LOADER: A file name in the archive in SETUP.1 cannot be used. "
                          L"The file was broken, please download again";
const wchar_t Crashed[] = L"LOADER: The selfextracting file is crashed !!!";

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes Noise(std::size_t size, unsigned seed)
{
    // Half predictable, half noise: compresses, but not to nothing.
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = (i & 64) ? static_cast<unsigned char>(seed >> 16) : static_cast<unsigned char>(i % 7 + 'a');
    }
    return b;
}

PackedEntry Entry(std::string path, Bytes content, double date = DateTimeValue(2021, 3, 4, 5, 6, 8))
{
    PackedEntry e;
    e.sourcePath = std::move(path);
    e.content = std::move(content);
    e.fileDate = date;
    return e;
}

PackedEntry SetupProgram() { return Entry("C:\\Build\\Output\\SETUP.EXE", LoaderFixture::StubProgram()); }

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

SYSTEMTIME LocalWriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    FILETIME local;
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    SYSTEMTIME t{};
    FileTimeToSystemTime(&local, &t);
    return t;
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

bool SameFolder(const std::wstring& a, const std::wstring& b) { return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL; }

// Whether the folder's access list, as the system gives it back, allows
// Everyone anything.
bool GrantsEveryone(const std::wstring& folder)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &list, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof everyone;
    CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size);
    bool granted = list == nullptr;
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(list, i, &entry) && static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart, everyone))
            granted = true;
    }
    LocalFree(descriptor);
    return granted;
}

}  // namespace

// The setup program gets the copy of the setup file as its source (-e and
// -s): the copy lies in the folder "source" of the fresh folder, whatever
// happens to the download once the loader has ended.
TEST_F(SelfExtractingLoader, UnpacksEveryFileWithItsDateAndStartsTheSetupProgramOnACopy)
{
    std::vector<PackedEntry> entries{
        SetupProgram(),
        Entry("C:\\Build\\readme.txt", Text("Read me first.\r\n"), DateTimeValue(2020, 6, 15, 12, 34, 56)),
        Entry("D:/media/data.bin", Noise(300000, 7), DateTimeValue(1999, 12, 31, 23, 59, 58)),
        Entry("C:\\Build\\empty.dat", {}, DateTimeValue(2001, 2, 3, 4, 5, 6)),
    };
    std::wstring setup = WriteSelfExtracting(StandardLoader(), BuildArchive(entries));

    LoaderRun run = Run(setup, L"*QuIeT");
    EXPECT_FALSE(run.boxShown) << Narrow(run.boxText);
    ASSERT_EQ(run.exitCode, 0u);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub) << "the setup program was not started";

    // The setup program's current folder is the system folder, not the
    // loader's (the folder the setup file was downloaded to), nor its own,
    // which what it starts would inherit and so keep from being removed.
    std::wstring folder = FolderOf(stub->programPath);
    EXPECT_TRUE(IsFreshFolderName(folder.substr(folder.find_last_of(L'\\') + 1))) << Narrow(folder);
    EXPECT_TRUE(SameFolder(stub->workingFolder, SystemFolder())) << Narrow(stub->workingFolder);
    // (Windows' folder is "Temp", Wine's "temp": the case of the names may differ.)
    const std::wstring expected =
        Quoted(folder + L"\\SETUP.EXE") + L" -c \"-eSetup Test.exe\" \"-s" + folder + L"\\source\"";
    EXPECT_TRUE(SameFolder(stub->commandLine, expected)) << Narrow(stub->commandLine);
    const Bytes downloaded = ReadWholeFile(setup);
    EXPECT_TRUE(ReadWholeFile(folder + L"\\source\\Setup Test.exe") == downloaded) << "the copy is not the setup file";
    WriteWholeFile(setup, Text("changed after the loader ended"));
    EXPECT_TRUE(ReadWholeFile(folder + L"\\source\\Setup Test.exe") == downloaded);

    const std::pair<const wchar_t*, std::size_t> files[] = {
        {L"SETUP.EXE", 0}, {L"readme.txt", 1}, {L"data.bin", 2}, {L"empty.dat", 3}};
    for (auto [file, index] : files) {
        std::wstring path = folder + L"\\" + file;
        EXPECT_EQ(ReadWholeFile(path), entries[index].content) << Narrow(file);
    }
    SYSTEMTIME t = LocalWriteTime(folder + L"\\readme.txt");
    EXPECT_EQ(std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond),
              std::make_tuple(2020, 6, 15, 12, 34, 56));
    t = LocalWriteTime(folder + L"\\data.bin");
    EXPECT_EQ(std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond),
              std::make_tuple(1999, 12, 31, 23, 59, 58));
    t = LocalWriteTime(folder + L"\\empty.dat");
    EXPECT_EQ(std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond),
              std::make_tuple(2001, 2, 3, 4, 5, 6));
}

// Run with administrator rights (as Windows runs the setup once the user has
// agreed, and as Wine runs every program), the setup program and all it
// runs from its folder have those rights: the loader unpacks into a fresh
// folder in Windows' own temporary folder, where other users may not rename
// or delete what they did not make, and asks for rights for SYSTEM and
// Administrators only. The user's temporary folder is not used at all.
TEST_F(SelfExtractingLoader, WithAdministratorRightsUnpacksIntoAProtectedFolderInWindowsTemp)
{
    rights_ = testsupport::TRights::AsTheTest;
    std::wstring setup =
        WriteSelfExtracting(StandardLoader(), BuildArchive({SetupProgram(), Entry("C:\\Build\\readme.txt", Text("Hi"))}));

    LoaderRun run = Run(setup, L"*QUIET");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub) << "the setup program was not started";
    const std::wstring folder = FolderOf(stub->programPath);
    EXPECT_TRUE(SameFolder(FolderOf(folder), AdminTempFolder())) << Narrow(folder);
    EXPECT_TRUE(IsFreshFolderName(folder.substr(folder.find_last_of(L'\\') + 1))) << Narrow(folder);
    EXPECT_TRUE(SameFolder(stub->workingFolder, SystemFolder())) << Narrow(stub->workingFolder);
    // (Windows' folder is "Temp", Wine's "temp": the case of the names may differ.)
    const std::wstring expected =
        Quoted(folder + L"\\SETUP.EXE") + L" -c \"-eSetup Test.exe\" \"-s" + folder + L"\\source\"";
    EXPECT_TRUE(SameFolder(stub->commandLine, expected)) << Narrow(stub->commandLine);
    EXPECT_EQ(ReadWholeFile(folder + L"\\readme.txt"), Text("Hi"));
    EXPECT_TRUE(ListFiles(tmp_).empty()) << "the user's temporary folder is not used";

    // Wine keeps no access lists; it keeps what the Unix mode can hold. Of
    // the rights asked for, that is: Everyone gets nothing, where a folder
    // made with the rights its parent hands down lets Everyone read. The
    // copy's folder inside takes the fresh folder's rights.
    const std::wstring plain = AdminTempFolder() + L"\\" + folder.substr(folder.find_last_of(L'\\') + 1) + L"-plain";
    ASSERT_TRUE(CreateDirectoryW(plain.c_str(), nullptr));
    EXPECT_TRUE(GrantsEveryone(plain));
    EXPECT_FALSE(GrantsEveryone(folder));
    EXPECT_FALSE(GrantsEveryone(folder + L"\\source"));
    RemoveDirectoryW(plain.c_str());
}

// *TODISK only copies the setup to floppy disks: it installs nothing and
// needs no administrator rights. Without them the loader unpacks into the
// user's own temporary folder.
TEST_F(SelfExtractingLoader, ToDiskInAnyCaseAddsTheFloppySwitchAndNeedsNoAdministratorRights)
{
    rights_ = testsupport::TRights::StandardUser;
    // A file name outside the ANSI code page reaches the setup program intact.
    const std::wstring name = L"Setup \u00e9t\u00e9 \u65e5\u672c.exe";
    std::wstring setup = WriteSelfExtracting(StandardLoader(), BuildArchive({SetupProgram()}), "", name);
    LoaderRun run = Run(setup, L"*toDISK");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub);
    const std::wstring folder = FolderOf(stub->programPath);
    EXPECT_EQ(FolderOf(folder), tmp_);
    EXPECT_EQ(stub->commandLine,
              Quoted(stub->programPath) + L" -c -f \"-e" + name + L"\" -s\"" + folder + L"\\source\"");
    EXPECT_TRUE(ReadWholeFile(folder + L"\\source\\" + name) == ReadWholeFile(setup));
}

// The standard build without a trailer: the kit's plain "setup.exe" with
// "setup.1" in the same folder, and the files.1 the setup program reads; the
// program gets a copy of files.1 in the folder it is told is its source.
TEST_F(SelfExtractingLoader, PlainLoaderRunsTheSetupOneBesideItOnACopyOfFilesOne)
{
    WriteSetupFile(StandardLoader(), {}, {}, L"setup.exe");
    WriteWholeFile(dist_ + L"\\setup.1", BuildArchive({SetupProgram()}));
    const Bytes files = Noise(100000, 5);
    WriteWholeFile(dist_ + L"\\files.1", files);

    LoaderRun run = Run(dist_ + L"\\setup.exe", L"");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub);
    std::wstring source = FolderOf(stub->programPath) + L"\\source";
    EXPECT_TRUE(SameFolder(stub->commandLine, Quoted(stub->programPath) + L" -c \"-s" + source + L"\""))
        << Narrow(stub->commandLine);
    EXPECT_TRUE(ReadWholeFile(source + L"\\files.1") == files);

    // Without files.1 the source folder is empty; the setup program finds
    // nothing of the download's there either.
    DeleteFileW((dist_ + L"\\files.1").c_str());
    DeleteFileW(record_.c_str());
    run = Run(dist_ + L"\\setup.exe", L"*TODISK");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    stub = WaitForStub();
    ASSERT_TRUE(stub);
    source = FolderOf(stub->programPath) + L"\\source";
    EXPECT_TRUE(
        SameFolder(stub->commandLine, Quoted(stub->programPath) + L" -c -f \"-esetup.exe\" -s\"" + source + L"\""))
        << Narrow(stub->commandLine);
    EXPECT_TRUE(ListFiles(source).empty());
    EXPECT_EQ(TempFolders().size(), 2u) << "every run unpacks into a folder of its own";
}

// The loader reads its own file, setup.1 and files.1 each through one
// handle that keeps others from writing meanwhile: a file that another
// program holds open for writing is not read at all. (A program file open
// for writing does not start at all.)
TEST_F(SelfExtractingLoader, ReadsNoFileThatAnotherProgramHoldsOpenForWriting)
{
    const std::wstring setup = WriteSetupFile(StandardLoader(), {}, {}, L"setup.exe");
    WriteWholeFile(dist_ + L"\\setup.1", BuildArchive({SetupProgram()}));
    WriteWholeFile(dist_ + L"\\files.1", Noise(1000, 5));
    for (const std::wstring& held : {dist_ + L"\\setup.1", dist_ + L"\\files.1"}) {
        SCOPED_TRACE(Narrow(held));
        HANDLE writer = CreateFileW(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        LoaderRun run = Run(setup, L"*QUIET");
        CloseHandle(writer);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.boxText, L"The file " + held + L" could not be opened for reading");
    }
    EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES) << "a setup program ran";
}

TEST_F(SelfExtractingLoader, ShowsItsWindowUnlessTheFirstParameterIsStarQuiet)
{
    // A plain loader without setup.1: the error box shows what window is up.
    WriteSetupFile(StandardLoader(), {}, {}, L"setup.exe");
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"", true},        {L"QUIET", true},         {L"other *QUIET", true},
        {L"*quiet", false}, {L"*QuIeT extra", false}, {L"\"*QUIET\"", false}};
    for (auto [args, window] : cases) {
        SCOPED_TRACE(Narrow(args));
        LoaderRun run = Run(dist_ + L"\\setup.exe", args);
        EXPECT_TRUE(run.boxShown);
        EXPECT_EQ(run.boxCaption, Caption);
        EXPECT_EQ(run.boxText, Broken);
        EXPECT_EQ(run.exitCode, 1u);
        if (window) {
            EXPECT_EQ(run.ownerClass, L"Setup");
            EXPECT_EQ(run.ownerCaption, L"Initializing...");
            EXPECT_TRUE(run.ownerHasProgressBar);
        } else {
            EXPECT_EQ(run.ownerClass, L"");
        }
    }
}

TEST_F(SelfExtractingLoader, AcceptsFiftyEntriesAndRefusesFiftyOne)
{
    std::vector<PackedEntry> entries{SetupProgram()};
    for (int i = 1; i < 50; ++i)
        entries.push_back(Entry("C:\\presetup\\file" + std::to_string(i) + ".txt", Text("presetup")));
    std::wstring setup = WriteSelfExtracting(StandardLoader(), BuildArchive(entries), "", L"fifty.exe");
    LoaderRun run = Run(setup, L"*QUIET");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub);
    EXPECT_EQ(ListFiles(FolderOf(stub->programPath)).size(), 51u) << "the fifty files and the copy of the setup file";

    entries.push_back(Entry("C:\\presetup\\file50.txt", Text("one too many")));
    setup = WriteSelfExtracting(StandardLoader(), BuildArchive(entries), "", L"fifty-one.exe");
    DeleteFileW(record_.c_str());
    run = Run(setup, L"*QUIET");
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.boxText, L"LOADER: Sorry... You can only have 49 files in the PresetupFiles property of the "
                           L"TInstall. If you want to have more you can modify the MaxFiles constant in the "
                           L"TarvelLoadProgram project in the Tarvel directory");
    EXPECT_EQ(FilesOutsideDist().size(), 51u)
        << "the first run's files and its copy of the setup file only: the second wrote nothing";
}

TEST_F(SelfExtractingLoader, BrokenSetupFilesGiveTheirMessageAndExitCodeOne)
{
    auto data = [] { return Entry("C:\\Build\\data.bin", Noise(200000, 3)); };
    auto spoiled = [&](auto change) {
        PackedEntry e = data();
        change(e);
        return BuildArchive({SetupProgram(), e});
    };
    const Bytes good = BuildArchive({SetupProgram(), data()});
    const auto loaderSize = static_cast<std::int32_t>(ReadWholeFile(StandardLoader()).size());
    const auto goodLast = static_cast<std::int32_t>(loaderSize + good.size() - 1);
    const std::wstring damaged = L" could not be unpacked completely. The file was broken, please download again";

    struct Case {
        const char* what;
        Bytes archive;
        Bytes trailer;      // empty: a correct one
        std::wstring text;  // "*" stands for the fresh folder, which is gone again
    };
    const Case cases[] = {
        {"trailer ends beyond the file", good, BuildTrailer(loaderSize, goodLast + 1000, 0, 0, ""), Broken},
        {"trailer starts inside the trailer", good, BuildTrailer(goodLast + 10, goodLast + 20, 0, 0, ""), Broken},
        {"trailer starts at zero", good, BuildTrailer(0, goodLast, 0, 0, ""), Broken},
        {"truncated setup file", Bytes(good.begin(), good.begin() + 2000), BuildTrailer(loaderSize, goodLast, 0, 0, ""),
         Broken},
        {"entry ends beyond the archive", spoiled([](PackedEntry& e) { e.lastByteOverride = 0x7FFFFF00; }), {}, Broken},
        {"stream cut short",
         spoiled([](PackedEntry& e) { e.cutStreamBy = 40; }),
         {},
         L"LOADER: The file *\\data.bin" + damaged},
        {"size larger than the stream",
         spoiled([](PackedEntry& e) { e.originalSizeOverride = 200001; }),
         {},
         L"LOADER: The file *\\data.bin" + damaged},
        {"size smaller than the stream",
         spoiled([](PackedEntry& e) { e.originalSizeOverride = 199999; }),
         {},
         L"LOADER: The file *\\data.bin" + damaged},
        {"corrupt deflate data", spoiled([](PackedEntry& e) { e.flipStreamByte = true; }), {}, L"error"},
        {"no entries",
         BuildArchive({}),
         {},
         L"There are no files in the archive in SETUP.1. There should at least be your installation project "
         L"executable"},
        {"header missing",
         BuildArchive({SetupProgram()}, 2),
         {},
         L"LOADER: Cannot read a file header in the archive file from SETUP.1"},
        {"head cut after the count",
         Bytes{1, 0, 0, 0},
         {},
         L"LOADER: Could not read the multi-partition flag in the archive file from SETUP.1"},
        {"head cut inside the count",
         Bytes{1, 0},
         {},
         L"LOADER: Could not read the number of files in the archive from SETUP.1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring name = L"broken" + std::to_wstring(++n) + L".exe";
        std::wstring setup = c.trailer.empty() ? WriteSelfExtracting(StandardLoader(), c.archive, "", name)
                                               : WriteSetupFile(StandardLoader(), c.archive, c.trailer, name);
        LoaderRun run = Run(setup, L"*QUIET");
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.boxCaption, Caption);
        const std::wstring& expected = c.text;
        if (auto star = expected.find(L'*'); star != std::wstring::npos) {
            // The folder named is a fresh folder in Windows' temporary folder.
            const std::wstring before = expected.substr(0, star);
            const std::wstring after = expected.substr(star + 1);
            const std::wstring& text = run.boxText;
            ASSERT_TRUE(text.size() > before.size() + after.size() && text.rfind(before, 0) == 0 &&
                        text.compare(text.size() - after.size(), after.size(), after) == 0)
                << Narrow(text);
            const std::wstring folder = text.substr(before.size(), text.size() - before.size() - after.size());
            EXPECT_TRUE(SameFolder(FolderOf(folder), AdminTempFolder())) << Narrow(folder);
            EXPECT_TRUE(IsFreshFolderName(folder.substr(folder.find_last_of(L'\\') + 1))) << Narrow(folder);
        } else {
            EXPECT_EQ(run.boxText, expected);
        }
        EXPECT_TRUE(TempFolders().empty()) << "a failed run leaves no folder";
    }
    EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES) << "no broken setup ran its program";
}

TEST_F(SelfExtractingLoader, MemberPathsEndUpAsBareNamesInsideTheFreshFolder)
{
    std::vector<PackedEntry> entries{SetupProgram(),
                                     Entry("..\\..\\evil1.txt", Text("1")),
                                     Entry("a/../../evil2.txt", Text("2")),
                                     Entry("C:evil3.txt", Text("3")),
                                     Entry("\\\\server\\share\\evil4.txt", Text("4")),
                                     Entry("C:\\dir\\..\\evil5.txt", Text("5"))};
    std::wstring setup = WriteSelfExtracting(StandardLoader(), BuildArchive(entries));
    // Unpacked into "tmp" (a *TODISK without administrator rights), below
    // the test's own folder: every file written anywhere below it is seen.
    rights_ = testsupport::TRights::StandardUser;
    LoaderRun run = Run(setup, L"*TODISK");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    auto stub = WaitForStub();
    ASSERT_TRUE(stub);
    std::wstring folder = FolderOf(stub->programPath);
    std::wstring rel = folder.substr(root_.size() + 1) + L"\\";
    std::vector<std::wstring> expected{rel + L"SETUP.EXE",         rel + L"evil1.txt", rel + L"evil2.txt",
                                       rel + L"evil3.txt",         rel + L"evil4.txt", rel + L"evil5.txt",
                                       rel + L"source\\Setup Test.exe", L"record.txt"};
    auto files = FilesOutsideDist();
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST_F(SelfExtractingLoader, RefusesUnusableMemberNamesBeforeWritingAnything)
{
    // The last ones take the name of the folder that holds the copy of the
    // setup file.
    const char* names[] = {
        "..",           "C:\\x\\..",        ".",        "",     "C:\\dir\\", "a/",      "x:",
        "CON",          "c:\\dir\\nul.txt", "COM1.log", "lpt9", "aux .txt",  "CONOUT$", "bad\x01name.txt",
        "tab\tname.txt", "source",         "C:\\Build\\SOURCE"};
    int n = 0;
    // Runs a setup whose second entry has the name `name`.
    const auto runWithEntry = [&](const char* name) {
        std::wstring setup =
            WriteSelfExtracting(StandardLoader(), BuildArchive({SetupProgram(), Entry(name, Text("x"))}), "",
                                L"hostile" + std::to_wstring(++n) + L".exe");
        return Run(setup, L"*QUIET");
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        LoaderRun run = runWithEntry(name);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.boxText, BadName);
    }
    EXPECT_TRUE(FilesOutsideDist().empty()) << "nothing may be written for a refused archive";

    // The folder's name with the dots or blanks at its end that Windows
    // drops: the file cannot be made, since the folder is there; no program
    // is started.
    for (const char* name : {"source.", "Source "}) {
        SCOPED_TRACE(name);
        LoaderRun run = runWithEntry(name);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_NE(run.boxText.find(L"LOADER: Could not create the following file, "), std::wstring::npos)
            << Narrow(run.boxText);
        EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES) << "the setup program ran";
    }
}

namespace {

// files.inf lies in the Windows system folder; the tests remove it again.
std::wstring FilesInfPath()
{
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    return std::wstring(system) + L"\\files.inf";
}

class MakerBuildLoader : public LoaderFixture {
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        DeleteFileW(FilesInfPath().c_str());
    }
    void TearDown() override
    {
        DeleteFileW(FilesInfPath().c_str());
        LoaderFixture::TearDown();
    }
};

}  // namespace

TEST_F(MakerBuildLoader, WritesFilesInfFromTheTitleAndStartsTheSetupProgram)
{
    std::wstring setup =
        WriteSelfExtracting(MakerLoader(), BuildArchive({SetupProgram()}), "Sunset Screen Saver \t  ", L"Setup.exe");
    LoaderRun run = Run(setup, L"");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    Bytes inf = ReadWholeFile(FilesInfPath());
    EXPECT_EQ(std::string(inf.begin(), inf.end()), "C:\\Lumora\\Work\\Sunset Screen Saver.scr\r\n"
                                                   "C:\\Lumora\\Work\\Sunset Screen Saver.smf\r\n"
                                                   "C:\\Lumora\\Work\\\\uninstall.exe\r\n");
    auto stub = WaitForStub();
    ASSERT_TRUE(stub);
    const std::wstring source = FolderOf(stub->programPath) + L"\\source";
    EXPECT_TRUE(SameFolder(stub->commandLine, Quoted(stub->programPath) + L" -c \"-eSetup.exe\" \"-s" + source + L"\""))
        << Narrow(stub->commandLine);
    EXPECT_TRUE(ReadWholeFile(source + L"\\Setup.exe") == ReadWholeFile(setup));
}

// Loaders that a refusal must stop before they write anything: both
// builds, with and without a window, and the maker's *TODISK, since its
// loader writes files.inf first.
class RefusingLoader : public MakerBuildLoader {
protected:
    struct Case {
        const char* what;
        std::wstring setup;
        const wchar_t* args;
    };
    std::vector<Case> RefusedSetups()
    {
        const auto archive = BuildArchive({SetupProgram()});
        return {
            {"standard build", WriteSelfExtracting(StandardLoader(), archive, "", L"setup.exe"), L""},
            {"standard build, quiet", WriteSelfExtracting(StandardLoader(), archive, "", L"setup.exe"), L"*QUIET"},
            {"maker build", WriteSelfExtracting(MakerLoader(), archive, "Sunset Screen Saver", L"Sunset.exe"), L""},
            {"maker build to disk", WriteSelfExtracting(MakerLoader(), archive, "Sunset Screen Saver", L"Sunset.exe"),
             L"*TODISK"},
        };
    }
    // Each refused with Text in the loader's box: no files.inf, no folder,
    // nothing written outside the setup's own folder.
    void ExpectEachRefusedWith(const char* Text)
    {
        for (const Case& c : RefusedSetups()) {
            SCOPED_TRACE(c.what);
            LoaderRun run = Run(c.setup, c.args);
            EXPECT_EQ(run.exitCode, 1u);
            EXPECT_EQ(run.boxCaption, Caption);
            EXPECT_EQ(Narrow(run.boxText), Text);
            EXPECT_EQ(GetFileAttributesW(FilesInfPath().c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_TRUE(TempFolders().empty());
        }
        EXPECT_TRUE(FilesOutsideDist().empty());
    }
};

// Started without administrator rights (User Account Control off for a
// standard user), a setup says so before it writes anything and starts no
// program.
TEST_F(RefusingLoader, WithoutAdministratorRightsSaysSoAndWritesNothing)
{
    rights_ = testsupport::TRights::StandardUser;
    ExpectEachRefusedWith(kit::AdministratorRightsText);
}

TEST_F(MakerBuildLoader, RefusesAFileWithoutTrailerOrWithAnUnsafeTitleAndWritesNoFilesInf)
{
    const auto archive = BuildArchive({SetupProgram()});
    struct Case {
        const char* what;
        std::wstring setup;
    };
    const Case cases[] = {
        {"no trailer", WriteSetupFile(MakerLoader(), {}, {}, L"plain.exe")},
        {"title with a backslash", WriteSelfExtracting(MakerLoader(), archive, "..\\..\\Windows\\evil", L"t1.exe")},
        {"title with a slash", WriteSelfExtracting(MakerLoader(), archive, "a/b", L"t2.exe")},
        {"title with a colon", WriteSelfExtracting(MakerLoader(), archive, "C:evil", L"t3.exe")},
        {"title with a control character", WriteSelfExtracting(MakerLoader(), archive, "a\x02z", L"t4.exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderRun run = Run(c.setup, L"*QUIET");
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.boxText, Crashed);
        EXPECT_EQ(GetFileAttributesW(FilesInfPath().c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_TRUE(TempFolders().empty());
}

// One setup at a time: while another setup holds the machine's setup lock,
// a loader says so and writes nothing, neither files.inf nor a folder, and
// starts nothing. Only the standard build's *TODISK, which installs
// nothing, goes on.
TEST_F(RefusingLoader, WhileAnotherSetupRunsSaysSoAndWritesNothing)
{
    ASSERT_TRUE(HoldSetupLock());
    ExpectEachRefusedWith(kit::SetupRunningText);

    const auto archive = BuildArchive({SetupProgram()});
    LoaderRun run = Run(WriteSelfExtracting(StandardLoader(), archive, "", L"setup.exe"), L"*TODISK");
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
    EXPECT_TRUE(WaitForStub()) << "the standard build's *TODISK started no setup program";
}

// Any account may make a mutex in the global namespace. A program of
// another account that took the lock's old name there first, with rights
// that open it to nobody, or to everybody, steers no setup: where the lock
// lives in its private namespace the name is nobody's concern; where the
// system has none (Wine) and the lock has that name, the loader says that
// another program holds the lock and writes nothing, neither files.inf nor
// a folder, and starts nothing. It never goes on without the lock.
TEST_F(RefusingLoader, WhenAnotherAccountTookTheLocksNameSaysSoAndWritesNothing)
{
    if (vcl::SystemSetupLockApi().HasNamespaces())
        GTEST_SKIP() << "the lock lives in a private namespace: the global name is not its";
    for (const char* rights : {"D:", "D:(A;;GA;;;WD)"}) {
        SCOPED_TRACE(rights);
        ASSERT_TRUE(PlantSetupLockName(rights));
        ExpectEachRefusedWith(kit::SetupLockBlockedText);
        ReleaseSetupLock();
    }
}

// The loader hands the setup lock to the setup program it starts: once the
// loader has ended, the lock stays held for as long as the setup program
// runs, and is free again when it has ended.
TEST_F(MakerBuildLoader, TheSetupProgramItStartsHoldsTheSetupLockOnceTheLoaderHasEnded)
{
    const auto archive = BuildArchive({SetupProgram()});
    struct Case {
        const char* what;
        std::wstring setup;
    };
    const Case cases[] = {
        {"standard build", WriteSelfExtracting(StandardLoader(), archive, "", L"setup.exe")},
        {"maker build", WriteSelfExtracting(MakerLoader(), archive, "Sunset Screen Saver", L"Sunset.exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(record_.c_str());
        HoldStub();
        LoaderRun run = Run(c.setup, L"*QUIET");
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.boxText);
        ASSERT_TRUE(WaitForStub()) << "the setup program was not started";
        EXPECT_TRUE(SetupLockHeld()) << "the loader has ended and its setup program does not hold the lock";
        ReleaseStub();
        EXPECT_TRUE(WaitUntilNoSetupRuns()) << "the lock outlived the setup program";
    }
}

// A maker-build setup that fails once files.inf is written removes it again,
// and the fresh folder with everything the loader put in it: a failed
// loader leaves nothing behind.
TEST_F(MakerBuildLoader, AFailureAfterFilesInfWasWrittenLeavesNothingBehind)
{
    const auto data = [] { return Entry("C:\\Build\\data.bin", Noise(200000, 3)); };
    const auto spoiled = [&](auto change) {
        PackedEntry e = data();
        change(e);
        return BuildArchive({SetupProgram(), e});
    };
    struct Case {
        const char* what;
        Bytes archive;
        std::wstring message;  // how the message begins
    };
    const std::wstring unpacked = L"LOADER: The file ";
    const Case cases[] = {
        {"a reserved entry name", BuildArchive({SetupProgram(), Entry("C:\\dir\\nul.txt", Text("x"))}), BadName},
        {"an entry named as the copy's folder", BuildArchive({SetupProgram(), Entry("SOURCE", Text("x"))}), BadName},
        {"an entry that cannot be made", BuildArchive({SetupProgram(), Entry("source.", Text("x"))}),
         L"LOADER: Could not create the following file, "},
        {"an entry ends beyond the archive", spoiled([](PackedEntry& e) { e.lastByteOverride = 0x7FFFFF00; }),
         Broken},
        {"corrupt deflate data", spoiled([](PackedEntry& e) { e.flipStreamByte = true; }), L"error"},
        {"a stream cut short", spoiled([](PackedEntry& e) { e.cutStreamBy = 40; }), unpacked},
        {"a setup program that cannot start",
         BuildArchive({Entry("C:\\Build\\SETUP.EXE", Text("not a program")), data()}),
         L"LOADER: Could not run the installation executable file "},
        {"no entries", BuildArchive({}), L"There are no files in the archive in SETUP.1."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring setup =
            WriteSelfExtracting(MakerLoader(), c.archive, "Sunset Screen Saver", L"failing" + std::to_wstring(++n) + L".exe");
        LoaderRun run = Run(setup, L"*QUIET");
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.boxCaption, Caption);
        EXPECT_EQ(run.boxText.substr(0, c.message.size()), c.message);
        EXPECT_EQ(GetFileAttributesW(FilesInfPath().c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(run.boxText);
        EXPECT_TRUE(TempFolders().empty()) << Narrow(run.boxText);
    }
    EXPECT_TRUE(FilesOutsideDist().empty());
    EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES) << "a setup program ran";
}

// Why a setup program did not start, as the message says it: the classic
// codes keep their texts, and a program that needs administrator rights this
// loader lacks is said to need them.
TEST(LoaderStartFailure, NamesTheReasonTheSystemGave)
{
    struct TCase {
        unsigned long code;
        unsigned value;
        const char* text;
    };
    const TCase cases[] = {
        {ERROR_FILE_NOT_FOUND, 2, "The specified file was not found"},
        {ERROR_PATH_NOT_FOUND, 3, "The specified path was not found"},
        {ERROR_BAD_EXE_FORMAT, 11, "The .EXE file is invalid"},
        {740, 740, "The setup program needs administrator rights"},  // ERROR_ELEVATION_REQUIRED
        {ERROR_ACCESS_DENIED, 5, "Unknown"},
        {ERROR_NOT_ENOUGH_MEMORY, 8, "Unknown"},
        {ERROR_DIRECTORY, 0, "Unknown"},
    };
    for (const TCase& c : cases) {
        unsigned value = 99;
        EXPECT_STREQ(loader::StartFailureText(c.code, value), c.text) << c.code;
        EXPECT_EQ(value, c.value) << c.code;
    }
}
