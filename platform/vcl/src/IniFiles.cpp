// TIniFile and the profile functions over GetPrivateProfileStringW and friends.
#include <vcl/IniFiles.h>

#include <rtl/Unicode.h>

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace vcl {

namespace {

std::wstring Wide(std::string_view text) { return rtl::Utf8ToWide(text); }

// GetPrivateProfileStringW into a buffer that grows until the text fits.
// `file` null reads WIN.INI; null section or key lists names (zero-separated).
std::wstring ProfileText(const wchar_t* section, const wchar_t* key, const wchar_t* def, const wchar_t* file)
{
    // The buffer starts at 1024 characters and grows fourfold until the text fits.
    std::wstring buffer(1024, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD n = file ? GetPrivateProfileStringW(section, key, def, buffer.data(), size, file)
                       : GetProfileStringW(section, key, def, buffer.data(), size);
        // The text was cut when it fills the buffer (less 1, or less 2 for lists).
        bool list = !section || !key;
        // Example with size 1024: a single value returning n = 1023 fills the buffer and may have
        // been cut, so the loop retries with 4096. For name lists, n = 1022 is the cut-off.
        if (n + (list ? 2 : 1) < size) {
            // Resizing to n drops the terminating nulls. For lists, the nulls between names remain
            // for SplitList.
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 4);
    }
}

// Splits on nulls and skips empty pieces, so trailing or doubled separators add no names.
std::vector<std::string> SplitList(const std::wstring& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L'\0', start);
        if (end == std::wstring::npos)
            end = list.size();
        if (end > start)
            names.push_back(rtl::WideToUtf8(std::wstring_view(list).substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

// Accepts optional surrounding spaces and tabs, an optional sign, and decimal or hexadecimal
// written with "$" or "0x". For example, " -$1F " gives -31. The whole remainder must be consumed.
bool ParseInteger(const std::string& text, int& value)
{
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    t = t.substr(i);
    if (t.empty())
        return false;
    bool negative = false;
    size_t p = 0;
    if (t[p] == '-' || t[p] == '+') {
        negative = t[p] == '-';
        ++p;
    }
    int base = 10;
    if (p < t.size() && t[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < t.size() && t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p >= t.size())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str() + p, &end, base);
    // Requiring a digit at p rejects input such as "--5" or "- 5", which strtoll would otherwise
    // accept by skipping its own space or sign.
    if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(t[p])))
        return false;
    if (negative)
        v = -v;
    // Hexadecimal may reach UINT32_MAX, so "$FFFFFFFF" passes this check and then wraps to -1 when
    // converted to int.
    if (v < INT32_MIN || v > (base == 16 ? static_cast<long long>(UINT32_MAX) : INT32_MAX))
        return false;
    value = static_cast<int>(static_cast<std::int64_t>(v));
    return true;
}

// An empty file name writes to WIN.INI. Any failure throws EIniFileException naming the file.
void WriteEntry(const std::string& fileName, const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    BOOL ok = fileName.empty() ? WriteProfileStringW(section, key, value)
                               : WritePrivateProfileStringW(section, key, value, Wide(fileName).c_str());
    if (!ok)
        throw EIniFileException("Unable to write to %s", {fileName.empty() ? std::string("WIN.INI") : fileName});
}

}  // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const
{
    return ReadIniEntry(fileName_, section, ident, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    WriteIniEntry(fileName_, section, ident, value);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    int value = 0;
    // The empty default makes a missing key fail to parse, so defaultValue is returned.
    return ParseInteger(ReadString(section, ident, ""), value) ? value : defaultValue;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const
{
    // Any nonzero integer reads as true. Text that does not parse gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

// A section that exists but has no keys counts as absent.
bool TIniFile::SectionExists(std::string_view section) const { return !ReadSection(section).empty(); }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    for (const auto& key : ReadSection(section))
        if (CompareStringOrdinal(Wide(key).c_str(), -1, Wide(ident).c_str(), -1, TRUE) == CSTR_EQUAL)
            return true;
    return false;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    std::wstring s = Wide(section);
    return SplitList(ProfileText(s.c_str(), nullptr, L"", Wide(fileName_).c_str()));
}

std::vector<std::string> TIniFile::ReadSections() const
{
    return SplitList(ProfileText(nullptr, nullptr, L"", Wide(fileName_).c_str()));
}

void TIniFile::EraseSection(std::string_view section)
{
    // A null key removes the whole section.
    WriteEntry(fileName_, Wide(section).c_str(), nullptr, nullptr);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    // A null value removes just this key.
    WriteEntry(fileName_, Wide(section).c_str(), Wide(ident).c_str(), nullptr);
}

// With every argument null except the file, the profile API flushes its cached copy of the file to
// disk.
void TIniFile::UpdateFile() { WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(fileName_).c_str()); }

std::string ReadIniEntry(std::string_view fileName, std::string_view section, std::string_view ident,
                         std::string_view defaultValue)
{
    std::wstring file = Wide(fileName);
    // An empty file name passes null, which reads WIN.INI.
    return rtl::WideToUtf8(ProfileText(Wide(section).c_str(), Wide(ident).c_str(), Wide(defaultValue).c_str(),
                                       fileName.empty() ? nullptr : file.c_str()));
}

void WriteIniEntry(std::string_view fileName, std::string_view section, std::string_view ident, std::string_view value)
{
    WriteEntry(std::string(fileName), Wide(section).c_str(), Wide(ident).c_str(), Wide(value).c_str());
}

std::string ReadWinIniString(std::string_view section, std::string_view ident, std::string_view defaultValue)
{
    return ReadIniEntry("", section, ident, defaultValue);
}

void WriteWinIniString(std::string_view section, std::string_view ident, std::string_view value)
{
    WriteIniEntry("", section, ident, value);
}

}  // namespace vcl
