// The numbers behind the component-group page.
#include "wizard/GroupSpace.h"

#include <algorithm>

#include "wizard/FolderPaths.h"

namespace wizard {

namespace {

// Changes ASCII lower-case letters only; all other bytes pass through unchanged.
char UpperAscii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A letter followed by a colon, e.g. "d:\x" qualifies, while "\\server" and "x" do not.
bool BeginsWithDrive(std::string_view Path) noexcept
{
    if (Path.size() < 2 || Path[1] != ':')
        return false;
    const char letter = UpperAscii(Path[0]);
    return letter >= 'A' && letter <= 'Z';
}

class TDriveTable {
public:
    explicit TDriveTable(const TFreeSpaceQuery& FreeSpace) : freeSpace_(FreeSpace) {}

    // Rows are keyed on the first letter together with whether the path names a drive, so "C:\a"
    // and a relative "cfg\a" make separate rows. The path must not be empty.
    void Add(std::string_view DestPath, std::int64_t Bytes)
    {
        const char drive = UpperAscii(DestPath.front());
        const bool namesDrive = BeginsWithDrive(DestPath);
        auto it = std::find_if(rows_.begin(), rows_.end(), [&](const TDriveSpace& row) {
            return row.Drive == drive && row.NamesDrive == namesDrive;
        });
        if (it != rows_.end()) {
            it->Required += Bytes;
            return;
        }
        TDriveSpace row;
        row.Drive = drive;
        row.Required = Bytes;
        row.NamesDrive = namesDrive;
        // Free space is asked for once, when a drive's row is first made. A path that names no
        // drive, an absent query or a negative answer all give UnreadableDriveSpace.
        row.Available = namesDrive && freeSpace_ ? freeSpace_(drive) : UnreadableDriveSpace;
        if (row.Available < 0)
            row.Available = UnreadableDriveSpace;
        rows_.push_back(row);
    }

    // Moves the rows out, leaving the table empty.
    std::vector<TDriveSpace> Take() { return std::move(rows_); }

private:
    // Only a reference is kept, so the query must outlive the table.
    const TFreeSpaceQuery& freeSpace_;
    std::vector<TDriveSpace> rows_;
};

void Collect(const TGroupSpace& Group, TDriveTable& Table)
{
    const std::string_view path = Group.DestPath;
    // Empty paths and paths starting with a backslash add no row. An excluded group still adds a
    // zero-byte row, so its drive is listed, but its subgroups are skipped.
    if (!path.empty() && path.front() != '\\')
        Table.Add(path, Group.Included ? Group.OwnSize : 0);
    if (!Group.Included)
        return;
    for (const TGroupSpace& sub : Group.Groups)
        Collect(sub, Table);
}

}  // namespace

std::int64_t TotalGroupSize(const TGroupSpace& Group)
{
    // The group's own size always counts, even when it is excluded; subgroups count only when
    // included, recursively.
    std::int64_t total = Group.OwnSize;
    for (const TGroupSpace& sub : Group.Groups)
        if (sub.Included)
            total += TotalGroupSize(sub);
    return total;
}

std::vector<TDriveSpace> CollectDriveSpace(const TGroupSpace& Root, const TFreeSpaceQuery& FreeSpace)
{
    TDriveTable table(FreeSpace);
    Collect(Root, table);
    return table.Take();
}

bool NeedsSpaceWarning(const TDriveSpace& Drive) noexcept
{
    // Warns when space cannot be read or when the requirement reaches or passes what is available;
    // equal amounts warn too.
    return Drive.Available == UnreadableDriveSpace || !(Drive.Required < Drive.Available);
}

// 25 plus 18 per row, counting at most two rows: 0 rows give 25, 1 gives 43, and 5 give 61.
int DriveSpacePanelHeight(int Rows) noexcept { return 25 + 18 * std::clamp(Rows, 0, 2); }

std::string FormatByteCount(std::int64_t Value, std::string_view Separator)
{
    // Digits of the magnitude in unsigned arithmetic: the lowest value has no
    // positive counterpart.
    std::uint64_t magnitude = Value < 0 ? 0 - static_cast<std::uint64_t>(Value) : static_cast<std::uint64_t>(Value);
    const std::string digits = std::to_string(magnitude);
    std::string text = Value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        text += digits[i];
        // `left` counts the digits still to come, so a separator follows every third digit from
        // the right, e.g. 1234567 gives "1,234,567" and -1000 gives "-1,000".
        const std::size_t left = digits.size() - i - 1;
        if (left > 0 && left % 3 == 0)
            text += Separator;
    }
    return text;
}

bool HasAbsoluteDestinations(const TGroupSpace& Root)
{
    // An excluded group passes, and so does everything below it.
    if (!Root.Included)
        return true;
    // A group with files of its own needs an absolute destination; a group without files passes on
    // its subgroups alone.
    if (Root.OwnFiles > 0 && !IsAbsoluteFolderPath(Root.DestPath))
        return false;
    return std::all_of(Root.Groups.begin(), Root.Groups.end(),
                       [](const TGroupSpace& sub) { return HasAbsoluteDestinations(sub); });
}

}  // namespace wizard
