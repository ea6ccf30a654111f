// ProjectRecord.h - the project file (.spr) as bytes and as a plain model.
//   ProjectData        : one project, as the wizard's controls hold it
//   ProjectReadResult  : a decoded project and how complete the bytes were
//   EncodeProject      : the file's bytes (header, then one record per picture)
//   PathsNotStorable   : the picture and sound paths a project file cannot hold whole
//   DecodeProject      : a project from the file's bytes
//   DecodeProjectHeader, DecodeImageRecord : the header and one record alone (for streams)
//
// Layout: a 1352-byte header, then one 96-byte record per picture, nothing
// else, no signature. Integers are 32-bit little-endian; a string[N] is a
// length byte and N bytes of text in the Windows ANSI code page. Every byte
// that no field sets is zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace project {

inline constexpr std::size_t kProjectHeaderSize = 1352;
inline constexpr std::size_t kProjectImageRecordSize = 96;
inline constexpr int kTransitionFlagCount = 16;

// Capacities of the string fields, in characters (bytes of the code page).
inline constexpr std::size_t kTitleCapacity = 80;
inline constexpr std::size_t kSoundPathCapacity = 80;
inline constexpr std::size_t kAuthorTextCapacity = 250;
inline constexpr std::size_t kResultPathCapacity = 80;
inline constexpr std::size_t kPicturePathCapacity = 80;

// The values a new project starts with.
inline constexpr std::string_view kDefaultTitle = "Enter your screen saver title here !";
inline constexpr std::string_view kDefaultAuthorUrl = "http://www.example.com/";
inline constexpr std::string_view kDefaultCompany = "Orwen & Associates";
inline constexpr std::string_view kDefaultCopyright = "Orwen & Associates";
inline constexpr std::string_view kDefaultResultPath = "C:\\Lumora\\Result\\Untitled.exe";

struct ProjectData {
    std::string title{kDefaultTitle};   // title edit (UTF-8)
    std::vector<std::string> pictures;  // picture list lines: full paths, in list order
    std::string soundPath;              // sound edit
    bool soundPresent = false;          // the sound file exists (written for the record, never read back)
    // Transition check boxes in the files' order: BlindHorizental, BlindVertical,
    // DissolveLarge, DissolveSmall, LinesHorizental, LinesVertical, ZoomIn,
    // ZoomOut, SlideDown, SlideUp, SlideLeft, SlideRight, WipeDown, WipeUp,
    // WipeLeft, WipeRight.
    std::array<bool, kTransitionFlagCount> transitions{true, true, true, true, true, true, true, true,
                                                       true, true, true, true, true, true, true, true};
    bool originalSize = true;  // "Original", else "Fit to screen"
    std::int32_t intervalSeconds = 5;
    bool inOrder = true;                // "Normalize", else "Randomize"
    std::uint32_t backgroundColor = 0;  // the platform's colour value (0x00BBGGRR for a plain colour)
    std::string authorUrl{kDefaultAuthorUrl};
    std::string companyName{kDefaultCompany};
    std::string copyright{kDefaultCopyright};
    std::string resultPath{kDefaultResultPath};  // stored; Open replaces it with a path from the title
    bool internetDistribution = true;            // the single-file distribution is selected

    friend bool operator==(const ProjectData&, const ProjectData&) = default;
};

struct ProjectReadResult {
    ProjectData project;
    std::size_t headerBytes = 0;        // header bytes present (fields beyond them read as zero)
    std::int32_t declaredPictures = 0;  // the picture count the header states
    // True when the whole header and every picture record it announces were
    // present (a negative count announces nothing sensible and is not complete).
    bool Complete() const
    {
        return headerBytes == kProjectHeaderSize && declaredPictures >= 0 &&
               static_cast<std::int64_t>(project.pictures.size()) == declaredPictures;
    }
};

// The picture paths (in list order, each named once) and then the sound path
// that a project file cannot hold whole: longer than 80 bytes of the code
// page, or with characters it has no byte for. Stored cut, such a path would
// name another file, or none, once the project is opened again.
std::vector<std::string> PathsNotStorable(const ProjectData& project);

// The file's bytes. A picture or sound path that PathsNotStorable names
// throws rtl::EWriteError naming it: a path is never stored cut. The result
// path (which opening a project replaces) is left empty when it does not fit
// whole. The title and the author texts are cut to their fields; text the
// code page cannot hold throws rtl::EConvertError naming it (nothing is
// stored wrong). More pictures than the count field holds throw rtl::EWriteError.
std::vector<std::uint8_t> EncodeProject(const ProjectData& project);

// A project from the file's bytes. Never fails: a short header reads its
// missing fields as zero, every length byte is kept within its field and the
// bytes present, and pictures are read while whole records remain, however
// large the stated count. Each picture path is trimmed of leading and trailing
// blanks and control characters. The picture list is empty in the result of
// DecodeProjectHeader; `header` holds the first bytes of the file (up to 1352).
ProjectReadResult DecodeProject(std::span<const std::uint8_t> bytes);
ProjectReadResult DecodeProjectHeader(std::span<const std::uint8_t> header);
std::string DecodeImageRecord(std::span<const std::uint8_t> record);

}  // namespace project
