// One entry of the work an installation leaves for after a reboot.
//
//   TUnfinishedKind     what the entry's text names
//   TUnfinishedEntry    the text and the kind
//   SplitUnfinishedEntry  "<text>;<kind>" as read back from the registry
//
// Portable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum TUnfinishedKind : int {
    ukResumeObject = 0,  // the Name of an install object whose resume step runs
    ukMoveBatch = 1,     // the full path of a move batch; the batch deletes itself
};

struct TUnfinishedEntry {
    std::string Text;
    int Kind = ukResumeObject;
};

// Splits at the LAST ";", so a path that holds ";" keeps it. The kind must be
// a decimal number (an optional sign, digits, nothing else). Nothing when
// there is no ";" or the kind is not such a number.
std::optional<TUnfinishedEntry> SplitUnfinishedEntry(std::string_view Entry);

}  // namespace kit
