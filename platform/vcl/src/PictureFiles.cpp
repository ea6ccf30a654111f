// Reading a picture file or stream by its content: BMP or JPEG.
#include <vcl/Picture.h>

#include <vcl/Jpeg.h>

#include <rtl/Streams.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace vcl {

namespace {

// BMP data starts with the two bytes 'B' 'M'; a head shorter than two bytes never matches.
bool LooksLikeBmp(std::span<const std::uint8_t> head) { return head.size() >= 2 && head[0] == 'B' && head[1] == 'M'; }

bool LooksLikeJpeg(std::span<const std::uint8_t> head)
{
    // JPEG data starts with the start-of-image marker FF D8 followed by the FF that opens the next
    // marker.
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The extension of a file name, lower-case ASCII, with its dot ("" if none).
std::string LowerExtension(std::string_view fileName)
{
    // The last separator (backslash, slash or drive colon) bounds the search, so the dot in
    // "a.b\\file" is not taken as an extension.
    std::size_t slash = fileName.find_last_of("\\/:");
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(fileName.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

std::unique_ptr<TGraphic> TPicture::NewGraphicFor(std::span<const std::uint8_t> head, std::string_view fileName)
{
    // The content decides first and the extension only when neither signature matches, so a JPEG
    // named ".bmp" still loads as JPEG; null means neither applied.
    if (LooksLikeBmp(head))
        return std::make_unique<TBitmap>();
    if (LooksLikeJpeg(head))
        return std::make_unique<TJPEGImage>();
    const std::string ext = LowerExtension(fileName);
    if (ext == ".bmp" || ext == ".dib")
        return std::make_unique<TBitmap>();
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif")
        return std::make_unique<TJPEGImage>();
    return nullptr;
}

void TPicture::LoadFromFile(std::string_view fileName)
{
    std::unique_ptr<TGraphic> graphic;
    {
        // The stream lives only in this block, so the file is closed again before the graphic
        // opens it by name.
        rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        std::uint8_t head[3] = {0, 0, 0};
        // A file shorter than three bytes gives a shorter span, so the checks see only bytes
        // actually read.
        std::size_t got = stream.Read(head, sizeof head);
        graphic = NewGraphicFor(std::span<const std::uint8_t>(head, got), fileName);
    }
    if (!graphic)
        throw EInvalidGraphic("Cannot read the picture \"%s\": it is neither a BMP nor a JPEG picture", {fileName});
    graphic->LoadFromFile(fileName);
    // The picture changes only after loading succeeded; a load that throws leaves the old graphic
    // in place.
    SetGraphic(std::move(graphic));
}

void TPicture::LoadFromStream(rtl::TStream& stream)
{
    const std::int64_t start = stream.Position();
    std::uint8_t head[3] = {0, 0, 0};
    std::size_t got = stream.Read(head, sizeof head);
    // Back to where the picture begins, so the chosen graphic reads the signature bytes itself.
    stream.SetPosition(start);
    // A stream has no file name, so only the content can choose the kind.
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(std::span<const std::uint8_t>(head, got), {});
    if (!graphic)
        throw EInvalidGraphic("The data is neither a BMP nor a JPEG picture");
    graphic->LoadFromStream(stream);
    SetGraphic(std::move(graphic));
}

}  // namespace vcl
