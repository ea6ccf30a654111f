// routines_Strings: list fields, backslashes and file names.
//
//   AppendBackslash, StripBackslash   one trailing "\" added or removed
//   ListFieldCount, ListField, SplitList   ";"-separated lists
//   TextAfterColon, SafeFileName
//
// Portable: no Windows calls. Texts are UTF-8; every routine works on bytes,
// and the characters it looks at are all ASCII, so multi-byte characters pass
// through untouched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// S with "\" appended, unless S is empty or already ends with one.
std::string AppendBackslash(std::string_view S);

// S without its last character when that is "\"; only one is removed.
std::string StripBackslash(std::string_view S);

// The number of fields of a list: the separators counted, plus one when S is
// not empty and does not end in ";" (a trailing ";" closes the last field).
int ListFieldCount(std::string_view S, char Sep = ';');

// Field N of the list, counted from 1; N of 1 or less gives the first field,
// a field behind the last one is empty.
std::string ListField(std::string_view S, int N, char Sep = ';');

// The fields 1 to ListFieldCount(S, Sep) in order (List is cleared first).
void SplitList(std::string_view S, char Sep, std::vector<std::string>& List);

// The text behind the first ":". A text without ":" is returned whole, so a
// path moved onto another drive with it stays under its new folder.
std::string TextAfterColon(std::string_view S);

// S made usable as a file name: "/" becomes "-", and the characters
// " * : ; < > ? \ | are dropped. Everything else stays.
std::string SafeFileName(std::string_view S);

// The drive part of a path: "C:" of "C:\x", "\\server\share" of a UNC path,
// empty when it has none.
std::string ExtractDrive(std::string_view Path);

}  // namespace kit
