#include "kit/routines_Strings.h"

namespace kit {

std::string AppendBackslash(std::string_view S)
{
    std::string result(S);
    if (!result.empty() && result.back() != '\\')
        result += '\\';
    return result;
}

std::string StripBackslash(std::string_view S)
{
    if (!S.empty() && S.back() == '\\')
        S.remove_suffix(1);
    return std::string(S);
}

int ListFieldCount(std::string_view S, char Sep)
{
    int count = 0;
    for (char c : S)
        if (c == Sep)
            ++count;
    // The kit's lists always close with ";", whatever separator is counted.
    if (!S.empty() && S.back() != ';')
        ++count;
    return count;
}

std::string ListField(std::string_view S, int N, char Sep)
{
    for (int i = 1; i < N; ++i) {
        const auto pos = S.find(Sep);
        if (pos == std::string_view::npos)
            return {};
        S.remove_prefix(pos + 1);
    }
    return std::string(S.substr(0, S.find(Sep)));
}

void SplitList(std::string_view S, char Sep, std::vector<std::string>& List)
{
    List.clear();
    const int count = ListFieldCount(S, Sep);
    for (int i = 1; i <= count; ++i)
        List.push_back(ListField(S, i, Sep));
}

std::string TextAfterColon(std::string_view S)
{
    const auto pos = S.find(':');
    if (pos == std::string_view::npos)
        return std::string(S);
    return std::string(S.substr(pos + 1));
}

std::string SafeFileName(std::string_view S)
{
    std::string result;
    result.reserve(S.size());
    for (char c : S) {
        if (c == '/')
            c = '-';
        switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case ';':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            continue;
        default:
            result += c;
        }
    }
    return result;
}

std::string ExtractDrive(std::string_view Path)
{
    if (Path.size() >= 2 && Path[1] == ':')
        return std::string(Path.substr(0, 2));
    if (Path.size() >= 2 && Path[0] == '\\' && Path[1] == '\\') {
        // \\server\share: up to the backslash after the share name.
        const auto server = Path.find('\\', 2);
        if (server == std::string_view::npos)
            return std::string(Path);
        const auto share = Path.find('\\', server + 1);
        return std::string(Path.substr(0, share));
    }
    return {};
}

}  // namespace kit
