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

// Only the pair asked for goes (the last one when it stands twice), found
// whatever the case of its letters and whether or not its target replaces;
// every other pair stays as it was.
TEST(PendingMoves, RemovesOnlyThePairAskedFor)
{
    std::vector<TPendingMove> moves = GoldenMoves;
    moves.push_back({u"\\??\\c:\\saver\\ocean.SCR.1", u"\\??\\C:\\Saver\\Ocean.scr"});

    EXPECT_TRUE(kit::RemovePendingMove(moves, u"\\??\\C:\\Saver\\Ocean.scr.1", u"\\??\\C:\\Saver\\Ocean.scr"));
    EXPECT_EQ(moves, GoldenMoves);
    EXPECT_TRUE(kit::RemovePendingMove(moves, u"\\??\\C:\\Saver\\Ocean.scr.1", u"\\??\\C:\\Saver\\Ocean.scr"));
    EXPECT_EQ(moves, (std::vector<TPendingMove>{GoldenMoves[1], GoldenMoves[2]}));

    // A deletion is not a move, nor a move a deletion.
    EXPECT_FALSE(kit::RemovePendingMove(moves, u"\\??\\C:\\Saver\\Ocean.scr.old", u"\\??\\C:\\Saver\\Ocean.scr"));
    EXPECT_FALSE(kit::RemovePendingMove(moves, u"\\??\\D:\\a", u""));
    EXPECT_FALSE(kit::RemovePendingMove(moves, u"\\??\\D:\\b", u"\\??\\D:\\a"));
    EXPECT_TRUE(kit::RemovePendingMove(moves, u"\\??\\C:\\Saver\\Ocean.scr.old", u""));
    EXPECT_EQ(moves, std::vector<TPendingMove>{GoldenMoves[2]});
}

}  // namespace
