// Helpers for the compressor's tests: a scratch folder, file contents, and a
// host that forwards to the real one but can stand in small disks, count the
// message processing and record how files were opened.
#pragma once

#include "kit/archive/CompressHost.h"
#include "kit/archive/TrvlCompress.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed afterwards.
class TScratch {
public:
    TScratch();
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    // The folder itself, and a path inside it ("a/b" style names allowed).
    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const;
    // `name` inside `folder`, with the system's delimiter between them.
    static std::string Child(const std::string& folder, const std::string& name);
    // Names of the files directly in `folder`.
    static std::vector<std::string> FilesIn(const std::string& folder);

private:
    std::string dir_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
// Text-like bytes that compress well, and random bytes that do not.
Bytes TextBytes(std::size_t size, unsigned seed);
Bytes RandomBytes(std::size_t size, unsigned seed);

class TTestHost : public TCompressHost {
public:
    // Files created in a folder with a capacity together hold at most that
    // many bytes (a write beyond it is short), like a small disk.
    std::map<std::string, std::int64_t> DiskCapacity;
    // Runs on every message processing (a test may set Abort here).
    std::function<void()> OnProcessMessages;
    int ProcessMessagesCalls = 0;
    // Every file opened, with the access asked for.
    std::vector<std::pair<std::string, TFileAccess>> Opened;

    std::unique_ptr<rtl::TStream> OpenFile(const std::string& path, TFileAccess access) override;
    bool FileExists(const std::string& path) override { return DefaultCompressHost().FileExists(path); }
    std::optional<rtl::TDateTime> FileDate(const std::string& path) override
    {
        return DefaultCompressHost().FileDate(path);
    }
    bool SetFileDate(const std::string& path, rtl::TDateTime date) override
    {
        return DefaultCompressHost().SetFileDate(path, date);
    }
    std::string FileVersion(const std::string& path) override { return DefaultCompressHost().FileVersion(path); }
    bool PutInPlace(const std::string& from, const std::string& to) override
    {
        return DefaultCompressHost().PutInPlace(from, to);
    }
    TOverwriteDecision CompareForOverwrite(std::string_view version, const std::string& destFile, TOverwriteType mode,
                                           rtl::TDateTime date) override
    {
        return DefaultCompressHost().CompareForOverwrite(version, destFile, mode, date);
    }
    TOverwriteDecision IsFileNewerByName(const std::string& a, const std::string& b, TOverwriteType mode) override
    {
        return DefaultCompressHost().IsFileNewerByName(a, b, mode);
    }
    void ProcessMessages() override
    {
        ++ProcessMessagesCalls;
        if (OnProcessMessages)
            OnProcessMessages();
    }

    // Bytes written so far into files of a capped folder.
    std::map<std::string, std::int64_t> DiskUsed;
};

// Adds `files` to `archive` with a fresh compressor on `host`.
void AddToArchive(TCompressHost& host, const std::string& archive, const std::vector<std::string>& files,
                  TlzhCommand command = lzcOverwrite, TCompressionLevel level = colMax, int uniqueId = 0);

}  // namespace kit::test
