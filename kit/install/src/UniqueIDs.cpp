/*
 * Tracks which of the MaxUniqueIDs file ids are in use with one flag per id. TakeUniqueID claims
 * the lowest free id, ReleaseUniqueID frees one, and MarkLoadedUniqueID marks ids read back from
 * saved files.
 */
#include "kit/UniqueIDs.h"

#include <algorithm>

#include "kit/exceptions_Tarvel.h"

namespace kit {

std::array<bool, MaxUniqueIDs> UsedUniqueIDs{};
bool UniqueIDsRebuilt = false;

namespace {

bool InRange(int ID) noexcept { return ID >= 0 && ID < MaxUniqueIDs; }

}  // namespace

int TakeUniqueID()
{
    // The lowest free index wins: with flags {true, false, false}, the result is id 1.
    const auto free = std::find(UsedUniqueIDs.begin(), UsedUniqueIDs.end(), false);
    if (free == UsedUniqueIDs.end())
        throw IECustomInstallFile(fmt, "Cannot add another install file: all %d unique file ids are taken",
                                  {MaxUniqueIDs});
    *free = true;
    return static_cast<int>(free - UsedUniqueIDs.begin());
}

void ReleaseUniqueID(int ID)
{
    // Out-of-range ids, negative ones included, are ignored here and in MarkLoadedUniqueID.
    if (InRange(ID))
        UsedUniqueIDs[static_cast<std::size_t>(ID)] = false;
}

void MarkLoadedUniqueID(int ID)
{
    // Only the first loaded id wipes the whole table, so ids taken before loading began are
    // forgotten; later loaded ids only add to it.
    if (!UniqueIDsRebuilt) {
        UsedUniqueIDs.fill(false);
        UniqueIDsRebuilt = true;
    }
    if (InRange(ID))
        UsedUniqueIDs[static_cast<std::size_t>(ID)] = true;
}

}  // namespace kit
