/*
 * Finds the media file beside the running program and reads it for the show. LoadShow reads the
 * index, then only the first bytes of each picture body and of the sound, from which PlanShow
 * builds the plan; any exception becomes the damaged-file text. ReadBody opens the file anew for
 * each body, so the file is held only while one body is read.
 */
#include "ShowSource.h"

#include <rtl/FileUtils.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>

#include <windows.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace player {
namespace {

constexpr std::size_t kHeadSize = 16;  // enough for every signature the kinds are told by

std::vector<std::uint8_t> HeadOf(rtl::TStream& file, const media::MediaBody& body)
{
    media::MediaBody head = body;
    // Only the first bytes are read: a 10-byte body gives all 10, a 5000-byte body gives 16.
    head.size = std::min<std::int64_t>(body.size, kHeadSize);
    return media::ReadMediaBody(file, head);
}

}  // namespace

std::string MediaPathOf()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, then 520, and so on) and the call is tried again.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const DWORD longSize = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (longSize > 0) {
        std::wstring longPath(longSize, L'\0');
        // The first call gives the size including the terminator and this one the length without
        // it, so only n < longSize is a whole long path; otherwise the short path stays.
        const DWORD n = GetLongPathNameW(path.c_str(), longPath.data(), longSize);
        if (n > 0 && n < longSize) {
            longPath.resize(n);
            path = std::move(longPath);
        }
    }
    return rtl::ChangeFileExt(rtl::WideToUtf8(path), ".smf");
}

LoadedShow LoadShow(const std::string& mediaPath)
{
    LoadedShow show;
    if (mediaPath.empty() || !rtl::FileExists(mediaPath)) {
        show.problem = kMissingText;
        return show;
    }
    try {
        rtl::TFileStream file(mediaPath, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        media::MediaIndex index = media::ReadMediaIndex(file);
        std::vector<std::vector<std::uint8_t>> heads;
        for (const media::MediaBody& body : index.pictures)
            heads.push_back(HeadOf(file, body));
        std::vector<std::uint8_t> soundHead;
        if (index.sound)
            soundHead = HeadOf(file, *index.sound);
        show.plan = PlanShow(index, heads, soundHead);
        show.index = std::move(index);
        // An index whose pictures all fail planning still counts as damaged.
        if (show.plan.pictures.empty())
            show.problem = kDamagedText;
    } catch (const std::exception&) {
        // Clears whatever the try block filled in before it failed.
        show.index.reset();
        show.plan = ShowPlan{};
        show.problem = kDamagedText;
    }
    return show;
}

std::optional<std::vector<std::uint8_t>> ReadBody(const std::string& mediaPath, const media::MediaBody& body)
{
    std::optional<rtl::TFileStream> opened;
    try {
        opened.emplace(mediaPath, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const rtl::EFOpenError&) {
        // A media file that is gone (removed while the show runs) holds no
        // pictures any more; one that is there but cannot be opened now (a
        // program holds it) may be read another time.
        if (!rtl::FileExists(mediaPath))
            return std::nullopt;
        throw;
    }
    rtl::TFileStream& file = *opened;
    // Compared by subtraction so that offset plus size cannot overflow: in a 100-byte file, offset
    // 90 and size 20 fail because 20 > 10.
    if (body.offset < 0 || body.size < 0 || body.offset > file.Size() || body.size > file.Size() - body.offset)
        return std::nullopt;
    return media::ReadMediaBody(file, body);
}

}  // namespace player
