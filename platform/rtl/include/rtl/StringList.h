// TStringList: a list of strings, optionally sorted, with line-based load
// and save. Strings are UTF-8; files and streams are read and written in the
// code page the caller names, converted on the way in and out.
//   TDuplicates   - dupIgnore, dupAccept, dupError (apply to sorted lists)
//   TStringList
#pragma once

#include <cstddef>
#include <string>

#include "rtl/CodePage.h"
#include <string_view>
#include <vector>

namespace rtl {

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;

    // --- attributes -------------------------------------------------------
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Index out of range throws EStringListError "List index out of bounds (i)".
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    // Not allowed on a sorted list (EStringListError).
    void SetStrings(int index, std::string value);

    bool Sorted() const noexcept { return sorted_; }
    // Turning sorting on sorts the list.
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const noexcept { return duplicates_; }
    void SetDuplicates(TDuplicates d) noexcept { duplicates_ = d; }

    // Every line followed by CRLF (as the classic Text).
    std::string Text() const;
    // Replaces the list with the lines of `text` (split at CRLF, LF or CR; a
    // final line break does not add an empty line).
    void SetText(std::string_view text);
    // Lines joined with `separator` and nothing after the last.
    std::string Join(std::string_view separator) const;

    // Name=Value pairs: the name part of line `index` ("" without '=').
    std::string Names(int index) const;
    // The value of the first line whose name matches (case-insensitive), or "".
    std::string Values(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    int IndexOfName(std::string_view name) const;

    // --- operations -------------------------------------------------------
    // Appends (sorted list: inserts in order, honouring Duplicates). Returns
    // the index of the string (for dupIgnore, of the string already there).
    int Add(std::string value);
    void AddStrings(const TStringList& other);
    // Not allowed on a sorted list (EStringListError).
    void Insert(int index, std::string value);
    void Delete(int index);
    void Clear() noexcept { items_.clear(); }
    void Exchange(int a, int b);
    // Sorts case-insensitively (ASCII), stable for equal strings.
    void Sort();

    // Case-insensitive (ASCII) search; -1 when absent.
    int IndexOf(std::string_view value) const;
    // Binary search on a sorted list: true when found, `index` set to the
    // match (or to the insertion point when absent). On an unsorted list it
    // falls back to IndexOf.
    bool Find(std::string_view value, int& index) const;

    // Files and streams in `codePage` (see CodePageToUtf8/Utf8ToCodePage):
    // loading decodes every line to UTF-8; saving refuses, before a byte is
    // written, text the code page cannot hold (EConvertError).
    void LoadFromStream(TStream& stream, TCodePage codePage);  // from the current position to the end
    void SaveToStream(TStream& stream, TCodePage codePage) const;
    void LoadFromFile(std::string_view fileName, TCodePage codePage);
    void SaveToFile(std::string_view fileName, TCodePage codePage) const;

    std::vector<std::string>::const_iterator begin() const noexcept { return items_.begin(); }
    std::vector<std::string>::const_iterator end() const noexcept { return items_.end(); }

private:
    void CheckIndex(int index) const;
    void CheckUnsorted() const;

    std::vector<std::string> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
};

}  // namespace rtl
