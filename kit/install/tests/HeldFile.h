// A file opened the way a running program holds it (its library, say):
// others may read and write it, but not delete or replace it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "rtl/Unicode.h"

namespace kittest {

class THeldFile {
public:
    explicit THeldFile(const std::string& Path)
        : handle_(CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << Path;
    }
    ~THeldFile() { Release(); }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    void Release()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

}  // namespace kittest
