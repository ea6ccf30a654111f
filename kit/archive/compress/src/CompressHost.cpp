// The portable host: files through the run-time's file routines and streams,
// dates in the local time zone, no version resources, no message loop.
#include "kit/archive/CompressHost.h"

#include "kit/OverwriteDecision.h"

#include "rtl/Exception.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"

#include <ctime>

namespace kit {

namespace {

// Read and ReadWrite open an existing file and let others open it too; Create and CreateNew both
// create or empty it, since OpenFile refuses an existing path for CreateNew before it gets here.
std::uint32_t AccessMode(TFileAccess access)
{
    switch (access) {
    case TFileAccess::Read:
        return rtl::fmOpenRead | rtl::fmShareDenyNone;
    case TFileAccess::ReadWrite:
        return rtl::fmOpenReadWrite | rtl::fmShareDenyNone;
    case TFileAccess::Create:
    case TFileAccess::CreateNew:
        break;
    }
    return rtl::fmCreate;
}

// The decision's questions answered by a host.
class THostFacts : public TOverwriteFacts {
public:
    // Lets the overwrite decision ask its questions through the host's virtual methods, so a
    // derived host's overrides answer them too.
    explicit THostFacts(TCompressHost& host) : host_(host) {}
    bool FileExists(const std::string& path) override { return host_.FileExists(path); }
    std::string FileVersion(const std::string& path) override { return host_.FileVersion(path); }
    std::optional<double> FileDate(const std::string& path) override { return host_.FileDate(path); }

private:
    TCompressHost& host_;
};

// Fills `out` with the local broken-down time of `t` through the reentrant call of each platform;
// false when it fails.
bool LocalTime(std::time_t t, std::tm& out)
{
#ifdef _WIN32
    return localtime_s(&out, &t) == 0;
#else
    return localtime_r(&t, &out) != nullptr;
#endif
}

}  // namespace

std::unique_ptr<rtl::TStream> TCompressHost::OpenFile(const std::string& path, TFileAccess access)
{
    // Nothing that is there already is opened, let alone emptied.
    if (access == TFileAccess::CreateNew && (rtl::FileExists(path) || rtl::DirectoryExists(path)))
        throw rtl::EFCreateError("Cannot create file \"%s\"", {path});
    return std::make_unique<rtl::TFileStream>(path, AccessMode(access));
}

bool TCompressHost::FileExists(const std::string& path) { return rtl::FileExists(path); }

std::optional<rtl::TDateTime> TCompressHost::FileDate(const std::string& path)
{
    // The file is opened only to prove it can be read: a stamp alone does not count.
    rtl::FileHandle file(rtl::OpenFileUtf8(path, "rb"));
    if (!file)
        return std::nullopt;
    const std::optional<std::time_t> written = rtl::FileModifiedTime(path);
    std::tm local{};
    if (!written || !LocalTime(*written, local))
        return std::nullopt;
    // The stamp the kit stores: whole two-second steps.
    rtl::TDateTime date = 0;
    rtl::TDateTime time = 0;
    // tm counts years from 1900 and months from 0; clearing the low bit of the seconds rounds down
    // to the two-second step, e.g. 14:03:17 becomes 14:03:16.
    if (!rtl::TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date) ||
        !rtl::TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec & ~1, 0, time))
        return std::nullopt;
    return rtl::ComposeDateTime(date, time);
}

bool TCompressHost::SetFileDate(const std::string& path, rtl::TDateTime date)
{
    try {
        const rtl::DateTimeParts parts = rtl::DecodeDateTime(date);
        std::tm local{};
        local.tm_year = parts.year - 1900;
        local.tm_mon = parts.month - 1;
        local.tm_mday = parts.day;
        local.tm_hour = parts.hour;
        local.tm_min = parts.minute;
        local.tm_sec = parts.second;
        // -1 lets mktime decide whether daylight saving applies on that date, so the stamp keeps
        // the given local clock time.
        local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        // mktime returns -1 for a time it cannot represent; that and a failed stamp both give
        // false.
        return t != static_cast<std::time_t>(-1) && rtl::SetFileModifiedTime(path, t);
    } catch (const rtl::Exception&) {
        // A date that cannot be decoded ends as false instead of an exception.
        return false;
    }
}

// The portable host reads no version resources, so every file reads as having none.
std::string TCompressHost::FileVersion(const std::string&) { return {}; }

bool TCompressHost::PutInPlace(const std::string& from, const std::string& to)
{
    return rtl::MoveFileReplacing(from, to);
}

TOverwriteDecision TCompressHost::CompareForOverwrite(std::string_view version, const std::string& destFile,
                                                      TOverwriteType mode, rtl::TDateTime date)
{
    // The decision reads existence, version and date through this host's own methods.
    THostFacts facts(*this);
    return DecideOverwrite(version, destFile, mode, date, facts);
}

TOverwriteDecision TCompressHost::IsFileNewerByName(const std::string& fileA, const std::string& fileB,
                                                    TOverwriteType mode)
{
    THostFacts facts(*this);
    return DecideOverwriteByName(fileA, fileB, mode, facts);
}

// There is no message loop to run here.
void TCompressHost::ProcessMessages() {}

}  // namespace kit
