// A picture of any supported kind: what it holds (the loading by content is
// in PictureFiles.cpp, so that a program that never reads a picture file
// carries no JPEG decoder).
#include <vcl/Picture.h>

namespace vcl {

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    OnChange(this);
}

TBitmap& TPicture::Bitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return *bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    if (graphic_)
        bitmap->Assign(*graphic_);
    TBitmap& result = *bitmap;
    SetGraphic(std::move(bitmap));
    return result;
}

void TPicture::Assign(const TPicture& source)
{
    if (&source == this)
        return;
    SetGraphic(source.graphic_ ? source.graphic_->Clone() : nullptr);
}

void TPicture::Assign(const TGraphic& source)
{
    if (&source == graphic_.get())
        return;
    SetGraphic(source.Clone());
}

void TPicture::SaveToFile(std::string_view fileName) const
{
    if (!graphic_)
        throw EInvalidGraphic("Cannot save an empty picture");
    graphic_->SaveToFile(fileName);
}

}  // namespace vcl
