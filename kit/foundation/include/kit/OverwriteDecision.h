// The overwrite decision, free of any file system: the facts about files come
// through TOverwriteFacts, which the Windows version reader supplies and tests
// replace with a table.
//
//   CompareVersions          dotted version texts
//   TOverwriteFacts          what a decision asks about files
//   DecideOverwrite          new file known by version text and date
//   DecideOverwriteByName    new file at hand
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/types_Tarvel.h"

namespace kit {

// 0 when A and B are the same version, 1 when A is newer, 2 when B is newer.
// Fields are compared one by one: numerically when both are whole numbers (of
// any length), otherwise as texts by character code. A version with more
// fields is newer; an empty version is older than any other.
std::uint8_t CompareVersions(std::string_view A, std::string_view B);

// What a decision needs to know about a file. Dates are date-times (days since
// 1899-12-30) of the file's stamp at the resolution the kit stores it.
class TOverwriteFacts {
public:
    virtual ~TOverwriteFacts() = default;
    // True when Path names an existing file (not a folder).
    virtual bool FileExists(const std::string& Path) = 0;
    // The file version of Path, empty when it has none.
    virtual std::string FileVersion(const std::string& Path) = 0;
    // The date stamp of Path, or nothing when the file cannot be opened.
    virtual std::optional<double> FileDate(const std::string& Path) = 0;
};

// The decision for replacing DestFile by a new file whose version text and
// date are known. A destination that does not exist is always replaced.
TOverwriteDecision DecideOverwrite(std::string_view Version, const std::string& DestFile, TOverwriteType Mode,
                                   double Date, TOverwriteFacts& Facts);

// The decision for replacing FileB by FileA. A FileB that does not exist is
// always replaced.
TOverwriteDecision DecideOverwriteByName(const std::string& FileA, const std::string& FileB, TOverwriteType Mode,
                                         TOverwriteFacts& Facts);

}  // namespace kit
