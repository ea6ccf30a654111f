// The Windows host: files through Win32 handles (unbuffered, so a full disk
// shows as the exact short write Windows reports), dates through the file
// time calls, versions and decisions through the kit's version reader, and
// the application's message loop between blocks.
#include "kit/archive/CompressHost.h"

#include "kit/cmp_TVersion.h"

#include "rtl/Exception.h"
#include "rtl/Unicode.h"
#include "vcl/Application.h"
#include "vcl/KernelHandle.h"

#include <windows.h>

namespace kit {

namespace {

// Wraps a Win32 file handle. Read and Write report short counts instead of throwing, while Seek,
// Size and SetSize throw stream errors on failure.
class TWinFileStream : public rtl::TStream {
public:
    TWinFileStream(const std::string& path, TFileAccess access) : file_(Open(path, access)) {}

    std::size_t Read(void* buffer, std::size_t count) override
    {
        DWORD done = 0;
        // A failed read and a zero count both report 0 bytes, which callers take as end of data.
        if (count == 0 || !ReadFile(file_.Get(), buffer, Chunk(count), &done, nullptr))
            return 0;
        return done;
    }

    std::size_t Write(const void* buffer, std::size_t count) override
    {
        DWORD done = 0;
        if (count == 0)
            return 0;
        // The byte count Windows puts in done is returned as is, so a write that stops at a full
        // disk reports only the part that landed.
        WriteFile(file_.Get(), buffer, Chunk(count), &done, nullptr);
        return done;
    }

    std::int64_t Seek(std::int64_t offset, rtl::TSeekOrigin origin) override
    {
        const DWORD method = origin == rtl::TSeekOrigin::soBeginning ? FILE_BEGIN
                             : origin == rtl::TSeekOrigin::soCurrent ? FILE_CURRENT
                                                                     : FILE_END;
        // For example, on a 1000-byte file, soEnd with offset -10 maps to FILE_END and returns
        // 990.
        LARGE_INTEGER distance, result;
        distance.QuadPart = offset;
        // A move that would land before the file's start is reported as an error, as is any call
        // that fails.
        if (!SetFilePointerEx(file_.Get(), distance, &result, method) || result.QuadPart < 0)
            throw rtl::EStreamError("Cannot seek in the file");
        return result.QuadPart;
    }

    std::int64_t Size() override
    {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file_.Get(), &size))
            throw rtl::EStreamError("Cannot read the size of the file");
        return size.QuadPart;
    }

    void SetSize(std::int64_t newSize) override
    {
        // Restores the caller's position afterwards, clamped to the new end. At position 500, a
        // new size of 200 leaves the position at 200; a new size of 800 keeps 500.
        const std::int64_t position = Position();
        Seek(newSize, rtl::TSeekOrigin::soBeginning);
        if (!SetEndOfFile(file_.Get()))
            throw rtl::EWriteError("Cannot change the size of the file");
        Seek(position < newSize ? position : newSize, rtl::TSeekOrigin::soBeginning);
    }

private:
    // DWORD counts are 32-bit, so one call moves at most 1 GiB (0x40000000 bytes). Callers see a
    // short count and go on with the rest.
    static DWORD Chunk(std::size_t count) { return count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count); }

    static HANDLE Open(const std::string& path, TFileAccess access)
    {
        const std::wstring name = rtl::Utf8ToWide(path);
        // Other handles may read and write the same file while this one is open.
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        HANDLE handle = INVALID_HANDLE_VALUE;
        switch (access) {
        case TFileAccess::Read:
            handle =
                CreateFileW(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            break;
        case TFileAccess::ReadWrite:
            handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            break;
        case TFileAccess::Create:
            handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            break;
        case TFileAccess::CreateNew:
            // Made by this call or not at all; nobody else writes it meanwhile.
            handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            break;
        }
        if (handle == INVALID_HANDLE_VALUE) {
            // The failure type shows whether making or opening the file failed.
            if (access == TFileAccess::Create || access == TFileAccess::CreateNew)
                throw rtl::EFCreateError("Cannot create file \"%s\"", {path});
            throw rtl::EFOpenError("Cannot open file \"%s\"", {path});
        }
        return handle;
    }

    vcl::TKernelHandle file_;
};

class TWinCompressHost : public TCompressHost {
public:
    std::unique_ptr<rtl::TStream> OpenFile(const std::string& path, TFileAccess access) override
    {
        return std::make_unique<TWinFileStream>(path, access);
    }

    std::optional<rtl::TDateTime> FileDate(const std::string& path) override { return FileDateStamp(path); }

    bool SetFileDate(const std::string& path, rtl::TDateTime date) override
    {
        std::uint64_t ticks = 0;
        try {
            // A date the conversion rejects gives false instead of an exception.
            ticks = rtl::DateTimeToFileTime(date);
        } catch (const rtl::Exception&) {
            return false;
        }
        // The FILETIME halves come from the 64-bit tick count. The date is taken as local time and
        // converted to UTC before it is stored.
        FILETIME local{}, utc{};
        local.dwLowDateTime = static_cast<DWORD>(ticks);
        local.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        if (!LocalFileTimeToFileTime(&local, &utc))
            return false;
        // Opened only to write attributes; the result is false when the file cannot be opened.
        const vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
        // Only the last-write time is set; the creation and access times are left unchanged.
        return file && SetFileTime(file.Get(), nullptr, nullptr, &utc);
    }

    std::string FileVersion(const std::string& path) override
    {
        // One shared reader is pointed at each file in turn.
        TVersionResource& reader = VersionReader();
        reader.SetFileName(path);
        return reader.VersionInfo().FileVersion;
    }

    bool PutInPlace(const std::string& from, const std::string& to) override
    {
        // Copy-allowed lets the move cross volumes, and replace-existing overwrites the
        // destination.
        return MoveFileExW(rtl::Utf8ToWide(from).c_str(), rtl::Utf8ToWide(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
    }

    TOverwriteDecision CompareForOverwrite(std::string_view version, const std::string& destFile, TOverwriteType mode,
                                           rtl::TDateTime date) override
    {
        return TVersionResource::CompareForOverwrite(version, destFile, mode, date);
    }

    TOverwriteDecision IsFileNewerByName(const std::string& fileA, const std::string& fileB,
                                         TOverwriteType mode) override
    {
        return TVersionResource::IsFileNewerByName(fileA, fileB, mode);
    }

    void ProcessMessages() override { vcl::Application->ProcessMessages(); }
};

}  // namespace

TCompressHost& DefaultCompressHost()
{
    // Built on first use; each later call returns the same host.
    static TWinCompressHost host;
    return host;
}

}  // namespace kit
