/*
 * Thin wrappers over Windows file calls that take UTF-8 paths and convert them to wide strings.
 * FileFlush and FileMove are reassignable function pointers that start out on the system versions.
 */
#include "kit/FileCalls.h"

#include <windows.h>

#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"

namespace kit {

TFileFlush FileFlush = &SystemFileFlush;
TFileMove FileMove = &SystemFileMove;

bool SystemFileFlush(const std::string& Path)
{
    const vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    // False when the file cannot be opened for writing or the flush fails.
    return file && FlushFileBuffers(file.Get()) != 0;
}

bool SystemFileMove(const std::string& From, const std::string& To, unsigned long Flags)
{
    return MoveFileExW(rtl::Utf8ToWide(From).c_str(), rtl::Utf8ToWide(To).c_str(), Flags) != 0;
}

bool DeleteEvenReadOnly(const std::string& Path)
{
    const std::wstring wide = rtl::Utf8ToWide(Path);
    // Clears the read-only attribute first, since DeleteFileW does not delete read-only files; a
    // failure here shows only as a failed delete.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(wide.c_str()) != 0;
}

}  // namespace kit
