#include "project/ProjectRecord.h"

#include <algorithm>
#include <limits>

#include "rtl/Endian.h"
#include "rtl/Exception.h"
#include "rtl/ShortString.h"
#include "rtl/StrUtils.h"

namespace project {
namespace {

// Field offsets of the header.
constexpr std::size_t kPictureCountAt = 252;
constexpr std::size_t kSoundPresentAt = 260;
constexpr std::size_t kTitleAt = 264;
constexpr std::size_t kSoundPathAt = 345;
constexpr std::size_t kTransitionsAt = 432;
constexpr std::size_t kImageSizeAt = 496;
constexpr std::size_t kIntervalAt = 500;
constexpr std::size_t kSequenceAt = 504;
constexpr std::size_t kBackgroundAt = 508;
constexpr std::size_t kAuthorUrlAt = 512;
constexpr std::size_t kCompanyAt = 763;
constexpr std::size_t kCopyrightAt = 1014;
constexpr std::size_t kResultPathAt = 1265;
constexpr std::size_t kDistributionAt = 1348;
// Offset of the path within a picture record.
constexpr std::size_t kPicturePathAt = 12;

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

std::int32_t Flag(bool b) { return b ? 1 : 0; }

bool PathFits(std::string_view path, std::size_t capacity) { return rtl::FitsShortString(path, capacity); }

}  // namespace

std::vector<std::string> PathsNotStorable(const ProjectData& p)
{
    std::vector<std::string> paths;
    for (const std::string& picture : p.pictures)
        if (!PathFits(picture, kPicturePathCapacity) && std::ranges::find(paths, picture) == paths.end())
            paths.push_back(picture);
    if (!PathFits(p.soundPath, kSoundPathCapacity))
        paths.push_back(p.soundPath);
    return paths;
}

std::vector<std::uint8_t> EncodeProject(const ProjectData& p)
{
    if (p.pictures.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw rtl::EWriteError("Too many pictures for a project file (%u)", {p.pictures.size()});
    if (const std::vector<std::string> unfit = PathsNotStorable(p); !unfit.empty())
        throw rtl::EWriteError("The path \"%s\" cannot be stored whole in a project file", {unfit.front()});
    std::vector<std::uint8_t> bytes(kProjectHeaderSize + p.pictures.size() * kProjectImageRecordSize, 0);
    const Bytes header(bytes.data(), kProjectHeaderSize);

    rtl::StoreLEI32(header, kPictureCountAt, static_cast<std::int32_t>(p.pictures.size()));
    rtl::StoreLEI32(header, kSoundPresentAt, Flag(p.soundPresent));
    rtl::WriteShortStringAt(header, kTitleAt, kTitleCapacity, p.title);
    rtl::WriteShortStringAt(header, kSoundPathAt, kSoundPathCapacity, p.soundPath);
    for (int i = 0; i < kTransitionFlagCount; ++i)
        rtl::StoreLEI32(header, kTransitionsAt + 4 * static_cast<std::size_t>(i),
                        Flag(p.transitions[static_cast<std::size_t>(i)]));
    rtl::StoreLEI32(header, kImageSizeAt, Flag(p.originalSize));
    rtl::StoreLEI32(header, kIntervalAt, p.intervalSeconds);
    rtl::StoreLEI32(header, kSequenceAt, Flag(p.inOrder));
    rtl::StoreLE32(header, kBackgroundAt, p.backgroundColor);
    rtl::WriteShortStringAt(header, kAuthorUrlAt, kAuthorTextCapacity, p.authorUrl);
    rtl::WriteShortStringAt(header, kCompanyAt, kAuthorTextCapacity, p.companyName);
    rtl::WriteShortStringAt(header, kCopyrightAt, kAuthorTextCapacity, p.copyright);
    // Opening a project replaces the result path, so one that does not fit is left out, not cut.
    if (PathFits(p.resultPath, kResultPathCapacity))
        rtl::WriteShortStringAt(header, kResultPathAt, kResultPathCapacity, p.resultPath);
    rtl::StoreLEI32(header, kDistributionAt, Flag(p.internetDistribution));

    for (std::size_t i = 0; i < p.pictures.size(); ++i) {
        const Bytes record(bytes.data() + kProjectHeaderSize + i * kProjectImageRecordSize, kProjectImageRecordSize);
        rtl::WriteShortStringAt(record, kPicturePathAt, kPicturePathCapacity, p.pictures[i]);
    }
    return bytes;
}

ProjectReadResult DecodeProjectHeader(ConstBytes header)
{
    const ConstBytes present = header.first(std::min(header.size(), kProjectHeaderSize));
    // Integer fields of a short header read as zero: decode from a cleared copy.
    std::array<std::uint8_t, kProjectHeaderSize> full{};
    std::copy(present.begin(), present.end(), full.begin());
    const ConstBytes h(full);

    ProjectReadResult r;
    r.headerBytes = present.size();
    r.declaredPictures = rtl::LoadLEI32(h, kPictureCountAt);
    ProjectData& p = r.project;
    p.pictures.clear();
    p.soundPresent = rtl::LoadLEI32(h, kSoundPresentAt) == 1;
    p.title = rtl::ReadShortStringAt(present, kTitleAt, kTitleCapacity);
    p.soundPath = rtl::ReadShortStringAt(present, kSoundPathAt, kSoundPathCapacity);
    for (int i = 0; i < kTransitionFlagCount; ++i)
        p.transitions[static_cast<std::size_t>(i)] =
            rtl::LoadLEI32(h, kTransitionsAt + 4 * static_cast<std::size_t>(i)) == 1;
    p.originalSize = rtl::LoadLEI32(h, kImageSizeAt) == 1;
    p.intervalSeconds = rtl::LoadLEI32(h, kIntervalAt);
    p.inOrder = rtl::LoadLEI32(h, kSequenceAt) == 1;
    p.backgroundColor = rtl::LoadLE32(h, kBackgroundAt);
    p.authorUrl = rtl::ReadShortStringAt(present, kAuthorUrlAt, kAuthorTextCapacity);
    p.companyName = rtl::ReadShortStringAt(present, kCompanyAt, kAuthorTextCapacity);
    p.copyright = rtl::ReadShortStringAt(present, kCopyrightAt, kAuthorTextCapacity);
    p.resultPath = rtl::ReadShortStringAt(present, kResultPathAt, kResultPathCapacity);
    p.internetDistribution = rtl::LoadLEI32(h, kDistributionAt) == 1;
    return r;
}

std::string DecodeImageRecord(ConstBytes record)
{
    return rtl::Trim(rtl::ReadShortStringAt(record.first(std::min(record.size(), kProjectImageRecordSize)),
                                            kPicturePathAt, kPicturePathCapacity));
}

ProjectReadResult DecodeProject(ConstBytes bytes)
{
    ProjectReadResult r = DecodeProjectHeader(bytes);
    if (bytes.size() <= kProjectHeaderSize)
        return r;
    const ConstBytes records = bytes.subspan(kProjectHeaderSize);
    const std::size_t whole = records.size() / kProjectImageRecordSize;
    const std::size_t count =
        std::min<std::size_t>(whole, static_cast<std::size_t>(std::max<std::int32_t>(r.declaredPictures, 0)));
    r.project.pictures.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        r.project.pictures.push_back(
            DecodeImageRecord(records.subspan(i * kProjectImageRecordSize, kProjectImageRecordSize)));
    return r;
}

}  // namespace project
