// The numbers of the component-group page: what each drive needs for the
// groups chosen, against what it has free, and how the page writes them.
#include "wizard/GroupSpace.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace wizard {
namespace {

// GB is 2^30 bytes, so products of it such as 78 * GB or 4.5 GB need the 64-bit type.
constexpr std::int64_t GB = 1024LL * 1024 * 1024;

// A group with a positive own size counts one own file and a group of size zero counts none.
// HasAbsoluteDestinations relies on this for its case of a group that installs no files.
TGroupSpace Group(std::string Dest, std::int64_t Own, bool Included = true, std::vector<TGroupSpace> Subs = {})
{
    TGroupSpace g;
    g.DestPath = std::move(Dest);
    g.OwnSize = Own;
    g.OwnFiles = Own > 0 ? 1 : 0;
    g.Included = Included;
    g.Groups = std::move(Subs);
    return g;
}

// A machine with drives of known free space; the others cannot be read.
struct TDisks {
    std::map<char, std::int64_t> free;
    std::vector<char> asked;
    // The returned callback captures this, so the TDisks must outlive every call made through it.
    // Each test keeps its disks alive for the whole statement that uses the query.
    TFreeSpaceQuery Query()
    {
        return [this](char letter) {
            // Every letter asked is recorded in order, so a test can check which drives were
            // queried and how often.
            asked.push_back(letter);
            auto it = free.find(letter);
            // Any letter missing from free answers UnreadableDriveSpace, which the rows show as
            // -1.
            return it == free.end() ? UnreadableDriveSpace : it->second;
        };
    }
};

// A row as the page shows it: "C 300/1000 warn".
std::vector<std::string> Rows(const std::vector<TDriveSpace>& Table)
{
    std::vector<std::string> rows;
    // Each row is the drive letter, then required/available in bytes, then " warn" when
    // NeedsSpaceWarning holds.
    for (const TDriveSpace& d : Table)
        rows.push_back(std::string(1, d.Drive) + " " + std::to_string(d.Required) + "/" + std::to_string(d.Available) +
                       (NeedsSpaceWarning(d) ? " warn" : ""));
    return rows;
}

TEST(GroupSpace, EachDriveSumsTheGroupsThatGoThere)
{
    // Cases traced on C with 1000 bytes free and D with 60. In the first, C gets 100 + 30 = 130
    // and D gets 50. In the second, D still gets a row of 0 for its excluded group, but the
    // excluded group's E sub-group adds no row at all. In the last, "cache" becomes an unreadable
    // row keyed 'C' of its own, apart from the real C drive.
    const struct {
        const char* what;
        TGroupSpace root;
        std::vector<std::string> rows;
    } cases[] = {
        {"groups on two drives, in order of first appearance",
         Group("C:\\Lumora", 100, true, {Group("D:\\Data", 50), Group("C:\\Lumora\\Help", 30)}),
         {"C 130/1000", "D 50/60"}},
        {"an excluded first group counts 0 and its sub-groups nothing, not even their drives",
         Group("C:\\Lumora", 0, true,
               {Group("D:\\Samples", 500, false, {Group("E:\\More", 70)}), Group("C:\\Lumora\\Docs", 20)}),
         {"C 20/1000", "D 0/60"}},
        {"lower and upper case name one drive", Group("c:\\x", 10, true, {Group("C:\\y", 15)}), {"C 25/1000"}},
        {"a destination beginning with a backslash, or none, adds no drive",
         Group("", 5, true, {Group("\\\\server\\share", 7), Group("\\Lumora", 9), Group("C:\\z", 1)}),
         {"C 1/1000"}},
        {"required equal to the free space is not enough", Group("D:\\Data", 60), {"D 60/60 warn"}},
        {"one byte less fits", Group("D:\\Data", 59), {"D 59/60"}},
        {"a drive that cannot be read shows -1 and the mark, even for nothing", Group("Q:\\Lost", 0), {"Q 0/-1 warn"}},
        {"a destination without a drive is unreadable, not the current drive",
         Group("C:\\Lumora", 1, true, {Group("lumora", 3), Group("Lib\\x", 4)}),
         {"C 1/1000", "L 7/-1 warn"}},
        {"a drive letter and a relative path with the same first character stay apart",
         Group("C:\\Lumora", 1, true, {Group("cache", 3)}),
         {"C 1/1000", "C 3/-1 warn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh disks for each case, so neither free space nor the asked list carries over between
        // cases.
        TDisks disks{{{'C', 1000}, {'D', 60}}, {}};
        EXPECT_EQ(Rows(CollectDriveSpace(c.root, disks.Query())), c.rows);
    }
}

// Four destinations on C, one written in lower case, lead to a single query for C. The relative
// destination is never queried. Z is asked even though it answers unreadable.
TEST(GroupSpace, EachDriveIsAskedOnceAndOnlyDrivesAreAsked)
{
    TDisks disks{{{'C', 1000}}, {}};
    const TGroupSpace root =
        Group("C:\\a", 1, true, {Group("c:\\b", 1), Group("relative", 1), Group("Z:\\c", 1), Group("C:\\d", 1)});
    CollectDriveSpace(root, disks.Query());
    // Letters are asked in order of their first appearance in the tree.
    EXPECT_EQ(disks.asked, (std::vector<char>{'C', 'Z'}));
}

TEST(GroupSpace, SizesAndFreeSpaceBeyondFourGigabytesAddUpIn64Bits)
{
    // Three groups of 1.5 GB on C: 4.5 GB, more than any 32-bit count holds.
    TDisks disks{{{'C', 78 * GB}}, {}};
    // 3 * GB is formed before the halving, in 64 bits, giving 1,610,612,736 bytes per group. Three
    // of them make 4,831,838,208.
    const std::int64_t part = 3 * GB / 2;
    const TGroupSpace root =
        Group("C:\\Big", part, true, {Group("C:\\Big\\A", part, true, {Group("C:\\Big\\B", part)})});
    const std::vector<TDriveSpace> table = CollectDriveSpace(root, disks.Query());
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Required, 3 * part);
    EXPECT_EQ(table[0].Available, 78 * GB);
    EXPECT_FALSE(NeedsSpaceWarning(table[0]));
    EXPECT_EQ(TotalGroupSize(root), 3 * part);
    EXPECT_EQ(FormatByteCount(TotalGroupSize(root), ","), "4,831,838,208");
    // Not enough on a drive of 4 GB free.
    disks.free['C'] = 4 * GB;
    // 4 GB is 4,294,967,296 bytes, less than the 4,831,838,208 required, so the row warns.
    EXPECT_TRUE(NeedsSpaceWarning(CollectDriveSpace(root, disks.Query())[0]));
}

TEST(GroupSpace, AGroupsTotalCountsOnlyItsInstalledSubGroupsThroughTheLevels)
{
    const TGroupSpace root = Group("C:\\r", 1, true,
                                   {Group("C:\\a", 10, true, {Group("C:\\a1", 100), Group("C:\\a2", 1000, false)}),
                                    Group("C:\\b", 10000, false, {Group("C:\\b1", 100000)})});
    // Traced: root 1 + a 10 + a1 100 = 111. a2 (1000) is excluded, and b (10000) is excluded
    // together with its b1 (100000).
    EXPECT_EQ(TotalGroupSize(root), 111);
    // The excluded group still shows its own total beside it.
    EXPECT_EQ(TotalGroupSize(root.Groups[1]), 110000);
}

TEST(GroupSpace, ManyDrivesGrowTheTableWithoutLimit)
{
    TGroupSpace root = Group("A:\\", 1);
    for (char c = 'B'; c <= 'Z'; ++c)
        root.Groups.push_back(Group(std::string(1, c) + ":\\x", 1));
    for (char c : std::string("0123456789"))
        root.Groups.push_back(Group(std::string(1, c) + "x", 1));
    TDisks disks{{}, {}};
    // 26 drive letters plus 10 relative destinations starting with distinct digits make 36 rows.
    // All are unreadable, since free is empty.
    EXPECT_EQ(CollectDriveSpace(root, disks.Query()).size(), 36u);
}

TEST(GroupSpace, TheDriveAreaGrowsForTwoRowsAndThenScrolls)
{
    // Heights grow by 18 for each of the first two rows, 25, 43 and then 61, and stay at 61 from
    // three rows on.
    const int heights[] = {25, 43, 61, 61, 61};
    for (int rows = 0; rows < 5; ++rows)
        EXPECT_EQ(DriveSpacePanelHeight(rows), heights[rows]) << rows;
}

TEST(GroupSpace, ByteCountsShowThousandsSeparatorsAndNoDecimals)
{
    // The separator is a string, so it may span several bytes or be empty. An empty one puts no
    // marks between groups of three digits.
    const struct {
        std::int64_t value;
        const char* separator;
        const char* text;
    } cases[] = {
        {0, ",", "0"},
        {999, ",", "999"},
        {1000, ",", "1,000"},
        {1234567, ".", "1.234.567"},
        {1234567, "\xC2\xA0",
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567"},
        {-1, ",", "-1"},
        {-1234, ",", "-1,234"},
        {std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), ",", "9,223,372,036,854,775,807"},
    };
    // The most negative int64, whose magnitude no int64 can hold, must still print in full.
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteCount(c.value, c.separator), c.text) << c.value;
}

TEST(GroupSpace, NextWaitsForAnAbsoluteDestinationOfEveryGroupThatInstallsFiles)
{
    // A UNC path counts as absolute. Excluded groups and everything below them are not checked. A
    // group with no own files needs no destination, even an empty one.
    const struct {
        const char* what;
        TGroupSpace root;
        bool absolute;
    } cases[] = {
        {"drive-rooted and UNC", Group("C:\\a", 1, true, {Group("\\\\srv\\share\\x", 1)}), true},
        {"a typed relative folder", Group("C:\\a", 1, true, {Group("lumora", 1)}), false},
        {"a folder on no drive", Group("C:\\a", 1, true, {Group("\\lumora", 1)}), false},
        {"a drive without its root", Group("C:", 1), false},
        {"a relative folder of an excluded group", Group("C:\\a", 1, true, {Group("lumora", 1, false)}), true},
        {"below an excluded group", Group("C:\\a", 1, true, {Group("D:\\x", 1, false, {Group("rel", 1)})}), true},
        {"a group that installs no files of its own", Group("", 0, true, {Group("C:\\x", 1)}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasAbsoluteDestinations(c.root), c.absolute) << c.what;
}

}  // namespace
}  // namespace wizard
