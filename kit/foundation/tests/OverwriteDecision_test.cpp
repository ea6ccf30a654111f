/*
 * Checks CompareVersions and the two overwrite deciders, which learn about files through
 * TOverwriteFacts. DecideOverwrite weighs a given source version and date against a destination
 * file. DecideOverwriteByName weighs two existing files against each other. FakeFacts answers from
 * an in-memory map, so each table row sets up its disk state without touching real files.
 */
#include "kit/OverwriteDecision.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace kit;

// The result is 0 for equal versions, 1 when a is greater and 2 when b is. Dot-separated parts
// that are both numbers compare by value, any size; others compare by character codes. An extra
// part makes a version greater, so "1.2.0" beats "1.2".
TEST(KitCompareVersions, Table)
{
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1.0", "1.0", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", 2},
        {"1.2", "1.2.0", 2},
        {"1.2.0", "1.2", 1},
        {"2", "", 1},
        {"", "2", 2},
        {"", "", 0},
        {"1.x", "1.y", 2},
        {"1.2a", "1.2b", 2},
        {"1.B", "1.a", 2},       // by character code: "B" < "a"
        {"1.02", "1.2", 0},      // numbers, not texts
        {"1.10", "1.9a", 2},     // "10" against "9a" by text
        {"4294967296", "5", 1},  // beyond 32 bits still compares as a number
        {"99999999999999999999999", "99999999999999999999998", 1},
        {"2.0.0.1", "2.0.0.1", 0},
        {"3.0", "2.99.99", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << "'" << c.a << "' vs '" << c.b << "'";
}

// Files as a table: name -> version and date; a date of -1 means the file
// exists but cannot be opened.
struct FakeFile {
    std::string version;
    double date;
};

class FakeFacts : public TOverwriteFacts {
public:
    std::map<std::string, FakeFile> files;
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    std::string FileVersion(const std::string& path) override
    {
        const auto it = files.find(path);
        // An unknown file has an empty version, the same as a file without one.
        return it == files.end() ? std::string() : it->second.version;
    }
    std::optional<double> FileDate(const std::string& path) override
    {
        const auto it = files.find(path);
        // A missing file or a negative date gives no date, which the deciders answer with odFailed
        // where a date is needed.
        if (it == files.end() || it->second.date < 0)
            return std::nullopt;
        return it->second.date;
    }
};

// Built anew for each case, so no row can change the facts seen by the next.
FakeFacts Disk()
{
    FakeFacts facts;
    facts.files = {
        {"v1.dll", {"1.0.0.0", 100.0}}, {"v2.dll", {"2.0.0.0", 100.0}},  {"v2old.dll", {"2.0.0.0", 50.0}},
        {"plain.txt", {"", 100.0}},     {"locked.dll", {"2.0.0.0", -1}},
    };
    return facts;
}

// With owVersion, an empty source version against a versioned destination keeps the file, and two
// empty versions are equal. With owVersionDate a newer source version replaces even the locked
// file, because no date is read. Only equal versions fall back to the dates, and the locked date
// then gives odFailed.
TEST(KitDecideOverwrite, Table)
{
    const struct {
        const char* version;
        const char* dest;
        TOverwriteType mode;
        double date;
        TOverwriteDecision result;
    } cases[] = {
        // A missing destination is always written, whatever the mode.
        {"", "missing.dll", owAlways, 100, odReplace},
        {"", "missing.dll", owNever, 100, odReplace},
        {"", "missing.dll", owVersion, 100, odReplace},
        {"1.0", "missing.dll", owVersion, 100, odReplace},
        {"", "missing.dll", owDate, 100, odReplace},
        {"", "missing.dll", owVersionDate, 100, odReplace},
        {"", "   ", owNever, 100, odReplace},
        {"", "", owNever, 100, odReplace},
        // Existing destinations.
        {"", "v2.dll", owAlways, 0, odReplace},
        {"9.9", "v2.dll", owNever, 999, odKeep},
        {"2.0.0.0", "v2.dll", owVersion, 0, odEqual},
        {"2.0.0.1", "v2.dll", owVersion, 0, odReplace},
        {"1.9", "v2.dll", owVersion, 999, odKeep},
        {"", "plain.txt", owVersion, 0, odEqual},
        {"1.0", "plain.txt", owVersion, 0, odReplace},
        {"", "v2.dll", owVersion, 0, odKeep},
        {"", "v2.dll", owDate, 99.5, odKeep},
        {"", "v2.dll", owDate, 100, odEqual},
        {"", "v2.dll", owDate, 100.5, odReplace},
        {"", "locked.dll", owDate, 100, odFailed},
        // Versions first; equal versions leave it to the dates.
        {"2.0.0.0", "v2.dll", owVersionDate, 101, odReplace},
        {"2.0.0.0", "v2.dll", owVersionDate, 99, odKeep},
        {"2.0.0.0", "v2.dll", owVersionDate, 100, odEqual},
        {"2.0.0.0", "locked.dll", owVersionDate, 100, odFailed},
        {"3.0", "v2.dll", owVersionDate, 1, odReplace},
        {"1.0", "v2.dll", owVersionDate, 999, odKeep},
        {"3.0", "locked.dll", owVersionDate, 1, odReplace},
        // A mode outside the enumeration.
        {"", "v2.dll", static_cast<TOverwriteType>(5), 100, odFailed},
    };
    for (const auto& c : cases) {
        FakeFacts facts = Disk();
        EXPECT_EQ(DecideOverwrite(c.version, c.dest, c.mode, c.date, facts), c.result)
            << "version '" << c.version << "' dest '" << c.dest << "' mode " << int{c.mode} << " date " << c.date;
    }
}

// Whenever a date is needed, a missing or locked source or destination fails. A source without a
// version loses to a versioned destination under owVersion. v1 and v2 share the date 100, so
// owDate answers odEqual.
TEST(KitDecideOverwriteByName, Table)
{
    const struct {
        const char* a;
        const char* b;
        TOverwriteType mode;
        TOverwriteDecision result;
    } cases[] = {
        {"v1.dll", "missing.dll", owAlways, odReplace},
        {"v1.dll", "missing.dll", owNever, odReplace},
        {"v1.dll", "missing.dll", owVersion, odReplace},
        {"plain.txt", "missing.dll", owVersion, odReplace},
        {"v1.dll", "missing.dll", owDate, odReplace},
        {"v1.dll", " ", owNever, odReplace},
        {"v1.dll", "v2.dll", owAlways, odReplace},
        {"v2.dll", "v1.dll", owNever, odKeep},
        {"v2.dll", "v1.dll", owVersion, odReplace},
        {"v1.dll", "v2.dll", owVersion, odKeep},
        {"v2old.dll", "v2.dll", owVersion, odEqual},
        {"plain.txt", "v2.dll", owVersion, odKeep},
        {"v2old.dll", "v2.dll", owDate, odKeep},
        {"v2.dll", "v2old.dll", owDate, odReplace},
        {"v1.dll", "v2.dll", owDate, odEqual},
        {"locked.dll", "v2.dll", owDate, odFailed},
        {"v2.dll", "locked.dll", owDate, odFailed},
        {"missing.dll", "v2.dll", owDate, odFailed},
        {"v2old.dll", "v2.dll", owVersionDate, odKeep},
        {"v2.dll", "v2old.dll", owVersionDate, odReplace},
        {"v1.dll", "v2old.dll", owVersionDate, odKeep},
        {"locked.dll", "v2.dll", owVersionDate, odFailed},
        {"v1.dll", "v2.dll", static_cast<TOverwriteType>(9), odFailed},
    };
    for (const auto& c : cases) {
        FakeFacts facts = Disk();
        EXPECT_EQ(DecideOverwriteByName(c.a, c.b, c.mode, facts), c.result)
            << c.a << " over " << c.b << " mode " << int{c.mode};
    }
}

}  // namespace
