// A picture box for BMP and JPEG files.
//   TImageView   shows the picture of a file scaled to fit with its aspect
//                kept and centred; shows nothing for a file it cannot read
//
// Placement (FitRect): a picture larger than the box in either direction is
// scaled down until it fits, keeping its aspect; a smaller one is shown at its
// own size unless ScaleUp is set. The picture is centred unless Center is
// cleared (then it sits at the top-left corner). The rest of the box is filled
// with Color.
#pragma once

#include <vcl/Bitmap.h>
#include <vcl/Controls.h>
#include <vcl/Graphics.h>

#include <memory>
#include <string>
#include <string_view>

namespace vcl {

class TImageView : public TCustomControl {
public:
    explicit TImageView(rtl::TComponent* owner);
    ~TImageView() override;

    // --- operations -------------------------------------------------------
    // Shows the picture of a BMP or JPEG file (UTF-8 name; the kind is taken
    // from the content). A file that is missing, unreadable or not a valid
    // picture clears the view: no message, no exception. Returns whether a
    // picture is shown.
    bool LoadFromFile(std::string_view fileName);
    // Shows nothing.
    void Clear();

    // --- attributes -------------------------------------------------------
    bool HasPicture() const { return !picture_.Empty(); }
    // The picture shown, at its own size (empty when none).
    const TBitmap& Picture() const { return picture_; }
    // The file shown ("" when none).
    const std::string& FileName() const { return fileName_; }

    // Enlarge pictures smaller than the box too (off by default).
    bool ScaleUp() const { return scaleUp_; }
    void SetScaleUp(bool value);
    // Centre the picture in the box (on by default).
    bool Center() const { return center_; }
    void SetCenter(bool value);

    // Where the picture is drawn in the client area; empty without a picture.
    TRect DestRect() const;

    // The placement rule: the rectangle inside a box of boxWidth x boxHeight
    // where a picture of pictureWidth x pictureHeight goes.
    static TRect FitRect(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight, bool scaleUp, bool center);

protected:
    void Paint(TCanvas& canvas) override;
    // The whole box is painted by Paint, off screen first: no flicker.
    void EraseBackground(HDC dc) override {}
    void Resize() override;

private:
    TBitmap picture_;
    // The picture scaled to the size of DestRect, made when first needed.
    std::unique_ptr<TBitmap> scaled_;
    std::string fileName_;
    bool scaleUp_ = false;
    bool center_ = true;
};

}  // namespace vcl
