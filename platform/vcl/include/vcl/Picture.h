// A picture of any supported kind.
//   TPicture   holds one TGraphic (a TBitmap or a TJPEGImage) and loads files
//              by their content: BMP or JPEG
#pragma once

#include <vcl/Bitmap.h>
#include <vcl/Graphics.h>

#include <memory>
#include <string_view>

namespace vcl {

class TPicture : public rtl::TObject {
public:
    TPicture();
    ~TPicture() override;

    // The picture, or nullptr while there is none.
    TGraphic* Graphic() const { return graphic_.get(); }
    // Takes `graphic` (nullptr clears).
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The picture as a bitmap: a JPEG is decoded into one, which then replaces
    // it; an empty picture becomes an empty bitmap.
    TBitmap& Bitmap();

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    bool Empty() const { return !graphic_ || graphic_->Empty(); }

    // Copies the other picture's content.
    void Assign(const TPicture& source);
    void Assign(const TGraphic& source);
    void Clear() { SetGraphic(nullptr); }

    // Reads a BMP or JPEG file (UTF-8 name). The kind comes from the
    // content; the extension decides only for content that is neither. A
    // failed load throws (rtl::EFOpenError, EInvalidGraphic, EJPEG) and keeps
    // the current picture.
    void LoadFromFile(std::string_view fileName);
    // The same from a stream's position, by content only.
    void LoadFromStream(rtl::TStream& stream);
    void SaveToFile(std::string_view fileName) const;

    rtl::TNotifyEvent OnChange;

private:
    static std::unique_ptr<TGraphic> NewGraphicFor(std::span<const std::uint8_t> head, std::string_view fileName);

    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace vcl
