// The list of file moves Windows makes when it next starts, as the Session
// Manager keeps it (the REG_MULTI_SZ value "PendingFileRenameOperations"):
// pairs of NT paths, the file to move and where it goes. An empty target
// deletes the file; a target behind a "!" replaces the file standing there.
//
//   TPendingMove        one pair
//   ParsePendingMoves   the pairs of the value's data
//   PendingMovesData    the value's data for a list of pairs
//   PendingMovePath     the form a full Win32 path takes in the list
//   PendingMovesOnto    what the list holds for one file: the moves of its
//                       copies beside it over it, and anything else
//   PendingSource       whether the list takes a file from a path
//
// The list is only ever read here. A setup never writes it back: Windows
// and other programs (Windows Update among them) add to it at any time, and
// a value read and written again would lose what they added in between. A
// move of the list is withdrawn by taking its source file away: the Session
// Manager passes over a move whose source is gone. The texts are UTF-16 code
// units as the registry holds them. Portable.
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

// What Moves holds for the file at Path (in the list's form): Sources, the
// names of the copies of the file beside it (its name with a further
// extension: "Ocean.scr.old", "Ocean.scr.1") that a move puts over it (a
// move withdrawn by taking its source away), each once and in the list's
// order; Other, whether anything else waits for the file: its deletion, its
// move to another place, or a move onto it of any other file. Paths compare
// without regard to the case of ASCII letters.
struct TMovesOnto {
    std::vector<std::u16string> Sources;
    bool Other = false;
};
TMovesOnto PendingMovesOnto(const std::vector<TPendingMove>& Moves, std::u16string_view Path);

// Whether a move or deletion of Moves takes its file from Path.
bool PendingSource(const std::vector<TPendingMove>& Moves, std::u16string_view Path);

}  // namespace kit
