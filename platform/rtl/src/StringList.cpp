// TStringList.
#include "rtl/StringList.h"

#include <algorithm>

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "rtl/Streams.h"

namespace rtl {

void TStringList::CheckIndex(int index) const
{
    // Valid indexes run from 0 to Count() - 1.
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (%d)", {index});
}

void TStringList::CheckUnsorted() const
{
    // Refuses operations that put a string at a chosen index, since that could break the order of
    // a sorted list.
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
}

const std::string& TStringList::Strings(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)];
}

void TStringList::SetStrings(int index, std::string value)
{
    CheckUnsorted();
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)] = std::move(value);
}

void TStringList::SetSorted(bool sorted)
{
    // The list is sorted only when switching from unsorted to sorted. Turning sorting off keeps
    // the current order.
    if (sorted && !sorted_)
        Sort();
    sorted_ = sorted;
}

void TStringList::Sort()
{
    // A stable sort with CompareText: ordering is ASCII case-insensitive, and strings that differ
    // only in case keep their relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

std::string TStringList::Text() const
{
    std::string r;
    for (const auto& s : items_) {
        r += s;
        // Every line, including the last, ends in CRLF. SetText does not add an empty item for a
        // trailing line end, so SetText(Text()) round-trips.
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    // Each CRLF, CR or LF ends one line. "a\r\n\r\nb" gives "a", "", "b", while "a\n\rb" also
    // gives "a", "", "b", because LF followed by CR counts as two line ends.
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        lines.emplace_back(text.substr(start, i - start));
        // One line end: CRLF, CR or LF.
        if (i < text.size() && text[i] == '\r') {
            ++i;
            if (i < text.size() && text[i] == '\n')
                ++i;
        } else if (i < text.size()) {
            ++i;
        }
    }
    // The text is fully parsed before the old items are cleared. A sorted list goes through Add,
    // so ordering and the duplicates rule apply to every line.
    Clear();
    if (sorted_) {
        for (auto& l : lines)
            Add(std::move(l));
    } else {
        items_ = std::move(lines);
    }
}

// Unlike Text, no separator follows the last item.
std::string TStringList::Join(std::string_view separator) const
{
    std::string r;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i)
            r += separator;
        r += items_[i];
    }
    return r;
}

std::string TStringList::Names(int index) const
{
    const std::string& s = Strings(index);
    auto eq = s.find('=');
    // The name is the part before the first '='. A line without '=' has an empty name.
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<std::size_t>(i)];
        auto eq = s.find('=');
        // Names are matched case-insensitively. Lines without '=' are skipped, and the search
        // stays linear even in a sorted list.
        if (eq != std::string::npos && SameText(std::string_view(s).substr(0, eq), name))
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const
{
    int i = IndexOfName(name);
    if (i < 0)
        return {};
    const std::string& s = items_[static_cast<std::size_t>(i)];
    // The value is everything after the first '=', so "a=b=c" gives "b=c".
    return s.substr(s.find('=') + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value)
{
    int i = IndexOfName(name);
    std::string line = std::string(name) + "=" + std::string(value);
    // An empty value removes the entry instead of storing "name=".
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(std::move(line));
    } else if (sorted_) {
        // In a sorted list the whole line takes part in the order, so the new line is removed and
        // re-added at its sorted place rather than replaced in position.
        Delete(i);
        Add(std::move(line));
    } else {
        items_[static_cast<std::size_t>(i)] = std::move(line);
    }
}

int TStringList::Add(std::string value)
{
    if (!sorted_) {
        items_.push_back(std::move(value));
        return Count() - 1;
    }
    int index;
    // In a sorted list, Find gives either the matching position or the insertion point that keeps
    // the order.
    if (Find(value, index)) {
        if (duplicates_ == TDuplicates::dupIgnore)
            return index;
        if (duplicates_ == TDuplicates::dupError)
            throw EStringListError("String list does not allow duplicates");
        // dupAccept: after the equal strings already there.
        while (index < Count() && CompareText(items_[static_cast<std::size_t>(index)], value) == 0)
            ++index;
    }
    items_.insert(items_.begin() + index, std::move(value));
    return index;
}

void TStringList::AddStrings(const TStringList& other)
{
    // Each string goes through Add, so this list's sorting and duplicates rules apply.
    for (const auto& s : other.items_)
        Add(s);
}

void TStringList::Insert(int index, std::string value)
{
    CheckUnsorted();
    // An index equal to Count() is allowed and appends the string.
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (%d)", {index});
    items_.insert(items_.begin() + index, std::move(value));
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    // Deleting is allowed on sorted lists, since removing an item keeps the order.
    items_.erase(items_.begin() + index);
}

void TStringList::Exchange(int a, int b)
{
    CheckUnsorted();
    CheckIndex(a);
    CheckIndex(b);
    std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
}

int TStringList::IndexOf(std::string_view value) const
{
    // A sorted list uses a binary search, an unsorted one a linear case-insensitive scan. Find and
    // IndexOf call each other only under opposite values of sorted_, so they never recurse.
    if (sorted_) {
        int index;
        return Find(value, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<std::size_t>(i)], value))
            return i;
    return -1;
}

bool TStringList::Find(std::string_view value, int& index) const
{
    if (!sorted_) {
        index = IndexOf(value);
        return index >= 0;
    }
    // First position whose string is not less than `value`.
    int lo = 0, hi = Count();
    // This is a lower-bound binary search. With "a", "b", "b", "c" and value "B", it ends at index
    // 1, the first of the equal run.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (CompareText(items_[static_cast<std::size_t>(mid)], value) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareText(items_[static_cast<std::size_t>(lo)], value) == 0;
}

void TStringList::LoadFromStream(TStream& stream, TCodePage codePage)
{
    // Reads from the current position to the end, unlike TMemoryStream::LoadFromStream, which
    // rewinds first. An empty remainder yields an empty list.
    std::int64_t left = stream.Size() - stream.Position();
    std::string bytes;
    if (left > 0) {
        bytes.resize(static_cast<std::size_t>(left));
        stream.ReadBuffer(bytes.data(), bytes.size());
    }
    SetText(CodePageToUtf8(codePage, bytes));
}

void TStringList::SaveToStream(TStream& stream, TCodePage codePage) const
{
    const std::string bytes = Utf8ToCodePage(codePage, Text());
    stream.WriteBuffer(bytes.data(), bytes.size());
}

void TStringList::LoadFromFile(std::string_view fileName, TCodePage codePage)
{
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f, codePage);
}

void TStringList::SaveToFile(std::string_view fileName, TCodePage codePage) const
{
    // Converted first: a text the code page cannot hold leaves the file as it was.
    const std::string bytes = Utf8ToCodePage(codePage, Text());
    // fmCreate opens the file with "w+b", which truncates it.
    TFileStream f(fileName, fmCreate);
    f.WriteBuffer(bytes.data(), bytes.size());
    f.Flush();
}

}  // namespace rtl
