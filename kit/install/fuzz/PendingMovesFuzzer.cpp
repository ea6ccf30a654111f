// Feeds arbitrary data to the reader of Windows' list of moves at its next
// start. Writing what it read and reading that again gives the same pairs,
// and what the list holds for a file names only files of that file's folder.
#include "kit/PendingMoves.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const std::vector<kit::TPendingMove> moves = kit::ParsePendingMoves(units);
    if (kit::ParsePendingMoves(kit::PendingMovesData(moves)) != moves)
        std::abort();
    for (const kit::TPendingMove& move : moves)
        if (move.Source.find(u'\0') != std::u16string::npos || move.Target.find(u'\0') != std::u16string::npos)
            std::abort();
    if (!moves.empty()) {
        const std::u16string& target = moves.front().Target;
        const kit::TMovesOnto onto = kit::PendingMovesOnto(moves, target.starts_with(u'!') ? target.substr(1) : target);
        for (const std::u16string& name : onto.Sources)
            if (name.empty() || name.find(u'\\') != std::u16string::npos)
                std::abort();
    }
    return 0;
}
