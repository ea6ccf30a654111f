// A picture box for BMP and JPEG files.
#include <vcl/ImageView.h>

#include <vcl/Picture.h>

#include <algorithm>
#include <exception>

namespace vcl {

// A new picture box is 105 by 105 pixels.
TImageView::TImageView(rtl::TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 105, 105); }

TImageView::~TImageView() = default;

// On failure, whether the bitmap is empty or any std::exception is thrown, the view is cleared and
// returns false, so a failed load also removes the picture shown before.
bool TImageView::LoadFromFile(std::string_view fileName)
{
    try {
        TPicture loaded;
        loaded.LoadFromFile(fileName);
        TBitmap& bitmap = loaded.Bitmap();
        if (bitmap.Empty()) {
            Clear();
            return false;
        }
        picture_.Assign(bitmap);
        fileName_ = std::string(fileName);
        // The cached scaled copy belongs to the old picture.
        scaled_.reset();
        Invalidate();
        return true;
    } catch (const std::exception&) {
        // A picture box says nothing about files it cannot show.
        Clear();
        return false;
    }
}

void TImageView::Clear()
{
    // A repaint is requested only when a picture actually disappears.
    const bool had = HasPicture();
    picture_.Clear();
    scaled_.reset();
    fileName_.clear();
    if (had)
        Invalidate();
}

void TImageView::SetScaleUp(bool value)
{
    // Scaling up changes the fitted size, so the cached scaled copy is dropped. Centering only
    // moves the picture, so the cache survives it.
    if (AssignChanged(scaleUp_, value)) {
        scaled_.reset();
        Invalidate();
    }
}

void TImageView::SetCenter(bool value)
{
    if (AssignChanged(center_, value))
        Invalidate();
}

// Example: a 400x200 picture in a 100x100 box gives 400*100 >= 200*100, so dw = 100 and dh =
// (20000 + 200) / 400 = 50. With centering, that is left 0 and top 25. A picture that fits is kept
// at its own size unless scaleUp is set. Any non-positive size yields an empty rectangle. The
// 64-bit products keep large sizes from overflowing.
TRect TImageView::FitRect(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight, bool scaleUp, bool center)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return {};
    const std::int64_t w = pictureWidth, h = pictureHeight, W = boxWidth, H = boxHeight;
    std::int64_t dw = w, dh = h;
    if (w > W || h > H || scaleUp) {
        // Compare w/W with h/H without rounding: the larger ratio limits.
        if (w * H >= h * W) {
            dw = W;
            dh = std::max<std::int64_t>(1, (h * W + w / 2) / w);
        } else {
            dh = H;
            dw = std::max<std::int64_t>(1, (w * H + h / 2) / h);
        }
    }
    const int left = center ? static_cast<int>((W - dw) / 2) : 0;
    const int top = center ? static_cast<int>((H - dh) / 2) : 0;
    return Bounds(left, top, static_cast<int>(dw), static_cast<int>(dh));
}

TRect TImageView::DestRect() const
{
    return FitRect(picture_.Width(), picture_.Height(), ClientWidth(), ClientHeight(), scaleUp_, center_);
}

void TImageView::Resize()
{
    TCustomControl::Resize();
    Invalidate();
}

void TImageView::Paint(TCanvas& canvas)
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    if (width <= 0 || height <= 0)
        return;
    // The background and the picture are composed in an offscreen bitmap, and the result is copied
    // to the canvas in one Draw.
    TBitmap frame(width, height, pf32bit);
    frame.Canvas().Brush().SetColor(Color());
    frame.Canvas().FillRect(Rect(0, 0, width, height));
    const TRect dest = DestRect();
    if (!dest.IsEmpty()) {
        // A picture at its natural size is drawn directly, without scaling.
        if (dest.Width() == picture_.Width() && dest.Height() == picture_.Height()) {
            frame.Canvas().Draw(dest.Left, dest.Top, picture_);
        } else {
            // Scaling a large photo is the slow part: do it once per size.
            if (!scaled_ || scaled_->Width() != dest.Width() || scaled_->Height() != dest.Height()) {
                auto scaled = std::make_unique<TBitmap>(dest.Width(), dest.Height(), pf32bit);
                scaled->Canvas().StretchDraw(Rect(0, 0, dest.Width(), dest.Height()), picture_);
                scaled_ = std::move(scaled);
            }
            frame.Canvas().Draw(dest.Left, dest.Top, *scaled_);
        }
    }
    canvas.Draw(0, 0, frame);
}

}  // namespace vcl
