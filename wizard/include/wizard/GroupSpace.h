// The numbers behind the component-group page, with no window and no file
// system of their own (the caller says how much room each drive has).
//
//   TGroupSpace         one file group as the page counts it: its destination,
//                       whether it is installed, the bytes of its own files
//   TotalGroupSize      a group's bytes with those of its installed sub-groups
//   TDriveSpace         one row of the drive table: a drive, the bytes the
//                       installed groups put there, the bytes it has free
//   CollectDriveSpace   the drive table of a group tree, in order of first use
//   NeedsSpaceWarning   a drive without room to spare (or that cannot be read)
//   DriveSpacePanelHeight  the height of the drive table's area for its rows
//   FormatByteCount     a byte count with thousands separators, no decimals
//   HasAbsoluteDestinations  every installed group's files have a place
//
// All sizes are 64-bit: today's disks and installs do not fit 32 bits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wizard {

// The free space of a drive that cannot be read (or of a destination that
// names no drive).
inline constexpr std::int64_t UnreadableDriveSpace = -1;

struct TGroupSpace {
    std::string DestPath;             // where the group's files go
    bool Included = true;             // the group is installed
    std::int64_t OwnSize = 0;         // bytes of its own installed files
    int OwnFiles = 0;                 // the number of its own installed files
    std::vector<TGroupSpace> Groups;  // sub-groups, in order
};

// OwnSize, plus the total of every installed sub-group, through the levels.
std::int64_t TotalGroupSize(const TGroupSpace& Group);

struct TDriveSpace {
    char Drive = 0;  // the upper-cased first character of a destination
    std::int64_t Required = 0;
    std::int64_t Available = UnreadableDriveSpace;
    bool NamesDrive = true;  // false: destinations that begin with no "X:"
};

// The free bytes of drive Letter ('A' to 'Z'); UnreadableDriveSpace when it
// cannot be read.
using TFreeSpaceQuery = std::function<std::int64_t(char Letter)>;

// Walks the tree from Root: every group with a destination that does not
// begin with "\" adds its own bytes (0 when it is not installed) to the drive
// its destination begins with; only installed groups lead on to their
// sub-groups. Destinations count as one drive whatever the case of their
// first character. A destination that does not begin with a drive ("X:")
// keeps its own row, marked unreadable: its files would land on whatever
// drive is current, which the page cannot know. The table has as many rows
// as there are drives.
std::vector<TDriveSpace> CollectDriveSpace(const TGroupSpace& Root, const TFreeSpaceQuery& FreeSpace);

// True when the required bytes are not less than the available ones
// (an unreadable drive always).
bool NeedsSpaceWarning(const TDriveSpace& Drive) noexcept;

// 25 + 18 per row for up to two rows; 61 for more (the table scrolls then).
int DriveSpacePanelHeight(int Rows) noexcept;

// "1,234,567" with Separator "," ; "-1" for -1; no decimals.
std::string FormatByteCount(std::int64_t Value, std::string_view Separator);

// True when every group the drive table counts (installed, below installed
// groups) that installs files of its own has an absolute destination
// ("X:\..." or "\\server\share..."): a relative one would put the files
// wherever the current folder happens to be.
bool HasAbsoluteDestinations(const TGroupSpace& Root);

}  // namespace wizard
