#include "kit/OverwriteDecision.h"

#include "kit/routines_Strings.h"

#include <optional>
#include <utility>

namespace kit {
namespace {

// A whole number: an optional sign and at least one decimal digit.
bool IsWholeNumber(std::string_view s)
{
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        s.remove_prefix(1);
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// -1, 0 or 1 as a is less than, equal to or greater than b; both are whole
// numbers. Compared by their digits, so no length overflows.
int CompareWholeNumbers(std::string_view a, std::string_view b)
{
    const bool negA = a[0] == '-', negB = b[0] == '-';
    auto magnitude = [](std::string_view s) {
        if (s[0] == '-' || s[0] == '+')
            s.remove_prefix(1);
        while (s.size() > 1 && s[0] == '0')
            s.remove_prefix(1);
        return s;
    };
    const std::string_view ma = magnitude(a), mb = magnitude(b);
    int byMagnitude = 0;
    if (ma.size() != mb.size())
        byMagnitude = ma.size() < mb.size() ? -1 : 1;
    else if (ma != mb)
        byMagnitude = ma < mb ? -1 : 1;
    const bool zero = ma == "0" && mb == "0";
    if (zero || negA == negB)
        return negA && !zero ? -byMagnitude : byMagnitude;
    return negA ? -1 : 1;
}

int CompareTexts(std::string_view a, std::string_view b)
{
    // Character codes, case-sensitive; the bytes compared as unsigned.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsBlank(std::string_view s)
{
    for (unsigned char c : s)
        if (c > ' ')
            return false;
    return true;
}

TOverwriteDecision FromVersionComparison(std::uint8_t c) { return c == 0 ? odEqual : (c == 1 ? odReplace : odKeep); }

TOverwriteDecision FromDates(double newDate, double oldDate)
{
    if (newDate < oldDate)
        return odKeep;
    if (newDate > oldDate)
        return odReplace;
    return odEqual;
}

}  // namespace

std::uint8_t CompareVersions(std::string_view A, std::string_view B)
{
    for (int n = 1;; ++n) {
        const std::string a = ListField(A, n, '.');
        const std::string b = ListField(B, n, '.');
        if (a.empty() || b.empty()) {
            if (a.empty() && b.empty())
                return 0;
            return b.empty() ? 1 : 2;
        }
        const int c = IsWholeNumber(a) && IsWholeNumber(b) ? CompareWholeNumbers(a, b) : CompareTexts(a, b);
        if (c < 0)
            return 2;
        if (c > 0)
            return 1;
    }
}

namespace {

// The decision both forms share. A missing destination is written in every
// mode, so a fresh machine gets the file even when it carries no version.
// `versions` gives the new and the old version text; `dates` the new and the
// old date, or nothing when one cannot be read. Each is asked only when the
// mode needs it.
template <class Versions, class Dates>
TOverwriteDecision Decide(TOverwriteType Mode, const std::string& DestFile, TOverwriteFacts& Facts, Versions versions,
                          Dates dates)
{
    if (Mode > owVersionDate)
        return odFailed;
    if (IsBlank(DestFile) || !Facts.FileExists(DestFile))
        return odReplace;
    switch (Mode) {
    case owAlways:
        return odReplace;
    case owNever:
        return odKeep;
    case owVersion:
    case owVersionDate: {
        const auto [newVersion, oldVersion] = versions();
        const TOverwriteDecision byVersion = FromVersionComparison(CompareVersions(newVersion, oldVersion));
        if (Mode == owVersion || byVersion != odEqual)
            return byVersion;
        [[fallthrough]];
    }
    case owDate: {
        const std::optional<std::pair<double, double>> both = dates();
        if (!both)
            return odFailed;
        return FromDates(both->first, both->second);
    }
    }
    return odFailed;
}

}  // namespace

TOverwriteDecision DecideOverwrite(std::string_view Version, const std::string& DestFile, TOverwriteType Mode,
                                   double Date, TOverwriteFacts& Facts)
{
    return Decide(
        Mode, DestFile, Facts,
        [&] { return std::pair<std::string_view, std::string>(Version, Facts.FileVersion(DestFile)); },
        [&]() -> std::optional<std::pair<double, double>> {
            const auto destDate = Facts.FileDate(DestFile);
            if (!destDate)
                return std::nullopt;
            return std::pair(Date, *destDate);
        });
}

TOverwriteDecision DecideOverwriteByName(const std::string& FileA, const std::string& FileB, TOverwriteType Mode,
                                         TOverwriteFacts& Facts)
{
    return Decide(
        Mode, FileB, Facts,
        [&] {
            std::string versionA = Facts.FileVersion(FileA);
            return std::pair(std::move(versionA), Facts.FileVersion(FileB));
        },
        [&]() -> std::optional<std::pair<double, double>> {
            const auto dateA = Facts.FileDate(FileA);
            if (!dateA)
                return std::nullopt;
            const auto dateB = Facts.FileDate(FileB);
            if (!dateB)
                return std::nullopt;
            return std::pair(*dateA, *dateB);
        });
}

}  // namespace kit
