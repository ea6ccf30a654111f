#include "kit/PendingMoves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::TPendingMove;
using namespace std::string_literals;

// The value as Windows writes it: a replacing move, a deletion, a plain
// move, and the zero that closes the list.
const std::u16string Golden = u"\\??\\C:\\Saver\\Ocean.scr.1\0!\\??\\C:\\Saver\\Ocean.scr\0"
                              u"\\??\\C:\\Saver\\Ocean.scr.old\0\0"
                              u"\\??\\D:\\a\0\\??\\D:\\b\0\0"s;

const std::vector<TPendingMove> GoldenMoves = {
    {u"\\??\\C:\\Saver\\Ocean.scr.1", u"!\\??\\C:\\Saver\\Ocean.scr"},
    {u"\\??\\C:\\Saver\\Ocean.scr.old", u""},
    {u"\\??\\D:\\a", u"\\??\\D:\\b"},
};

TEST(PendingMoves, ReadsAndWritesTheValueAsWindowsKeepsIt)
{
    EXPECT_EQ(kit::ParsePendingMoves(Golden), GoldenMoves);
    EXPECT_EQ(kit::PendingMovesData(GoldenMoves), Golden);
    EXPECT_EQ(kit::PendingMovesData({}), u"\0"s);
}

// Whatever zeros close the data, a last deletion keeps its place and no
// empty pair appears.
TEST(PendingMoves, ZerosAtTheEndCloseTheList)
{
    const struct {
        std::u16string data;
        std::vector<TPendingMove> moves;
    } cases[] = {
        {u""s, {}},
        {u"\0"s, {}},
        {u"\\??\\D:\\a\0\\??\\D:\\b"s, {{u"\\??\\D:\\a", u"\\??\\D:\\b"}}},
        {u"\\??\\D:\\a\0\\??\\D:\\b\0\0\0\0"s, {{u"\\??\\D:\\a", u"\\??\\D:\\b"}}},
        {u"\\??\\D:\\a\0"s, {{u"\\??\\D:\\a", u""}}},
        {u"\\??\\D:\\a\0\0"s, {{u"\\??\\D:\\a", u""}}},
        {u"\\??\\D:\\x\0\0\\??\\D:\\a\0\0\0"s, {{u"\\??\\D:\\x", u""}, {u"\\??\\D:\\a", u""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.data.size()));
        EXPECT_EQ(kit::ParsePendingMoves(c.data), c.moves);
    }
}

TEST(PendingMoves, PathsTakeTheFormOfTheList)
{
    EXPECT_EQ(kit::PendingMovePath(u"C:\\Windows\\System32\\Ocean.scr"), u"\\??\\C:\\Windows\\System32\\Ocean.scr");
    EXPECT_EQ(kit::PendingMovePath(u"\\\\server\\share\\Ocean.scr"), u"\\??\\UNC\\server\\share\\Ocean.scr");
    EXPECT_EQ(kit::PendingMovePath(u"\\\\?\\C:\\Long\\Ocean.scr"), u"\\??\\C:\\Long\\Ocean.scr");
}

// For one file: the moves of its copies beside it that would put them over
// it (each name once, whatever the case of its letters, with "!"
// or without), apart from whatever else waits for it, which a setup can
// only leave to the restart.
TEST(PendingMoves, TellsWhatWaitsForAFile)
{
    const std::u16string saver = u"\\??\\C:\\Saver\\Ocean.scr";
    const struct {
        const char* what;
        std::vector<TPendingMove> moves;
        std::vector<std::u16string> sources;
        bool other;
    } cases[] = {
        {"nothing for it", {GoldenMoves[1], GoldenMoves[2]}, {}, false},
        {"a run's copy waiting for it in use", GoldenMoves, {u"Ocean.scr.1"}, false},
        {"another file's move", {{u"\\??\\C:\\Saver\\Ocean.smf.1", u"!\\??\\C:\\Saver\\Ocean.smf"}}, {}, false},
        {"a failed run's old copy back over it",
         {{u"\\??\\C:\\Saver\\Ocean.scr.old", u"!\\??\\C:\\Saver\\Ocean.scr"},
          {u"\\??\\c:\\saver\\OCEAN.SCR.OLD", u"\\??\\c:\\saver\\ocean.scr"},
          {u"\\??\\C:\\Saver\\Ocean.scr.1", u"!\\??\\C:\\SAVER\\Ocean.scr"}},
         {u"Ocean.scr.old", u"Ocean.scr.1"},
         false},
        {"its deletion", {{saver, u""}}, {}, true},
        {"its move elsewhere", {{saver, u"!\\??\\C:\\Saver\\Other.scr"}}, {}, true},
        {"a move onto it from another folder", {{u"\\??\\D:\\Ocean.scr", u"!" + saver}}, {}, true},
        {"a move onto it of another file of its folder", {{u"\\??\\C:\\Saver\\Other.scr", u"!" + saver}}, {}, true},
        {"a move onto it of a name it begins", {{u"\\??\\C:\\Saver\\Ocean.scrx", u"!" + saver}}, {}, true},
        {"a move onto it of its name and a dot", {{u"\\??\\C:\\Saver\\Ocean.scr.", u"!" + saver}}, {}, true},
        {"a move onto it from a folder below", {{u"\\??\\C:\\Saver\\In\\Ocean.scr", u"!" + saver}}, {}, true},
        {"a move of the folder onto it", {{u"\\??\\C:\\Saver\\", u"!" + saver}}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::TMovesOnto onto = kit::PendingMovesOnto(c.moves, saver);
        EXPECT_EQ(onto.Sources, c.sources);
        EXPECT_EQ(onto.Other, c.other);
    }
}

// A name that a move or deletion still takes from is not free, whatever
// the case of its letters; a target is no source.
TEST(PendingMoves, KnowsTheNamesItTakesFrom)
{
    EXPECT_TRUE(kit::PendingSource(GoldenMoves, u"\\??\\c:\\saver\\ocean.scr.OLD"));
    EXPECT_TRUE(kit::PendingSource(GoldenMoves, u"\\??\\D:\\a"));
    EXPECT_FALSE(kit::PendingSource(GoldenMoves, u"\\??\\D:\\b"));
    EXPECT_FALSE(kit::PendingSource(GoldenMoves, u"\\??\\C:\\Saver\\Ocean.scr"));
}

}  // namespace
