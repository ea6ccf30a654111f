// The list of file moves Windows makes when it next starts, as the Session
// Manager keeps it (the REG_MULTI_SZ value "PendingFileRenameOperations"):
// pairs of NT paths, the file to move and where it goes. An empty target
// deletes the file; a target behind a "!" replaces the file standing there.
//
//   TPendingMove        one pair
//   ParsePendingMoves   the pairs of the value's data
//   PendingMovesData    the value's data for a list of pairs
//   PendingMovePath     the form a full Win32 path takes in the list
//   RemovePendingMove   takes one pair out of a list
//
// The texts are UTF-16 code units as the registry holds them, so the pairs
// of other programs are written back exactly as they were read. Portable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct TPendingMove {
    std::u16string Source;
    std::u16string Target;  // empty: Source is deleted
    bool operator==(const TPendingMove&) const = default;
};

// The pairs of Data, the value's code units with or without the list's
// closing empty text. A last source without its target is a deletion.
std::vector<TPendingMove> ParsePendingMoves(std::u16string_view Data);

// Each text followed by a zero, then the zero that closes the list.
std::u16string PendingMovesData(const std::vector<TPendingMove>& Moves);

// "\??\" before a drive path, "\??\UNC\" for a share ("\\server\share\..."),
// and "\??\" in place of the "\\?\" of a path that has it.
std::u16string PendingMovePath(std::u16string_view FullPath);

// Removes the last pair that moves Source to Target ("!" before Target or
// not), or that deletes Source when Target is empty; paths compare without
// regard to the case of ASCII letters. False when there is none.
bool RemovePendingMove(std::vector<TPendingMove>& Moves, std::u16string_view Source, std::u16string_view Target);

}  // namespace kit
