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

TMovesOnto PendingMovesOnto(const std::vector<TPendingMove>& Moves, std::u16string_view Path)
{
    const std::size_t slash = Path.rfind(u'\\');
    const std::u16string_view folder = Path.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1);
    TMovesOnto onto;
    for (const TPendingMove& move : Moves) {
        std::u16string_view target = move.Target;
        if (target.starts_with(u'!'))
            target.remove_prefix(1);
        if (SamePath(move.Source, Path)) {
            onto.Other = true;
            continue;
        }
        if (target.empty() || !SamePath(target, Path))
            continue;
        // Only a copy of the file itself: its name and a further extension
        // (".old", ".1"), beside it.
        const std::u16string_view source = move.Source;
        const std::u16string_view name = source.substr(std::min(folder.size(), source.size()));
        const std::u16string own = std::u16string(Path.substr(folder.size())) + u'.';
        if (folder.empty() || !SamePath(source.substr(0, folder.size()), folder) || name.size() <= own.size() ||
            !SamePath(name.substr(0, own.size()), own) || name.find(u'\\') != std::u16string_view::npos) {
            onto.Other = true;
            continue;
        }
        if (std::ranges::none_of(onto.Sources, [&](const std::u16string& Known) { return SamePath(Known, name); }))
            onto.Sources.emplace_back(name);
    }
    return onto;
}

bool PendingSource(const std::vector<TPendingMove>& Moves, std::u16string_view Path)
{
    return std::ranges::any_of(Moves, [&](const TPendingMove& Move) { return SamePath(Move.Source, Path); });
}

}  // namespace kit
