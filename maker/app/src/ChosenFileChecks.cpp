// Pictures and sounds checked when they are chosen.
#include "ChosenFileChecks.h"

#include <maker/ChosenFiles.h>
#include <media/MediaRecord.h>
#include <media/SoundCheck.h>

#include <vcl/Picture.h>

#include <JpegMarkers.h>

#include <rtl/FileUtils.h>
#include <rtl/Streams.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace maker {

namespace {

// The problems every chosen file shares; the open file's size when none.
// The size is judged before anything is read: a file larger than a media
// file can hold is refused without being read into memory (and in the
// 32-bit build, a size past 4 GB is never cut to its low bits).
std::optional<std::string> FileProblem(const std::string& path, std::int64_t& size)
{
    if (auto problem = StoredNameProblem(path))
        return problem;
    if (!rtl::FileExists(path))
        return "it does not exist";
    try {
        rtl::TFileStream file(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        size = file.Size();
    } catch (const std::exception&) {
        return "it cannot be opened for reading";
    }
    if (size == 0)
        return "the file is empty";
    if (size > media::kMediaMaxBodySize)
        return "it is too large for a screen saver, which holds at most " + std::to_string(media::kMediaMaxBodySize) +
               " bytes of pictures and sound";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PictureFileProblem(const std::string& path)
{
    std::int64_t size = 0;
    if (auto problem = FileProblem(path, size))
        return problem;
    if (auto problem = PictureTypeProblem(path))
        return problem;
    // The kind comes from the content, as the screensaver tells it.
    try {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        rtl::TFileStream(path, rtl::fmOpenRead | rtl::fmShareDenyWrite).ReadBuffer(bytes.data(), bytes.size());
        // The installed screensaver decodes JPEG with Windows' own decoder,
        // which has no arithmetic coding (libjpeg here has).
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && vcl::jpeg::ReadMarkers(bytes).arithmetic)
            return "it is a JPEG picture with arithmetic coding, which Windows cannot show";
        rtl::TMemoryStream content(std::move(bytes));
        vcl::TPicture picture;
        picture.LoadFromStream(content);
        if (picture.Empty())
            return "it holds an empty picture";
    } catch (const std::exception& error) {
        return std::string("it cannot be read as a picture (") + error.what() + ")";
    }
    return std::nullopt;
}

std::optional<std::string> SoundFileProblem(const std::string& path)
{
    std::int64_t size = 0;
    if (auto problem = FileProblem(path, size))
        return problem;
    std::vector<std::uint8_t> bytes;
    try {
        rtl::TFileStream file(path, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        bytes.resize(static_cast<std::size_t>(size));
        file.ReadBuffer(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return "it cannot be read";
    }
    return media::SoundProblem(bytes, path);
}

std::vector<std::string> PackedFileRefusals(const std::vector<std::string>& pictures, const std::string& sound)
{
    std::vector<std::string> messages;
    std::vector<std::string> checked;
    std::vector<TRefusedFile> refused;
    for (const std::string& picture : pictures) {
        if (!rtl::FileExists(picture) || std::ranges::find(checked, picture) != checked.end())
            continue;
        checked.push_back(picture);
        if (auto problem = PictureFileProblem(picture))
            refused.push_back({picture, std::move(*problem)});
    }
    if (!refused.empty())
        messages.push_back(RefusedPicturesMessage(refused));
    if (!sound.empty() && rtl::FileExists(sound))
        if (auto problem = SoundFileProblem(sound))
            messages.push_back(RefusedSoundMessage({sound, std::move(*problem)}));
    return messages;
}

}  // namespace maker
