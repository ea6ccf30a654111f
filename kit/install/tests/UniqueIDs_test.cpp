// Unique ids of install files: the lowest free one, the rebuild when files
// are read from a form, and a clear refusal when none is left.
#include "kit/UniqueIDs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "InstallTestObjects.h"
#include "kit/KitState.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"

namespace {

using namespace kittest;

class KitUniqueIDs : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::UsedUniqueIDs.fill(false);
        kit::UniqueIDsRebuilt = false;
    }
    void TearDown() override { SetUp(); }

    static std::vector<int> Marked()
    {
        std::vector<int> ids;
        for (int i = 0; i < kit::MaxUniqueIDs; ++i)
            if (kit::UsedUniqueIDs[static_cast<std::size_t>(i)])
                ids.push_back(i);
        return ids;
    }
};

TEST_F(KitUniqueIDs, NewFilesTakeTheLowestFreeIdAndFreeItWhenTheyGo)
{
    rtl::TDataModule module;
    auto* a = new TTestInstallFile(&module, "A");
    auto* b = new TTestInstallFile(&module, "B");
    auto* c = new TTestInstallFile(&module, "C");
    EXPECT_EQ(a->UniqueID(), 0);
    EXPECT_EQ(b->UniqueID(), 1);
    EXPECT_EQ(c->UniqueID(), 2);
    delete b;
    EXPECT_EQ(Marked(), (std::vector<int>{0, 2}));
    auto* d = new TTestInstallFile(&module, "D");
    EXPECT_EQ(d->UniqueID(), 1);
}

// Files read from a form carry the ids they were saved with: the first one
// read clears the table, so the ids their constructors took while the form
// was read are forgotten.
TEST_F(KitUniqueIDs, FilesReadFromAFormRebuildTheTable)
{
    rtl::TDataModule form;
    form.BeginLoading();
    const int stored[] = {7, 1500, 2000, -1};
    std::vector<TTestInstallFile*> files;
    for (int id : stored) {
        files.push_back(new TTestInstallFile(&form, std::string("F").append(std::to_string(files.size())).c_str()));
        files.back()->StoredUniqueID = id;
    }
    EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2, 3}));  // the constructors' ids while reading
    EXPECT_FALSE(kit::UniqueIDsRebuilt);
    form.EndLoading();

    EXPECT_TRUE(kit::UniqueIDsRebuilt);
    EXPECT_EQ(Marked(), (std::vector<int>{7, 1500}));  // ids outside 0 to 1999 are not marked
    EXPECT_EQ(files[0]->UniqueID(), 7);
    EXPECT_EQ(files[1]->UniqueID(), 1500);

    // A form read later adds its ids without clearing the table again.
    rtl::TDataModule second;
    second.BeginLoading();
    auto* late = new TTestInstallFile(&second, "Late");
    late->StoredUniqueID = 9;
    second.EndLoading();
    const std::vector<int> marked = Marked();
    for (int id : {7, 9, 1500})
        EXPECT_TRUE(std::find(marked.begin(), marked.end(), id) != marked.end()) << id;

    delete files[1];
    EXPECT_FALSE(kit::UsedUniqueIDs[1500]);
}

// With every id taken a new file is refused before it exists anywhere: it
// would otherwise carry an id another file already has.
TEST_F(KitUniqueIDs, TheFileAfterTheLastIdIsRefused)
{
    rtl::TDataModule module;
    std::vector<TTestInstallFile*> files;
    for (int i = 0; i < kit::MaxUniqueIDs; ++i)
        files.push_back(new TTestInstallFile(&module, std::string("F").append(std::to_string(i)).c_str()));
    ASSERT_EQ(files.back()->UniqueID(), kit::MaxUniqueIDs - 1);

    const int containers = kit::InstallContainerList->Count();
    const int components = module.ComponentCount();
    try {
        new TTestInstallFile(&module, "OneTooMany");
        FAIL() << "the 2001st file was made";
    } catch (const kit::IECustomInstallFile& e) {
        EXPECT_EQ(e.Message(), "Cannot add another install file: all 2000 unique file ids are taken");
    }
    EXPECT_EQ(kit::InstallContainerList->Count(), containers);
    EXPECT_EQ(module.ComponentCount(), components);
    EXPECT_EQ(Marked().size(), std::size_t(kit::MaxUniqueIDs));

    // Once a file goes, its id is free for the next one.
    delete files[1234];
    auto* next = new TTestInstallFile(&module, "Next");
    EXPECT_EQ(next->UniqueID(), 1234);
}

}  // namespace
