#include "kit/PendingMoves.h"

#include <algorithm>

namespace kit {

namespace {

char16_t FoldedAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SamePath(std::u16string_view A, std::u16string_view B)
{
    return std::ranges::equal(A, B, [](char16_t a, char16_t b) { return FoldedAscii(a) == FoldedAscii(b); });
}

}  // namespace

std::vector<TPendingMove> ParsePendingMoves(std::u16string_view Data)
{
    std::vector<std::u16string> texts;
    for (std::size_t at = 0; at < Data.size();) {
        const std::size_t end = std::min(Data.find(u'\0', at), Data.size());
        texts.emplace_back(Data.substr(at, end - at));
        at = end + 1;
    }
    // The zeros at the end close the list; a last deletion has lost its
    // empty target among them.
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    if (texts.size() % 2 != 0)
        texts.emplace_back();
    std::vector<TPendingMove> moves;
    for (std::size_t i = 0; i < texts.size(); i += 2)
        moves.push_back({std::move(texts[i]), std::move(texts[i + 1])});
    return moves;
}

std::u16string PendingMovesData(const std::vector<TPendingMove>& Moves)
{
    std::u16string data;
    for (const TPendingMove& move : Moves) {
        data += move.Source;
        data += u'\0';
        data += move.Target;
        data += u'\0';
    }
    data += u'\0';
    return data;
}

std::u16string PendingMovePath(std::u16string_view FullPath)
{
    if (FullPath.starts_with(u"\\\\?\\"))
        return u"\\??\\" + std::u16string(FullPath.substr(4));
    if (FullPath.starts_with(u"\\\\"))
        return u"\\??\\UNC\\" + std::u16string(FullPath.substr(2));
    return u"\\??\\" + std::u16string(FullPath);
}

bool RemovePendingMove(std::vector<TPendingMove>& Moves, std::u16string_view Source, std::u16string_view Target)
{
    for (auto move = Moves.rbegin(); move != Moves.rend(); ++move) {
        std::u16string_view target = move->Target;
        if (!Target.empty() && target.starts_with(u'!'))
            target.remove_prefix(1);
        if (SamePath(move->Source, Source) && SamePath(target, Target)) {
            Moves.erase(std::next(move).base());
            return true;
        }
    }
    return false;
}

}  // namespace kit
