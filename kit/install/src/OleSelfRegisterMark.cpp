// Whether a file's version block marks it as a COM server that registers
// itself: the block of the file's first translation holds "OLESelfRegister".
#include "kit/FileRegistration.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"

namespace kit {

bool IsOLESelfRegister(const std::string& Path)
{
    std::wstring file;
    try {
        file = rtl::Utf8ToWide(Path);
    } catch (const rtl::EConvertError&) {
        return false;
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return false;

    void* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations, &length) || !translations ||
        length < 2 * sizeof(WORD))
        return false;
    WORD first[2];  // language, code page
    std::memcpy(first, translations, sizeof first);

    const std::string table = rtl::IntToHex(first[0], 4) + rtl::IntToHex(first[1], 4);
    const std::wstring query = L"\\StringFileInfo\\" + rtl::Utf8ToWide(table) + L"\\OLESelfRegister";
    void* value = nullptr;
    UINT valueLength = 0;
    // Only that the entry is there counts; it is usually empty.
    return VerQueryValueW(block.data(), query.c_str(), &value, &valueLength) != FALSE;
}

}  // namespace kit
