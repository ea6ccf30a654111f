// A list box that lists the files of a folder.
//   TFileListBox   Directory, Mask ("*.jpg;*.bmp"), FileType; Items are the
//                  matching names (without folder), sorted without regard to case
#pragma once

#include <vcl/StdCtrls.h>

#include <cstdint>
#include <string>

namespace vcl {

// Which entries are listed, combined with |. ftNormal lists plain files
// (and read-only, archive and so on), ftDirectory sub-folders.
enum TFileAttr : std::uint32_t {
    ftReadOnly = 1u << 0,
    ftHidden = 1u << 1,
    ftSystem = 1u << 2,
    ftDirectory = 1u << 4,
    ftArchive = 1u << 5,
    ftNormal = 1u << 7,
};
using TFileType = std::uint32_t;

class TFileListBox : public TListBox {
public:
    explicit TFileListBox(TComponent* owner);

    // Changing any of these lists the folder again.
    const std::string& Directory() const noexcept { return directory_; }
    void SetDirectory(std::string_view directory);
    const std::string& Mask() const noexcept { return mask_; }
    void SetMask(std::string_view mask);
    TFileType FileType() const noexcept { return fileType_; }
    void SetFileType(TFileType fileType);

    // Lists the folder again (a missing folder lists nothing).
    void Update();
    // The full path of item `index`.
    std::string FilePath(int index) const;

private:
    std::string directory_;
    std::string mask_ = "*.*";
    TFileType fileType_ = ftNormal;
};

}  // namespace vcl
