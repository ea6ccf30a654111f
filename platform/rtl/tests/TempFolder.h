// A scratch folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("rtl-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // UTF-8 name of `name` inside the folder.
    std::string File(const std::string& utf8Name) const { return rtl::PathToUtf8(path_) + kSep + utf8Name; }
    const std::filesystem::path& Path() const { return path_; }

private:
#ifdef _WIN32
    static constexpr const char* kSep = "\\";
#else
    static constexpr const char* kSep = "/";
#endif
    std::filesystem::path path_;
};
