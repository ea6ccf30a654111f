// The setup build and the floppy transfer, in process: a driver with two
// install files builds into a scratch folder, and the bytes of what it wrote
// are read back here on their own terms (the loader's size, the archive
// copies, the trailer byte by byte). The kit's folder is the folder of this
// test program, where the build puts the loader and its marker.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "InstallTestObjects.h"
#include "RegistryScratch.h"
#include "ScratchFolder.h"
#include "kit/InstallState.h"
#include "kit/KitState.h"
#include "kit/FileListRecord.h"
#include "kit/NetDownloadCheck.h"
#include "kit/cmp_TNetInstallLocation.h"
#include "kit/TarvelInfo.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TSaverInstall.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"
#include "vcl/Application.h"
#include "vcl/MessageDialog.h"
#include "vcl/Registry.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& Path)
{
    std::ifstream in(rtl::Utf8Path(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes Slice(const Bytes& B, std::size_t First, std::size_t LastInclusive)
{
    return {B.begin() + static_cast<std::ptrdiff_t>(First), B.begin() + static_cast<std::ptrdiff_t>(LastInclusive + 1)};
}

std::int32_t Int32At(const Bytes& B, std::size_t At)
{
    return static_cast<std::int32_t>(B[At] | B[At + 1] << 8 | B[At + 2] << 16 |
                                     static_cast<std::uint32_t>(B[At + 3]) << 24);
}

std::string ThisProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(rtl::WideToUtf8(std::wstring_view(path, n))));
}

// Bytes that deflate poorly, so that an archive of them is about as large.
std::string Noise(std::size_t Size, unsigned Seed)
{
    std::string s(Size, '\0');
    for (char& c : s) {
        Seed = Seed * 1103515245u + 12345u;
        c = static_cast<char>(Seed >> 16);
    }
    return s;
}

// The trailer a build must write, made here from the layout's own words.
Bytes ExpectedTrailer(std::int32_t SetupFirst, std::int32_t SetupLast, std::int32_t FilesFirst, std::int32_t FilesLast,
                      const std::string& Title)
{
    Bytes t(136, 0);
    const std::string signature = "SELFEXTRACTING";
    t[0] = 14;
    std::copy(signature.begin(), signature.end(), t.begin() + 1);
    const std::int32_t fields[] = {SetupFirst, SetupLast, FilesFirst, FilesLast};
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 4; ++i)
            t[16 + 4 * f + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(fields[f]) >> (8 * i));
    if (!Title.empty()) {
        t[53] = static_cast<std::uint8_t>(Title.size());
        std::copy(Title.begin(), Title.end(), t.begin() + 54);
    }
    return t;
}

// The source paths of an archive's entries, in order.
std::vector<std::string> EntriesOf(const std::string& Archive)
{
    kit::TTrvlCompress reader(nullptr);
    reader.SetCompressedFile(Archive);
    std::vector<std::string> names;
    for (int i = 0; i < reader.Count(); ++i)
        names.push_back(rtl::ExtractFileName(reader.GetStats(i).EntryName));
    return names;
}

void RecordFailedEnd(unsigned ExitCode);
std::vector<unsigned> failedEnds;
void RecordFailedEnd(unsigned ExitCode) { failedEnds.push_back(ExitCode); }

// A data module with a driver and two install files, a stand-in setup
// program and one presetup file, a build folder and the kit's folder in the
// (scratch) search path.
template <class Driver = kit::TInstall>
struct TBuildFixture {
    kittest::TRegistryScratch registry;
    kittest::TScratchFolder scratch;
    vcl::TMessageDialogScript dialogs;
    rtl::TDataModule module;
    Driver* driver = new Driver(&module);
    std::string program, build, readme, data;

    TBuildFixture()
    {
        vcl::TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(user.OpenKey(kit::KitLibraryKey, true));
        user.WriteString(kit::KitSearchPathValue, "C:\\nowhere;" + ThisProgramFolder());

        driver->SetName("Install");
        driver->Information().ProductName = "Lumora Build Test";
        program = scratch.Write("dev\\KitSetup.exe", "MZ" + Noise(3000, 1));
        rtl::TStringList presetup;
        presetup.Add(scratch.Write("dev\\welcome.txt", "Welcome to the setup"));
        driver->SetPresetupFiles(presetup);
        readme = scratch.Write("src\\readme.txt", "Read me first");
        data = scratch.Write("src\\data.bin", Noise(20000, 2));
        kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(&module, readme, driver);
        kit::TCustomInstallFile::CreateInContainer<kit::TInstallFile>(&module, data, driver);
        build = scratch.File("build");
        failedEnds.clear();
        kit::TCustomInstall::EndFailedCommand = &RecordFailedEnd;
    }
    ~TBuildFixture()
    {
        kit::TCustomInstall::EndFailedCommand = &kit::TCustomInstall::ExitProcessWith;
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
    std::string Built(const std::string& Name) const { return build + "\\" + Name; }
};

TEST(KitSetupBuild, StandAloneSetupIsLoaderThenArchivesThenTrailer)
{
    TBuildFixture fixture;
    const int filesBefore = kit::InstallFileList->Count();
    const std::string archiveFileBefore = fixture.driver->ArchiveFile();
    const auto* archiveTypeBefore = fixture.driver->ArchiveFileType();

    fixture.driver->BuildSetup(fixture.program, fixture.build, true);

    const Bytes loader = ReadBytes(ThisProgramFolder() + "\\TarvelLoadProgram.exe");
    const Bytes setup1 = ReadBytes(fixture.Built("setup.1"));
    const Bytes files1 = ReadBytes(fixture.Built("files.1"));
    const Bytes exe = ReadBytes(fixture.Built("setup.exe"));
    ASSERT_FALSE(loader.empty());
    ASSERT_FALSE(setup1.empty());
    ASSERT_FALSE(files1.empty());
    ASSERT_EQ(exe.size(), loader.size() + setup1.size() + files1.size() + 136);

    EXPECT_EQ(Slice(exe, 0, loader.size() - 1), loader);
    const std::size_t setupFirst = loader.size();
    const std::size_t filesFirst = setupFirst + setup1.size();
    EXPECT_EQ(Slice(exe, setupFirst, filesFirst - 1), setup1);
    EXPECT_EQ(Slice(exe, filesFirst, filesFirst + files1.size() - 1), files1);
    EXPECT_EQ(Slice(exe, exe.size() - 136, exe.size() - 1),
              ExpectedTrailer(static_cast<std::int32_t>(setupFirst), static_cast<std::int32_t>(filesFirst - 1),
                              static_cast<std::int32_t>(filesFirst),
                              static_cast<std::int32_t>(filesFirst + files1.size() - 1), ""));

    // The loader starts the first file of setup.1.
    EXPECT_EQ(EntriesOf(fixture.Built("setup.1")), (std::vector<std::string>{"KitSetup.exe", "welcome.txt"}));
    EXPECT_EQ(EntriesOf(fixture.Built("files.1")), (std::vector<std::string>{"readme.txt", "data.bin"}));
    EXPECT_FALSE(rtl::FileExists(fixture.Built("filelist.lst")));

    // The build's own install files are gone again; the driver's archive is
    // what it was.
    EXPECT_EQ(kit::InstallFileList->Count(), filesBefore);
    EXPECT_EQ(fixture.driver->ArchiveFile(), archiveFileBefore);
    EXPECT_EQ(fixture.driver->ArchiveFileType(), archiveTypeBefore);
    EXPECT_TRUE(fixture.dialogs.Texts().empty());

    // The maker builds many times in one session: a second build takes the
    // same unique ids again and writes the same bytes.
    fixture.driver->BuildSetup(fixture.program, fixture.build, true);
    EXPECT_EQ(ReadBytes(fixture.Built("setup.exe")), exe);
    EXPECT_EQ(kit::InstallFileList->Count(), filesBefore);
}

TEST(KitSetupBuild, BuildWithoutInstallFilesCarriesSetupArchiveOnly)
{
    TBuildFixture fixture;
    fixture.driver->FreeFiles();
    fixture.driver->BuildSetup(fixture.program, fixture.build + "\\", true);

    const Bytes loader = ReadBytes(ThisProgramFolder() + "\\TarvelLoadProgram.exe");
    const Bytes setup1 = ReadBytes(fixture.Built("setup.1"));
    const Bytes exe = ReadBytes(fixture.Built("setup.exe"));
    ASSERT_EQ(exe.size(), loader.size() + setup1.size() + 136);
    EXPECT_EQ(Slice(exe, exe.size() - 136, exe.size() - 1),
              ExpectedTrailer(static_cast<std::int32_t>(loader.size()),
                              static_cast<std::int32_t>(loader.size() + setup1.size() - 1), 0, 0, ""));
}

TEST(KitSetupBuild, WithoutLoaderTheProgramIsCopiedAndStandAloneIsRefused)
{
    TBuildFixture fixture;
    fixture.driver->SetUseLoadingProgram(false);
    try {
        fixture.driver->BuildSetup(fixture.program, fixture.build, true);
        FAIL() << "a stand-alone build without the loader ran";
    } catch (const kit::IEInstall& e) {
        EXPECT_STREQ(e.what(), "Cannot build a stand alone executable if the UseLoadingProgram property of the "
                               "TInstall is set to False");
    }
    EXPECT_FALSE(std::filesystem::exists(rtl::Utf8Path(fixture.build)));

    fixture.driver->BuildSetup(fixture.program, fixture.build, false);
    EXPECT_EQ(ReadBytes(fixture.Built("KitSetup.exe")), ReadBytes(fixture.program));
    EXPECT_EQ(EntriesOf(fixture.Built("files.1")), (std::vector<std::string>{"readme.txt", "data.bin"}));
    EXPECT_FALSE(rtl::FileExists(fixture.Built("setup.exe")));
    EXPECT_FALSE(rtl::FileExists(fixture.Built("setup.1")));
}

// A build that fails leaves no setup.exe that could be mistaken for a setup,
// and the driver's archive settings are back.
struct TFailedBuild {
    const char* name;
    enum { missingSource, unwritableFolder, tooManyPresetupFiles, noKitFolder } what;
    const char* message;  // nullptr: any message
};
void PrintTo(const TFailedBuild& c, std::ostream* os) { *os << c.name; }

class KitSetupBuildFailures : public ::testing::TestWithParam<TFailedBuild> {};

TEST_P(KitSetupBuildFailures, FailedBuildLeavesNoSetupExe)
{
    const TFailedBuild& c = GetParam();
    TBuildFixture fixture;
    std::string build = fixture.build;
    switch (c.what) {
    case TFailedBuild::missingSource:
        std::filesystem::remove(rtl::Utf8Path(fixture.data));
        break;
    case TFailedBuild::unwritableFolder:
        // A folder below a file cannot be made.
        build = fixture.scratch.Write("blocked", "a file") + "\\build";
        break;
    case TFailedBuild::tooManyPresetupFiles: {
        rtl::TStringList presetup;
        for (int i = 0; i < 50; ++i)
            presetup.Add(fixture.scratch.Write("dev\\extra" + std::to_string(i) + ".txt", "x"));
        fixture.driver->SetPresetupFiles(presetup);
        break;
    }
    case TFailedBuild::noKitFolder: {
        vcl::TRegistry user;
        user.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(user.OpenKey(kit::KitLibraryKey, true));
        user.WriteString(kit::KitSearchPathValue, "C:\\nowhere");
        break;
    }
    }
    const std::string archiveFileBefore = fixture.driver->ArchiveFile();
    try {
        fixture.driver->BuildSetup(fixture.program, build, true);
        FAIL() << "the build succeeded";
    } catch (const std::exception& e) {
        if (c.message) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_FALSE(rtl::FileExists(build + "\\setup.exe"));
    EXPECT_EQ(fixture.driver->ArchiveFile(), archiveFileBefore);
    if (c.what == TFailedBuild::tooManyPresetupFiles) {
        EXPECT_FALSE(std::filesystem::exists(rtl::Utf8Path(build))) << "the refused build wrote something";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitSetupBuildFailures,
    ::testing::Values(
        TFailedBuild{"MissingSourceFile", TFailedBuild::missingSource, nullptr},
        TFailedBuild{"UnwritableFolder", TFailedBuild::unwritableFolder, nullptr},
        TFailedBuild{"FiftyPresetupFiles", TFailedBuild::tooManyPresetupFiles,
                     "Sorry... You can only have 49 files in the PresetupFiles property of the TInstall, and it has "
                     "50. The loader unpacks at most 50 files from SETUP.1, the setup program among them"},
        TFailedBuild{"NoKitFolder", TFailedBuild::noKitFolder,
                     "The HKEY_LOCAL_MACHINE | \\Software\\Quenby\\T32V35 key in the registry is either missing or "
                     "points to an invalid Tarvel directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitSetupBuild, FortyNinePresetupFilesAreBuilt)
{
    TBuildFixture fixture;
    rtl::TStringList presetup;
    for (int i = 0; i < 49; ++i)
        presetup.Add(fixture.scratch.Write("dev\\extra" + std::to_string(i) + ".txt", "x"));
    fixture.driver->SetPresetupFiles(presetup);
    fixture.driver->BuildSetup(fixture.program, fixture.build, true);
    EXPECT_EQ(EntriesOf(fixture.Built("setup.1")).size(), 50u);
}

// Makes Fixture's driver a net distribution of Type served from
// "example.test" (in Directory when it is not empty). The distribution is a
// setting of the form's loading.
template <class Fixture>
void MakeNetDistribution(Fixture& Built, kit::TDistributeType Type, const char* Directory)
{
    auto* location = new kit::TNetInstallLocation(&Built.module);
    location->LoginInformation().Hostname = "example.test";
    location->LoginInformation().Directory = Directory;
    Built.driver->SetNetLocation(location);
    Built.driver->BeginLoading();
    Built.driver->SetDistributeType(Type);
    Built.driver->TFileContainer::Loaded();
}

// A net distribution: the net files go to the server's folder below the
// build folder with the list of files, and setup.1 is written last, carrying
// the digest list of what the installer will download.
TEST(KitSetupBuild, NetBuildListsItsFilesAndShipsTheirDigests)
{
    TBuildFixture fixture;
    MakeNetDistribution(fixture, kit::dtTraditionalNet, "setup");
    kit::TCustomInstallFile* readme = fixture.driver->FileChild(0);
    kit::TCustomInstallFile* data = fixture.driver->FileChild(1);
    readme->SetName("Readme");
    data->SetName("Data");
    readme->SetNet(true);
    data->SetNet(false);

    fixture.driver->BuildSetup(fixture.program, fixture.build, true);

    const std::string server = fixture.Built("example.test\\setup");
    EXPECT_EQ(EntriesOf(server + "\\Install.1"), std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(EntriesOf(fixture.Built("files.1")), std::vector<std::string>{"data.bin"});
    // Both files were compressed by this build, in the order of the kit's list.
    const Bytes list = ReadBytes(server + "\\filelist.lst");
    ASSERT_EQ(list.size(), 4u + 2 * 72);
    EXPECT_EQ(Int32At(list, 0), 2);
    EXPECT_EQ(kit::FileListRecord::Decode(Slice(list, 4, 75)).Name, "Readme");
    EXPECT_EQ(kit::FileListRecord::Decode(Slice(list, 76, 147)).Name, "Data");

    EXPECT_EQ(EntriesOf(fixture.Built("setup.1")),
              (std::vector<std::string>{"KitSetup.exe", "welcome.txt", kit::DigestListFileName}));
    // What the installer downloads passes the check against the shipped list.
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"Install.1", server + "\\Install.1"},
                                     {"filelist.lst", server + "\\filelist.lst"}}) {
        const std::string download = fixture.scratch.File("download\\" + name);
        std::filesystem::create_directories(rtl::Utf8Path(download).parent_path());
        std::filesystem::copy_file(rtl::Utf8Path(path), rtl::Utf8Path(download));
        EXPECT_NO_THROW(kit::VerifyNetDownload(download, name, fixture.build)) << name;
    }
}

// A web distribution: every file goes to the server (the install archive
// there, with the list of files); the self-extracting setup carries the
// setup program, its presetup files and the digest list, and no files.1.
TEST(KitSetupBuild, WebBuildPutsEveryFileOnTheServer)
{
    TBuildFixture fixture;
    MakeNetDistribution(fixture, kit::dtWeb, "web");

    fixture.driver->BuildSetup(fixture.program, fixture.build, true);

    EXPECT_TRUE(fixture.dialogs.Texts().empty()) << fixture.dialogs.Texts()[0];
    const std::string server = fixture.Built("example.test\\web");
    EXPECT_EQ(EntriesOf(server + "\\Install.1"), (std::vector<std::string>{"readme.txt", "data.bin"}));
    const Bytes list = ReadBytes(server + "\\filelist.lst");
    ASSERT_EQ(list.size(), 4u + 2 * 72);
    EXPECT_EQ(Int32At(list, 0), 2);
    EXPECT_FALSE(rtl::FileExists(fixture.Built("files.1")));
    EXPECT_EQ(EntriesOf(fixture.Built("setup.1")),
              (std::vector<std::string>{"KitSetup.exe", "welcome.txt", kit::DigestListFileName}));
    const Bytes setup = ReadBytes(fixture.Built("setup.exe"));
    ASSERT_GT(setup.size(), 136u);
    EXPECT_EQ(std::string(setup.end() - 135, setup.end() - 121), "SELFEXTRACTING");
    EXPECT_NO_THROW(kit::VerifyNetDownload(server + "\\Install.1", "Install.1", fixture.build));
}

// One fewer presetup file fits a net build with the loader: the digest list
// takes its place in setup.1.
TEST(KitSetupBuild, NetBuildCountsTheDigestListAgainstTheLoadersLimit)
{
    TBuildFixture fixture;
    MakeNetDistribution(fixture, kit::dtWeb, "");
    rtl::TStringList presetup;
    for (int i = 0; i < 49; ++i)
        presetup.Add(fixture.scratch.Write("dev\\extra" + std::to_string(i) + ".txt", "x"));
    fixture.driver->SetPresetupFiles(presetup);
    try {
        fixture.driver->BuildSetup(fixture.program, fixture.build, true);
        FAIL() << "49 presetup files and the digest list were built";
    } catch (const kit::IEInstall& e) {
        EXPECT_STREQ(e.what(), "Sorry... You can only have 48 files in the PresetupFiles property of the TInstall, "
                               "and it has 49. The loader unpacks at most 50 files from SETUP.1, the setup program "
                               "among them");
    }
    EXPECT_FALSE(std::filesystem::exists(rtl::Utf8Path(fixture.build)));
}

// The maker's variant: its own loader is in the build folder already, and
// the trailer carries the title.
struct TTitleCase {
    const char* name;
    std::string title;
    std::string stored;
};
void PrintTo(const TTitleCase& c, std::ostream* os) { *os << c.name; }

class KitSaverBuildTitles : public ::testing::TestWithParam<TTitleCase> {};

TEST_P(KitSaverBuildTitles, TrailerCarriesTitleAndScreenSaver)
{
    const TTitleCase& c = GetParam();
    TBuildFixture<kit::TSaverInstall> fixture;
    // Not the kit's loader: the variant must not fetch one.
    const std::string ownLoader = "MZ" + Noise(1500, 3);
    fixture.scratch.Write("build\\setup.exe", ownLoader);

    fixture.driver->BuildSetup(fixture.program, fixture.build, c.title, true);

    const Bytes exe = ReadBytes(fixture.Built("setup.exe"));
    const Bytes setup1 = ReadBytes(fixture.Built("setup.1"));
    const Bytes files1 = ReadBytes(fixture.Built("files.1"));
    ASSERT_EQ(exe.size(), ownLoader.size() + setup1.size() + files1.size() + 136);
    EXPECT_EQ(Slice(exe, 0, ownLoader.size() - 1), Bytes(ownLoader.begin(), ownLoader.end()));
    const Bytes trailer = Slice(exe, exe.size() - 136, exe.size() - 1);
    EXPECT_EQ(trailer, ExpectedTrailer(Int32At(trailer, 16), Int32At(trailer, 20), Int32At(trailer, 24),
                                       Int32At(trailer, 28), c.stored));
    EXPECT_EQ(Int32At(trailer, 16), static_cast<std::int32_t>(ownLoader.size()));
    EXPECT_EQ(Int32At(trailer, 24), Int32At(trailer, 20) + 1);
}

INSTANTIATE_TEST_SUITE_P(Titles, KitSaverBuildTitles,
                         ::testing::Values(TTitleCase{"Empty", "", " Screen Saver"},
                                           TTitleCase{"SixtySevenFillsTheField", std::string(67, 'T'),
                                                      std::string(67, 'T') + " Screen Saver"},
                                           TTitleCase{"SixtyEightIsCut", std::string(68, 'T'),
                                                      std::string(68, 'T') + " Screen Save"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KitSaverBuild, WithoutItsOwnLoaderTheBuildFails)
{
    TBuildFixture<kit::TSaverInstall> fixture;
    EXPECT_ANY_THROW(fixture.driver->BuildSetup(fixture.program, fixture.build, "Waves", true));
    EXPECT_FALSE(rtl::FileExists(fixture.Built("setup.exe")));
    EXPECT_TRUE(rtl::FileExists(fixture.Built("setup.1")));
}

// The loader in the build folder is the caller's: a build that fails leaves
// it as it was, ready for the next try.
TEST(KitSaverBuild, FailedBuildLeavesTheCallersLoaderAsItWas)
{
    TBuildFixture<kit::TSaverInstall> fixture;
    const std::string ownLoader = "MZ" + Noise(1500, 3);
    fixture.scratch.Write("build\\setup.exe", ownLoader);
    std::filesystem::remove(rtl::Utf8Path(fixture.data));
    EXPECT_ANY_THROW(fixture.driver->BuildSetup(fixture.program, fixture.build, "Waves", true));
    const Bytes exe = ReadBytes(fixture.Built("setup.exe"));
    EXPECT_EQ(exe, Bytes(ownLoader.begin(), ownLoader.end()));
}

// The files the build reads from one folder are named in its archives as
// lying in the folder the variant records: the install files and a presetup
// file of that folder, while the setup program of another folder keeps its
// own path. The kit's compressor records as before once the build is over,
// also when it fails.
TEST(KitSaverBuild, FilesOfTheRecordedFolderAreNamedAsLyingInTheOtherFolder)
{
    TBuildFixture<kit::TSaverInstall> fixture;
    fixture.scratch.Write("build\\setup.exe", "MZ" + Noise(1500, 3));
    rtl::TStringList presetup;
    presetup.Add(fixture.scratch.Write("src\\notes.txt", "Notes"));
    fixture.driver->SetPresetupFiles(presetup);
    const std::string source = rtl::ExtractFileDir(fixture.readme);
    fixture.driver->SetRecordedFolder({source, "C:\\Lumora\\Work\\"});

    fixture.driver->BuildSetup(fixture.program, fixture.build, "Waves", true);

    auto sourcePaths = [](const std::string& Archive) {
        kit::TTrvlCompress reader(nullptr);
        reader.SetCompressedFile(Archive);
        std::vector<std::string> paths;
        for (int i = 0; i < reader.Count(); ++i)
            paths.push_back(reader.GetStats(i).EntryName);
        return paths;
    };
    EXPECT_EQ(sourcePaths(fixture.Built("setup.1")),
              (std::vector<std::string>{fixture.program, "C:\\Lumora\\Work\\notes.txt"}));
    EXPECT_EQ(sourcePaths(fixture.Built("files.1")),
              (std::vector<std::string>{"C:\\Lumora\\Work\\readme.txt", "C:\\Lumora\\Work\\data.bin"}));
    EXPECT_EQ(kit::ArchiveCompressor->RecordedFolder().Folder, "");

    std::filesystem::remove(rtl::Utf8Path(fixture.data));
    EXPECT_ANY_THROW(fixture.driver->BuildSetup(fixture.program, fixture.build, "Waves", true));
    EXPECT_EQ(kit::ArchiveCompressor->RecordedFolder().Folder, "");
    EXPECT_EQ(fixture.driver->RecordedFolder().Folder, source);
}

// A scripted small disk: every file created in Folder holds at most Capacity
// bytes (a longer write is short), as each floppy of a set would.
class TSmallDisks : public kit::TCompressHost {
public:
    TSmallDisks(std::string Folder, std::int64_t Capacity) : folder_(std::move(Folder)), capacity_(Capacity) {}

    std::unique_ptr<rtl::TStream> OpenFile(const std::string& Path, kit::TFileAccess Access) override
    {
        auto file = kit::TCompressHost::OpenFile(Path, Access);
        if (Access != kit::TFileAccess::Create || !rtl::SameText(rtl::ExtractFileDir(Path), folder_))
            return file;
        return std::make_unique<TCapped>(std::move(file), capacity_);
    }

private:
    class TCapped : public rtl::TStream {
    public:
        TCapped(std::unique_ptr<rtl::TStream> Inner, std::int64_t Capacity)
            : inner_(std::move(Inner)), capacity_(Capacity)
        {}
        std::size_t Read(void* Buffer, std::size_t Count) override { return inner_->Read(Buffer, Count); }
        std::size_t Write(const void* Buffer, std::size_t Count) override
        {
            const std::int64_t room = std::max<std::int64_t>(0, capacity_ - inner_->Position());
            return inner_->Write(Buffer, static_cast<std::size_t>(std::min<std::int64_t>(room, Count)));
        }
        std::int64_t Seek(std::int64_t Offset, rtl::TSeekOrigin Origin) override
        {
            return inner_->Seek(Offset, Origin);
        }
        std::int64_t Size() override { return inner_->Size(); }
        void SetSize(std::int64_t NewSize) override { inner_->SetSize(NewSize); }

    private:
        std::unique_ptr<rtl::TStream> inner_;
        std::int64_t capacity_;
    };

    std::string folder_;
    std::int64_t capacity_;
};

// A stand-alone setup built, then copied to "disks" in a folder as the loader's
// *TODISK start (-f -e) does.
struct TFloppyRun {
    TBuildFixture<> fixture;
    std::string setupExe, disks;
    std::unique_ptr<TSmallDisks> host;

    explicit TFloppyRun(std::int64_t DiskCapacity)
    {
        fixture.driver->BuildSetup(fixture.program, fixture.build, true);
        setupExe = fixture.Built("setup.exe");
        disks = fixture.scratch.File("disks");
        std::filesystem::create_directories(rtl::Utf8Path(disks));
        host = std::make_unique<TSmallDisks>(disks, DiskCapacity);
        kit::ArchiveCompressor->SetHost(host.get());
        fixture.driver->SetArchiveFileType(nullptr);
        fixture.driver->SetArchiveFile(setupExe);
        fixture.driver->Switches.set(kit::swSelfExtract);
    }
    ~TFloppyRun() { kit::ArchiveCompressor->SetHost(nullptr); }
};

TEST(KitFloppyTransfer, SetupIsSplitAcrossDisksWithAPromptForEach)
{
    TFloppyRun run(9000);
    run.fixture.driver->TransferToFloppies(run.disks);

    EXPECT_TRUE(failedEnds.empty());
    const Bytes exe = ReadBytes(run.setupExe);
    const Bytes loader = ReadBytes(ThisProgramFolder() + "\\TarvelLoadProgram.exe");
    EXPECT_EQ(ReadBytes(run.disks + "\\setup.exe"), loader);
    EXPECT_EQ(ReadBytes(run.disks + "\\setup.1"), ReadBytes(run.fixture.Built("setup.1")));
    // files.1 (about 20 KB) needs three disks of 9000 bytes.
    const std::vector<std::string> prompts = run.fixture.dialogs.Texts();
    EXPECT_EQ(prompts, (std::vector<std::string>{"Please insert disk 2", "Please insert disk 3"}));
    EXPECT_TRUE(rtl::FileExists(run.disks + "\\files.1"));
    EXPECT_TRUE(rtl::FileExists(run.disks + "\\files.2"));
    EXPECT_TRUE(rtl::FileExists(run.disks + "\\files.3"));

    // The disk set unpacks to the files that were built.
    kit::ArchiveCompressor->SetHost(nullptr);
    kit::TTrvlCompress reader(nullptr);
    reader.SetCompressedFile(run.disks + "\\files.1");
    const std::string out = run.fixture.scratch.File("out");
    std::filesystem::create_directories(rtl::Utf8Path(out));
    reader.SetExtractDirectory(out);
    rtl::TStringList wanted;
    wanted.Add(run.fixture.data);
    reader.SetFilesToProcess(wanted);
    reader.ExtractFiles();
    EXPECT_EQ(ReadBytes(out + "\\data.bin"), ReadBytes(run.fixture.data));
}

TEST(KitFloppyTransfer, CancelOnAPromptEndsWithAbortedByUser)
{
    TFloppyRun run(9000);
    run.fixture.dialogs.Answer(vcl::mrCancel);
    run.fixture.driver->TransferToFloppies(run.disks);
    EXPECT_EQ(run.fixture.dialogs.Texts(), (std::vector<std::string>{"Please insert disk 2", "Aborted by user"}));
    EXPECT_EQ(failedEnds, std::vector<unsigned>{1});
}

TEST(KitFloppyTransfer, WithoutTheSelfExtractingFileNothingIsCopied)
{
    TFloppyRun run(9000);
    run.fixture.driver->Switches.reset(kit::swSelfExtract);
    run.fixture.driver->TransferToFloppies(run.disks);
    EXPECT_EQ(run.fixture.dialogs.Texts(),
              (std::vector<std::string>{"Sorry... You can only transfer this installation to floppies through the "
                                        "self-extracting file. Usage example: setup.exe *TODISK"}));
    EXPECT_EQ(failedEnds, std::vector<unsigned>{1});
    EXPECT_TRUE(std::filesystem::is_empty(rtl::Utf8Path(run.disks)));
}

// The maker's variant ends every good run the same way: no restart command,
// no reboot; when something waits for the next start of Windows the user is
// told so.
struct TSaverRunCase {
    const char* name;
    bool setReboot, deferFile, toldToRestart;
};
void PrintTo(const TSaverRunCase& c, std::ostream* os) { *os << c.name; }

class KitSaverRun : public ::testing::TestWithParam<TSaverRunCase> {};

int saverRebootRequests = 0;
bool RecordSaverReboot()
{
    ++saverRebootRequests;
    return true;
}

TEST_P(KitSaverRun, GoodEndingWithoutRebootPhase)
{
    const TSaverRunCase& c = GetParam();
    kittest::TRegistryScratch registry;
    vcl::TMessageDialogScript dialogs;
    kittest::TLog log;
    rtl::TDataModule module;
    auto* driver = new kit::TSaverInstall(&module);
    driver->SetName("Install");
    driver->Information().ProductName = "Lumora Saver Test";
    driver->SetUseLoadingProgram(false);
    driver->RunAutomatic = false;
    (new kittest::TRecordingDialog(&module, "D", &log))->SetContainer(driver);
    auto* work = new kittest::TTestFile(&module, "W", &log);
    work->SetContainer(driver);
    work->OnInstall = [&] {
        if (c.setReboot)
            driver->SetReboot(true);
        if (c.deferFile)
            driver->AddUnfinished("C:\\Windows\\waves.scr", 2);
    };
    saverRebootRequests = 0;
    kit::RequestReboot = &RecordSaverReboot;

    try {
        driver->Process();
    } catch (...) {
        vcl::Application->HandleException(driver, std::current_exception());
    }
    kit::RequestReboot = &kit::ExitWindowsForReboot;

    EXPECT_NE(std::ranges::find(log, "D <- nmGoodInstall from Install"), log.end());
    EXPECT_EQ(std::ranges::find(log, "D <- nmReboot from Install"), log.end());
    EXPECT_EQ(saverRebootRequests, 0);
    const std::vector<std::string> told = c.toldToRestart
                                              ? std::vector<std::string>{kit::TSaverInstall::RestartNeededMessage}
                                              : std::vector<std::string>{};
    EXPECT_EQ(dialogs.Texts(), told);
    vcl::TRegistry runOnce;
    runOnce.SetRootKey(HKEY_LOCAL_MACHINE);
    const bool registered = runOnce.OpenKeyReadOnly("\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce") &&
                            runOnce.ValueExists(kit::RunOnceValueName);
    EXPECT_FALSE(registered);
    // The instance key went with the good ending, Unfinished entries with it.
    vcl::TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.OpenKeyReadOnly(kit::InstanceRootKey));
    kit::InstanceKeyPath.clear();
}

INSTANTIATE_TEST_SUITE_P(Runs, KitSaverRun,
                         ::testing::Values(TSaverRunCase{"Plain", false, false, false},
                                           TSaverRunCase{"RebootSet", true, false, true},
                                           TSaverRunCase{"FileDeferred", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
