#include "preview/Placement.h"

#include <cctype>
#include <string>

namespace preview {
namespace {

// One dimension: the picture's extent b on a screen of extent s, in an area of extent a.
void PlaceSpan(int b, int s, int a, int& from, int& to)
{
    if (s > 0 && b < s) {
        const int m =
            static_cast<int>((1.0 - static_cast<double>(b) / static_cast<double>(s)) * static_cast<double>(a) * 0.5);
        from = m;
        to = a - m;
    } else {
        // As large as the screen or larger: the whole extent of the area (for the
        // full-screen preview the area is the screen).
        from = 0;
        to = a;
    }
}

}  // namespace

Rect PlacePicture(Size picture, Size screen, Size area, bool original)
{
    if (!original)
        return Rect{0, 0, area.width, area.height};
    Rect r;
    PlaceSpan(picture.width, screen.width, area.width, r.left, r.right);
    PlaceSpan(picture.height, screen.height, area.height, r.top, r.bottom);
    return r;
}

PictureFormat PictureFormatOf(std::string_view path)
{
    const auto slash = path.find_last_of("\\/");
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return PictureFormat::Bitmap;
    std::string ext;
    for (char c : name.substr(dot))
        ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".JPG" || ext == ".JPEG" ? PictureFormat::Jpeg : PictureFormat::Bitmap;
}

}  // namespace preview
