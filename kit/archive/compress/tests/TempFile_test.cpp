// The file the compressor writes beside its destination until it is
// complete: its name is fresh and unpredictable, the sweep after a killed
// run knows it exactly, and a file already lying at the name is never
// opened, written or removed.
#include "CompressTestSupport.h"

#include "kit/archive/TempFileName.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/FileUtils.h"

#include <gtest/gtest.h>

#include <set>

namespace kit::test {
namespace {

TEST(TempFileName, IsTildeTvlSixteenLowerHexDigitsDotTmpInTheFolderAndNeverTheSameTwice)
{
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string path = FreshTempFileName("C:\\Out\\");
        ASSERT_EQ(path.rfind("C:\\Out\\", 0), 0u) << path;
        const std::string name = path.substr(7);
        ASSERT_EQ(name.size(), 24u) << name;
        EXPECT_EQ(name.substr(0, 4), "~tvl");
        EXPECT_EQ(name.substr(20), ".tmp");
        EXPECT_EQ(name.substr(4, 16).find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        EXPECT_TRUE(IsTempFileName(name)) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u) << "a name came twice";
    EXPECT_TRUE(IsTempFileName(FreshTempFileName("")));
}

TEST(TempFileName, RecognisesExactlyItsOwnForm)
{
    const std::pair<const char*, bool> cases[] = {
        {"~tvl0123456789abcdef.tmp", true},
        {"~TVL0123456789ABCDEF.TMP", true},
        {"~tvlFfFfFfFfFfFfFfFf.Tmp", true},
        {"~tvl123.tmp", false},                   // too few digits
        {"~tvl0123456789abcdef0.tmp", false},     // too many
        {"~tvl0123456789abcdeg.tmp", false},      // not a hex digit
        {"~tvl0123456789abcde .tmp", false},      // a blank
        {"~trc0.tmp", false},                     // another prefix
        {"~trc0123456789abcdef.tmp", false},
        {"tvl0123456789abcdef.tmp", false},       // no tilde
        {"~tvl0123456789abcdef.tmx", false},      // another extension
        {"~tvl0123456789abcdef.tmp.", false},
        {"~tvl0123456789abcdef", false},
        {"x\\~tvl0123456789abcdef.tmp", false},   // a folder in front
        {"tvl0123456789abcdef", false},           // the loader's folder
        {"", false},
    };
    for (auto [name, expected] : cases)
        EXPECT_EQ(IsTempFileName(name), expected) << name;
}

// Plants a file of another program's at a temporary name the compressor asks
// for, just before it is opened: the first `taken` names, or all of them.
class TPlantingHost : public TTestHost {
public:
    int Taken = 0;  // < 0: every name
    std::vector<std::string> Planted;

    std::unique_ptr<rtl::TStream> OpenFile(const std::string& path, TFileAccess access) override
    {
        const std::string name = rtl::ExtractFileName(path);
        if (IsTempFileName(name) && (Taken < 0 || static_cast<int>(Planted.size()) < Taken)) {
            WriteBytes(path, Theirs);
            Planted.push_back(path);
        }
        return TTestHost::OpenFile(path, access);
    }

    const Bytes Theirs{'o', 't', 'h', 'e', 'r', 's'};
};

TEST(TempFileInUse, AFileAtTheNameIsNeverOpenedOrOverwrittenAndAnotherNameServes)
{
    TScratch scratch;
    const Bytes content = RandomBytes(50000, 4);
    WriteBytes(scratch.Path("src/data.bin"), content);
    const std::string archive = scratch.Path("files.1");
    TPlantingHost host;
    AddToArchive(host, archive, {scratch.Path("src/data.bin")});

    for (const int taken : {2, -1}) {
        SCOPED_TRACE(taken < 0 ? "every name taken" : "two names taken");
        const std::string out = scratch.Path(taken < 0 ? "out-all" : "out-two");
        rtl::ForceDirectories(out);
        host.Taken = taken;
        host.Planted.clear();
        host.Opened.clear();
        TTrvlCompress compressor(nullptr, &host);
        compressor.SetCompressedFile(archive);
        compressor.SetExtractDirectory(out);
        compressor.FilesToProcess().Add(scratch.Path("src/data.bin"));
        const std::string dest = TScratch::Child(out, "data.bin");
        if (taken < 0) {
            std::string message = "(nothing raised)";
            try {
                compressor.ExtractFiles();
            } catch (const ETrvlCompress& e) {
                message = e.Message();
            }
            EXPECT_EQ(message, "Cannot create the file " + dest);
            EXPECT_FALSE(rtl::FileExists(dest));
        } else {
            compressor.ExtractFiles();
            EXPECT_EQ(ReadBytes(dest), content);
            EXPECT_EQ(host.Planted.size(), 2u);
        }
        ASSERT_FALSE(host.Planted.empty());
        for (const std::string& planted : host.Planted) {
            EXPECT_EQ(ReadBytes(planted), host.Theirs) << planted;
            for (const auto& [path, access] : host.Opened)
                EXPECT_TRUE(path != planted || access == TFileAccess::CreateNew) << "opened otherwise: " << planted;
        }
        // Nothing but the planted files and (when it worked) the result.
        EXPECT_EQ(TScratch::FilesIn(out).size(), host.Planted.size() + (taken < 0 ? 0u : 1u));
    }
}

}  // namespace
}  // namespace kit::test
