// The texts of the install state: Unfinished entries as read back from the
// registry, and the command that restarts a setup program after a reboot.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/RestartCommand.h"
#include "kit/UnfinishedEntry.h"

namespace {

// One entry as stored, what its text should split into, and its kind; kind matters only when text
// is present.
struct TEntryCase {
    const char* entry;
    std::optional<const char*> text;  // nothing: malformed
    int kind;
};

class UnfinishedEntrySplit : public ::testing::TestWithParam<TEntryCase> {};

TEST_P(UnfinishedEntrySplit, SplitsAtTheLastSemicolon)
{
    // The result is empty for a malformed entry, else text and kind.
    const auto parsed = kit::SplitUnfinishedEntry(GetParam().entry);
    if (!GetParam().text) {
        EXPECT_FALSE(parsed) << GetParam().entry;
        return;
    }
    ASSERT_TRUE(parsed) << GetParam().entry;
    EXPECT_EQ(parsed->Text, *GetParam().text);
    EXPECT_EQ(parsed->Kind, GetParam().kind);
}

// Splitting at the last semicolon keeps a;b inside a path; a leading + is allowed and text may be
// empty, but an empty, non-numeric, space-padded, too-large or extra field rejects the entry.
INSTANTIATE_TEST_SUITE_P(Entries, UnfinishedEntrySplit,
                         ::testing::Values(TEntryCase{"InstallFile1;0", "InstallFile1", 0},
                                           TEntryCase{R"(C:\Temp\a;b\bat12.bat;1)", R"(C:\Temp\a;b\bat12.bat)", 1},
                                           TEntryCase{"Obj;+1", "Obj", 1}, TEntryCase{";7", "", 7},
                                           TEntryCase{"NoSemicolon", std::nullopt, 0},
                                           TEntryCase{"Obj;", std::nullopt, 0}, TEntryCase{"Obj;x", std::nullopt, 0},
                                           TEntryCase{"Obj;1 ", std::nullopt, 0},
                                           TEntryCase{"Obj;99999999999", std::nullopt, 0},
                                           TEntryCase{"Obj;1;x", std::nullopt, 0}));

struct TRestartCase {
    std::optional<const char*> loaderName;
    bool cleanup;
    const char* expected;
};

class RestartCommandText : public ::testing::TestWithParam<TRestartCase> {};

TEST_P(RestartCommandText, IsExact)
{
    // The program path and loader folder are the same in every case; only the loader name and the
    // cleanup flag vary.
    kit::TRestartParts parts;
    parts.ProgramPath = R"(C:\Temp\tvl1A\setup.exe)";
    parts.LoaderFolder = R"(C:\My Downloads)";
    if (GetParam().loaderName)
        parts.LoaderName = *GetParam().loaderName;
    parts.Cleanup = GetParam().cleanup;
    EXPECT_EQ(kit::BuildRestartCommand(parts), GetParam().expected);
}

// Program quoted, then -r, then the quoted -e loader name when there is one, then the quoted -s
// folder, then -c last when cleanup is asked for.
INSTANTIATE_TEST_SUITE_P(
    Commands, RestartCommandText,
    ::testing::Values(TRestartCase{"Lumora Setup.exe", true,
                                   R"("C:\Temp\tvl1A\setup.exe" -r "-eLumora Setup.exe" "-sC:\My Downloads" -c)"},
                      TRestartCase{"Lumora Setup.exe", false,
                                   R"("C:\Temp\tvl1A\setup.exe" -r "-eLumora Setup.exe" "-sC:\My Downloads")"},
                      TRestartCase{std::nullopt, true, R"("C:\Temp\tvl1A\setup.exe" -r "-sC:\My Downloads" -c)"},
                      TRestartCase{std::nullopt, false, R"("C:\Temp\tvl1A\setup.exe" -r "-sC:\My Downloads")"}));

}  // namespace
