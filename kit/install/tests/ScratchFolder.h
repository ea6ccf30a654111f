// A folder of one test's own under the system's temporary folder, removed
// with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "rtl/Unicode.h"
#include "rtl/Utf8Path.h"

namespace kittest {

class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& prefix = "kit-test-")
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    // The folder's UTF-8 path, without a trailing separator.
    std::string Path() const { return rtl::PathToUtf8(path_); }
    // The UTF-8 path of `name` inside the folder.
    std::string File(const std::string& name) const { return rtl::PathToUtf8(path_ / rtl::Utf8Path(name)); }
    // Writes `content` to `name` inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = File(name);
        std::filesystem::create_directories(rtl::Utf8Path(path).parent_path());
        std::ofstream(rtl::Utf8Path(path), std::ios::binary) << content;
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace kittest
