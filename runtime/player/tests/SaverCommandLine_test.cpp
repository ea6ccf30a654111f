// The command lines the system starts a screensaver with, in the forms
// different versions of it write.
#include <gtest/gtest.h>

#include "player/SaverCommandLine.h"

namespace player {
namespace {

TEST(SaverCommandLineTest, ReadsEveryFormTheSystemWrites)
{
    struct Case {
        const char* tail;
        SaverCommand command;
    };
    const Case cases[] = {
        {"", {SaverMode::Settings, 0}},
        {"   ", {SaverMode::Settings, 0}},
        {"/s", {SaverMode::Show, 0}},
        {"/S", {SaverMode::Show, 0}},
        {"-s", {SaverMode::Show, 0}},
        {"  /s  ", {SaverMode::Show, 0}},
        {"/p 1234", {SaverMode::Preview, 1234}},
        {"/P:1234", {SaverMode::Preview, 1234}},
        {"/p   66112", {SaverMode::Preview, 66112}},
        {"/l 99", {SaverMode::Preview, 99}},
        {"/p", {SaverMode::Preview, 0}},
        {"/p abc", {SaverMode::Preview, 0}},
        {"/p 99999999999999999999999", {SaverMode::Preview, 0}},
        {"/c", {SaverMode::Settings, 0}},
        {"/C:4242", {SaverMode::Settings, 4242}},
        {"/c 17", {SaverMode::Settings, 17}},
        {"/a", {SaverMode::Password, 0}},
        {"/A:12", {SaverMode::Password, 12}},
        {"/x", {SaverMode::Settings, 0}},
        {"s", {SaverMode::Settings, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSaverCommandLine(c.tail), c.command) << '"' << c.tail << '"';
}

}  // namespace
}  // namespace player
