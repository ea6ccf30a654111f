// Where the maker takes its decoder library from: beside the program when it
// is there, else a copy of the carried library in the user's own folder,
// written only when that folder does not hold the same bytes already.
#include <maker/DecoderLibrary.h>

#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include "MakerFixture.h"

namespace makertest {
namespace {

const std::vector<std::uint8_t> kLibrary = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 'l', 'i', 'b'};

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(rtl::Utf8Path(path), std::ios::binary);
    out << bytes;
}

class DecoderLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = FreshFolder("decoder");
        program = root + "\\program";
        user = root + "\\user data\\Lumora";
        std::filesystem::create_directories(rtl::Utf8Path(program));
    }
    // The folder chosen; counts how often the user's folder was looked up and
    // the carried library unpacked.
    std::string Folder()
    {
        return maker::DecoderLibraryFolder(
            program,
            [this] {
                ++asked;
                return user;
            },
            [this] {
                ++unpacked;
                return kLibrary;
            })
            .Folder;
    }

    std::string program, user;
    int asked = 0, unpacked = 0;
};

TEST_F(DecoderLibrary, BesideTheProgramItIsLoadedFromThereAndNothingIsWritten)
{
    WriteBytes(program + "\\mpegdll.dll", "the installed library");
    EXPECT_EQ(Folder(), program);
    EXPECT_EQ(asked, 0) << "the user's folder is not even looked up";
    EXPECT_EQ(unpacked, 0);
    EXPECT_FALSE(rtl::DirectoryExists(user));
    EXPECT_EQ(ReadAll(program + "\\mpegdll.dll"), "the installed library");
}

TEST_F(DecoderLibrary, WithoutOneBesideTheProgramTheCarriedOneGoesIntoTheUsersFolder)
{
    const std::string copy = user + "\\mpegdll.dll";
    const std::string carried(kLibrary.begin(), kLibrary.end());
    // Missing: the folder is made and the library written.
    EXPECT_EQ(Folder(), user);
    EXPECT_EQ(ReadAll(copy), carried);
    EXPECT_FALSE(rtl::FileExists(program + "\\mpegdll.dll"));

    // The same bytes: left as they are.
    const std::time_t old = 981173106;  // 2001-02-03
    ASSERT_TRUE(rtl::SetFileModifiedTime(copy, old));
    EXPECT_EQ(Folder(), user);
    EXPECT_EQ(rtl::FileModifiedTime(copy), old);

    // Another library (an older maker's), or a cut one: replaced.
    for (const std::string& other : {std::string("an older library of more bytes"), carried.substr(0, 4)}) {
        WriteBytes(copy, other);
        EXPECT_EQ(Folder(), user);
        EXPECT_EQ(ReadAll(copy), carried);
    }
    // No temporary file stays beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(rtl::Utf8Path(user)))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(DecoderLibrary, TheUsersCopyCannotBeChangedUntilItIsLetGo)
{
    const std::string copy = user + "\\mpegdll.dll";
    for (const bool alreadyThere : {false, true}) {
        SCOPED_TRACE(alreadyThere ? "the copy was there" : "the copy was written");
        maker::TDecoderLibrary library = maker::DecoderLibraryFolder(
            program, [this] { return user; }, [] { return kLibrary; });
        ASSERT_TRUE(library.HeldCopy);
        const std::wstring path = rtl::Utf8ToWide(copy);
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the held copy can be opened for writing";
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        EXPECT_FALSE(MoveFileW(path.c_str(), (path + L".old").c_str())) << "the held copy can be renamed";
        EXPECT_FALSE(DeleteFileW(path.c_str())) << "the held copy can be deleted";
        // A reader, as the system's loader is, still opens it.
        vcl::TKernelHandle reader(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_EXECUTE,
                                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(reader) << "the held copy cannot be read";
    }
    // Beside the program, nothing is held.
    WriteBytes(program + "\\mpegdll.dll", "the installed library");
    EXPECT_FALSE(maker::DecoderLibraryFolder(program, [this] { return user; }, [] { return kLibrary; }).HeldCopy);
}

TEST_F(DecoderLibrary, AUsersFolderThatCannotBeMadeIsReported)
{
    // A file where the folder goes.
    std::filesystem::create_directories(rtl::Utf8Path(user).parent_path());
    WriteBytes(user, "not a folder");
    try {
        Folder();
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Could not create the folder " + user);
    }
}

// The user's own folder for the copy: below the local application data, never the system's.
TEST(DecoderLibraryFolders, TheUsersFolderIsBelowTheLocalApplicationData)
{
    wchar_t local[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)));
    EXPECT_EQ(maker::UserDecoderFolder(), rtl::WideToUtf8(local) + "\\Lumora");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(maker::ProgramFolder() + "\\" + rtl::WideToUtf8(std::filesystem::path(self).filename().wstring()),
              rtl::WideToUtf8(self));
}

}  // namespace
}  // namespace makertest
