// Finding the kit's own folder through the search path and its marker file.
#include "kit/TarvelInfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "RegistryScratch.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Registry.h"
#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace {

namespace fs = std::filesystem;
using kittest::TRegistryScratch;

// The message the lookup raises when no entry of the search path holds the marker file; the table
// below expects it behind the "raised: " prefix that Lookup adds.
const char kNoKitPath[] = "Cannot find the the Tarvel directory on the VCL library search path";

// Builds a random root under the temporary folder with the subfolders Empty, Kit and Other Kit;
// only Kit and Other Kit get the marker file T32V35.TXT, and the name Missing used by the cases is
// never created.
class TFolders {
public:
    TFolders()
    {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("kit-dir-" + std::to_string(rd()));
        for (const char* name : {"Empty", "Kit", "Other Kit"})
            fs::create_directories(root_ / name);
        for (const char* name : {"Kit", "Other Kit"})
            std::ofstream(root_ / name / "T32V35.TXT") << "kit";
    }
    ~TFolders()
    {
        std::error_code ec;
        // The test makes Kit the current folder, and Windows will not remove a folder that is a
        // process's current folder, so the current folder is moved out before the root is removed;
        // errors are ignored in both steps.
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root_, ec);
    }
    std::string operator()(const char* name) const { return rtl::PathToUtf8(root_ / name); }

private:
    fs::path root_;
};

// Turns the raised exception into a string so that a found folder and a refusal can be compared in
// the same table column.
std::string Lookup(bool raiseIfMissing)
{
    try {
        return kit::TarvelInfo::GetKitDirectory(raiseIfMissing);
    } catch (const kit::IENoTarvelPath& e) {
        return "raised: " + e.Message();
    }
}

TEST(KitTarvelInfo, FindsTheFirstFolderWithTheMarker)
{
    TRegistryScratch scratch;
    TFolders folder;
    fs::current_path(rtl::Utf8Path(folder("Kit")));  // a blank entry must not name the current folder
    const std::string raised = std::string("raised: ") + kNoKitPath;
    const struct {
        std::optional<std::string> searchPath;
        std::string found;    // RaiseIfMissing false
        std::string checked;  // RaiseIfMissing true
    } cases[] = {
        {std::nullopt, "", raised},
        {"  ", "", raised},
        {folder("Empty"), "", raised},
        {folder("Empty") + ";" + folder("Missing") + ";" + folder("Kit") + "\\", folder("Kit"), folder("Kit")},
        {folder("Other Kit") + ";" + folder("Kit"), folder("Other Kit"), folder("Other Kit")},
        {";;" + folder("Empty"), "", raised},
    };
    // The first case writes nothing, so the value stays absent; each later case overwrites what
    // the case before wrote. In the fourth case Empty has no marker and Missing does not exist, so
    // Kit is found and returned without its trailing backslash. In the fifth, Other Kit wins
    // because it is the first marked entry, although Kit is marked too.
    for (const auto& c : cases) {
        if (c.searchPath)
            kit::RegWriteString(2, kit::KitLibraryKey, kit::KitSearchPathValue, *c.searchPath);
        EXPECT_EQ(Lookup(false), c.found) << c.searchPath.value_or("(none)");
        EXPECT_EQ(Lookup(true), c.checked) << c.searchPath.value_or("(none)");
    }
}

// The build puts the marker beside the programs it makes (this test among them).
TEST(KitTarvelInfo, TheBuildMarksItsProgramFolder)
{
    TRegistryScratch scratch;
    wchar_t self[MAX_PATH];
    // The returned count of characters sizes the wide string, so the buffer's unused tail is not
    // part of the path.
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string folder = rtl::PathToUtf8(fs::path(std::wstring(self, n)).parent_path());
    // The first entry has no marker, so the lookup has to go on to this program's own folder.
    kit::RegWriteString(2, kit::KitLibraryKey, kit::KitSearchPathValue, "C:\\Nowhere;" + folder);
    EXPECT_EQ(kit::TarvelInfo::GetKitDirectory(true), folder);
}

}  // namespace
