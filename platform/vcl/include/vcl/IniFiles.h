// Profile (INI) files over the system's profile functions.
//   TIniFile            one INI file: read and write strings and integers,
//                       sections and keys
//   EIniFileException   a write that failed ("Unable to write to <file>")
//   ReadWinIniString, WriteWinIniString   the WIN.INI entries
//   ReadIniEntry, WriteIniEntry   one entry of any file (the system profile functions)
//
// A file name without a folder names a file in the Windows folder, as the
// system's profile functions do. Texts are UTF-8; the system stores them in
// the file's own encoding (ANSI unless the file starts with a UTF-16 mark).
#pragma once

#include <rtl/Exception.h>

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class EIniFileException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const noexcept { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    // A decimal or "$"/"0x" hexadecimal number; `defaultValue` when the
    // entry is missing or not a number.
    int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    // "0" is false, any other number true; `defaultValue` when missing.
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // The keys of `section` and the sections of the file, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);
    // Writes cached changes to disk now.
    void UpdateFile();

private:
    std::string fileName_;
};

// One entry of `fileName` (empty file name: WIN.INI).
std::string ReadIniEntry(std::string_view fileName, std::string_view section, std::string_view ident,
                         std::string_view defaultValue);
// Writes one entry. Throws
// EIniFileException when the file cannot be written.
void WriteIniEntry(std::string_view fileName, std::string_view section, std::string_view ident, std::string_view value);

// WIN.INI entries (GetProfileStringW/WriteProfileStringW).
std::string ReadWinIniString(std::string_view section, std::string_view ident, std::string_view defaultValue);
void WriteWinIniString(std::string_view section, std::string_view ident, std::string_view value);

}  // namespace vcl
