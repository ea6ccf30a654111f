// The digests of files, the build's digest list and the check of downloads,
// on files in a scratch folder.
#include "kit/FileDigest.h"
#include "kit/NetDownloadCheck.h"

#include "kit/exceptions_Tarvel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Hex digests, as DigestToHex writes them, that the first test expects for files of 0, 3 and
// 1,000,000 bytes. The list lines in later tests reuse the first two as entries of sizes 0 and 3.
constexpr const char* EmptyHex = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* AbcHex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* MillionAHex = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// Binary mode with truncation writes the bytes exactly, with no newline translation. The "\r\n"
// line ends of the digest lists and sizes such as 3 for "abc" depend on this.
void WriteFile(const fs::path& Path, const std::string& Bytes)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// Reads the whole file byte for byte. If the file cannot be opened, the stream fails and the
// result is an empty string, which the refusal cases rely on when the list is compared.
std::string ReadFile(const fs::path& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds one digest list entry. For example, ListLine(AbcHex, 3, "Files.1") gives the hex, a
// space, "3", a space, "Files.1" and a CRLF.
std::string ListLine(const char* Hex, std::uint64_t Size, const std::string& Name)
{
    return std::string(Hex) + " " + std::to_string(Size) + " " + Name + "\r\n";
}

class NetDownloadCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep the folders of concurrent runs and of the tests
        // in this fixture apart. The remove_all that follows clears anything an earlier
        // interrupted run left in the folder.
        folder = fs::temp_directory_path() / ("netcheck_" + std::to_string(GetCurrentProcessId()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Folder() const { return folder.string(); }

    fs::path folder;
};

TEST_F(NetDownloadCheck, TakesTheKnownDigestsOfFilesOfAnySize)
{
    const struct {
        std::string bytes;
        const char* hex;
    } cases[] = {{"", EmptyHex}, {"abc", AbcHex}, {std::string(1000000, 'a'), MillionAHex}};
    // Each case rewrites the same file, so Size must follow the new byte count, 0, 3 or 1,000,000,
    // and not keep an earlier one.
    for (const auto& c : cases) {
        WriteFile(folder / "f.bin", c.bytes);
        const kit::FileDigest digest = kit::DigestOfFile((folder / "f.bin").string());
        EXPECT_EQ(kit::DigestToHex(digest.Sha256), c.hex);
        EXPECT_EQ(digest.Size, c.bytes.size());
    }
    // A missing file throws EFOpenError instead of yielding the digest of nothing.
    EXPECT_THROW(kit::DigestOfFile((folder / "missing.bin").string()), rtl::EFOpenError);
}

TEST_F(NetDownloadCheck, TheBuildListsItsNetFilesInTheGivenOrder)
{
    WriteFile(folder / "Program Files.1", "abc");
    WriteFile(folder / "filelist.lst", "");
    const std::vector<std::string> names{"Program Files.1", "filelist.lst"};
    // The entries follow the order of the given names, not the folder's order. Names keep their
    // case and spaces, and the header line comes first.
    kit::WriteDigestList(Folder(), names);
    EXPECT_EQ(ReadFile(folder / "netfiles.sha"),
              "LUMORA-SHA256 1\r\n" + ListLine(AbcHex, 3, "Program Files.1") + ListLine(EmptyHex, 0, "filelist.lst"));
    // A successful write must leave no netfiles.sha.tmp beside the list.
    EXPECT_FALSE(fs::exists(folder / "netfiles.sha.tmp"));
}

TEST_F(NetDownloadCheck, AFailedBuildLeavesTheEarlierListAsItWas)
{
    WriteFile(folder / "netfiles.sha", "earlier list");
    WriteFile(folder / "a.1", "abc");
    const struct {
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        {{"a.1", "missing.1"}, "The digest of the net file missing.1 could not be taken"},
        {{"a.1", "A.1"}, "The file A.1 appears twice in the digest list"},
        {{"sub\\a.1"}, "The net file sub\\a.1 is not a plain file name"},
    };
    // Each refusal must throw IEInstall and leave the earlier netfiles.sha byte for byte: a name
    // with no file, a name given twice under different case ("a.1" and "A.1"), and a name with a
    // folder part.
    for (const auto& c : cases) {
        try {
            kit::WriteDigestList(Folder(), c.names);
            ADD_FAILURE() << c.message;
        } catch (const kit::IEInstall& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        EXPECT_EQ(ReadFile(folder / "netfiles.sha"), "earlier list");
        EXPECT_FALSE(fs::exists(folder / "netfiles.sha.tmp"));
    }
}

TEST_F(NetDownloadCheck, UsesADownloadOnlyWhenItMatchesItsEntry)
{
    const std::string header = "LUMORA-SHA256 1\r\n";
    const std::string goodList = header + ListLine(EmptyHex, 0, "filelist.lst") + ListLine(AbcHex, 3, "Files.1");
    const struct {
        const char* list;      // nullptr: no list at all
        const char* download;  // nullptr: the download is missing
        const char* name;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {goodList.c_str(), "abc", "Files.1", nullptr},
        {goodList.c_str(), "abc", "FILES.1", nullptr},
        {goodList.c_str(), "", "filelist.lst", nullptr},
        {nullptr, "abc", "Files.1", "The downloaded file Files.1 cannot be checked because the digest list"},
        {"LUMORA-SHA256 1\n", "abc", "Files.1", "cannot be checked because the digest list"},
        {goodList.c_str(), "abc", "Other.1", "The downloaded file Other.1 is not in the digest list"},
        {goodList.c_str(), "abcd", "Files.1", "The downloaded file Files.1 has 4 bytes where 3 were expected"},
        {goodList.c_str(), "abd", "Files.1", "The downloaded file Files.1 does not match its digest"},
        {goodList.c_str(), "x", "filelist.lst", "The downloaded file filelist.lst has 1 bytes where 0 were expected"},
        {goodList.c_str(), nullptr, "Files.1", "The downloaded file Files.1 could not be checked"},
    };
    // The list and the download are rebuilt for every case, because a refusal deletes the
    // download. Names match without regard to case, so "FILES.1" passes against "Files.1". A list
    // holding only a header ended by a bare "\n" gets the same wording as a missing list.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.download ? c.download : "(none)"));
        fs::remove(folder / "netfiles.sha");
        if (c.list)
            WriteFile(folder / "netfiles.sha", c.list);
        const fs::path download = folder / "download.tmp";
        fs::remove(download);
        if (c.download)
            WriteFile(download, c.download);
        std::string message;
        try {
            kit::VerifyNetDownload(download.string(), c.name, Folder());
        } catch (const kit::IEFileRelated& e) {
            message = e.Message();
        }
        if (c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_FALSE(fs::exists(download));
        } else {
            EXPECT_EQ(message, "");
            EXPECT_EQ(ReadFile(download), c.download);
        }
        // Whatever the outcome, the check must leave the list file exactly as it was written, or
        // absent if none was written.
        EXPECT_EQ(c.list ? ReadFile(folder / "netfiles.sha") : "", c.list ? c.list : "");
    }
}

TEST_F(NetDownloadCheck, WithoutAFolderTheListIsTakenFromBesideTheProgram)
{
    wchar_t self[MAX_PATH + 1]{};
    // The buffer is zero-filled and one longer than the count passed, so the path stays terminated
    // even if GetModuleFileNameW truncates it.
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    const fs::path programFolder = fs::path(self).parent_path();
    // With no folder argument, VerifyNetDownload reads netfiles.sha from beside the running
    // program. The test therefore requires that file to be absent there, so the list in the
    // scratch folder must be ignored. The message must name the program-folder path, and the
    // download is deleted.
    ASSERT_FALSE(fs::exists(programFolder / "netfiles.sha"));
    WriteFile(folder / "netfiles.sha", "LUMORA-SHA256 1\r\n" + ListLine(AbcHex, 3, "Files.1"));
    WriteFile(folder / "download.tmp", "abc");
    try {
        kit::VerifyNetDownload((folder / "download.tmp").string(), "Files.1");
        ADD_FAILURE() << "accepted without a list beside the program";
    } catch (const kit::IEFileRelated& e) {
        EXPECT_NE(e.Message().find((programFolder / "netfiles.sha").string()), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(fs::exists(folder / "download.tmp"));
}

}  // namespace
