// cmp_TVersion: the version resource of a file and the overwrite decision.
//
//   TVersionInfo       the fifteen texts read from a file
//   TVersionResource   reads them whenever its file, language or character set changes
//   VersionReader      the kit-wide reader the decisions use
//
// The decisions themselves (and CompareVersions) are in OverwriteDecision.h;
// TVersionResource's class routines answer them with the files on disk.
#pragma once

#include <string>
#include <string_view>

#include "kit/OverwriteDecision.h"
#include "kit/VersionTables.h"
#include "kit/types_Tarvel.h"
#include "rtl/Component.h"
#include "rtl/DateTime.h"

namespace kit {

// Empty texts until a file with a version resource is read.
struct TVersionInfo {
    std::string Comment;
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTradeMarks;
    std::string OriginalFileName;
    std::string PrivateBuild;
    std::string ProductName;
    std::string ProductVersion;
    std::string SpecialBuild;
    std::string FileOS;
    std::string FileType;
    std::string FileSubType;
};

class TVersionResource : public rtl::TComponent {
public:
    using TLanguage = version::TLanguage;
    using TCharacterSet = version::TCharacterSet;

    // Reads the program's own file.
    explicit TVersionResource(rtl::TComponent* Owner);

    // --- attributes: each setter reads the file again (after loading) --------
    const std::string& FileName() const noexcept { return fileName_; }
    void SetFileName(std::string_view Value);
    TLanguage Language() const noexcept { return language_; }
    void SetLanguage(TLanguage Value);
    TCharacterSet CharacterSet() const noexcept { return characterSet_; }
    void SetCharacterSet(TCharacterSet Value);
    const TVersionInfo& VersionInfo() const noexcept { return info_; }

    // Reads the version resource of FileName into VersionInfo. A file without
    // one (or without a file) leaves every text empty; nothing is raised.
    void ReadVersion();

    void Loaded() override;

    // --- class routines ---------------------------------------------------------
    // 0 equal, 1 A is newer, 2 B is newer.
    static std::uint8_t CompareVersions(std::string_view A, std::string_view B);
    // Replacing FileB by FileA; a missing FileB is always replaced.
    static TOverwriteDecision IsFileNewerByName(const std::string& FileA, const std::string& FileB,
                                                TOverwriteType Mode);
    // Replacing DestFile by a new file known by its version text and date;
    // a missing DestFile is always replaced.
    static TOverwriteDecision CompareForOverwrite(std::string_view Version, const std::string& DestFile,
                                                  TOverwriteType Mode, rtl::TDateTime Date);

private:
    std::string fileName_;
    TLanguage language_ = TLanguage::lnUSEnglish;
    TCharacterSet characterSet_ = TCharacterSet::csMultilingual;
    TVersionInfo info_;
};

// The kit-wide reader, without owner, made on first use. The decisions point
// it at each file they examine, so afterwards it holds the last file read.
TVersionResource& VersionReader();

// The date stamp of a file as the kit compares it (local time, two-second
// steps), or nothing when the file cannot be opened for reading.
std::optional<rtl::TDateTime> FileDateStamp(const std::string& FileName);

}  // namespace kit
