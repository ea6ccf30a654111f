// Bitmaps in memory: DIB sections, their canvas, BMP reading and writing.
#include <vcl/Bitmap.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace vcl {

namespace {

// Largest picture we make: keeps every size computation far from overflow
// and refuses absurd headers before any memory is asked for.
constexpr int kMaxSide = 32768;
constexpr std::int64_t kMaxPixels = 256LL * 1024 * 1024;

int RowStride(int width, int bitsPerPixel)
{
    return static_cast<int>(((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
}

// Little-endian fields of a byte buffer at explicit offsets.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

// One colour channel described by a bit mask (BI_BITFIELDS and 16-bit files).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1u))
            ++shift;
        max = mask >> shift;
    }
    std::uint8_t Of(std::uint32_t pixel) const
    {
        if (!max)
            return 0;
        std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    std::vector<RGBQUAD> palette;
    std::size_t pixelOffset = 0;
    int stride = 0;
};

[[noreturn]] void Invalid(const char* why) { throw EInvalidGraphic(why); }

// Reads the headers of a BMP file held in `b` and checks that every byte the
// pixels need is there.
BmpLayout ParseBmp(std::span<const std::uint8_t> b)
{
    constexpr std::size_t kFileHeader = 14;
    if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M')
        Invalid("The data is not a BMP picture");
    BmpLayout L;
    const std::uint32_t offBits = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    std::size_t paletteEntry = 4;
    std::uint32_t colorsUsed = 0;
    if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes, 3-byte palette entries
        L.width = U16(b, 18);
        L.height = U16(b, 20);
        L.bitsPerPixel = U16(b, 24);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 1024 && kFileHeader + headerSize <= b.size()) {
        L.width = I32(b, 18);
        std::int32_t h = I32(b, 22);
        if (h == std::numeric_limits<std::int32_t>::min())
            Invalid("The BMP picture has an invalid size");
        L.topDown = h < 0;
        L.height = h < 0 ? -h : h;
        L.bitsPerPixel = U16(b, 28);
        L.compression = U32(b, 30);
        colorsUsed = U32(b, 46);
    } else {
        Invalid("The BMP picture has an unknown header");
    }
    if (L.width <= 0 || L.height <= 0 || L.width > kMaxSide || L.height > kMaxSide ||
        static_cast<std::int64_t>(L.width) * L.height > kMaxPixels)
        Invalid("The BMP picture has an invalid size");

    std::size_t cursor = kFileHeader + headerSize;  // what follows the header
    switch (L.compression) {
    case BI_RGB:
        if (L.bitsPerPixel == 16) {
            L.masks[0] = 0x7C00;
            L.masks[1] = 0x03E0;
            L.masks[2] = 0x001F;
        }
        break;
    case BI_BITFIELDS:
    case 6: {  // BI_ALPHABITFIELDS
        if (L.bitsPerPixel != 16 && L.bitsPerPixel != 32)
            Invalid("The BMP picture has an invalid bit-field layout");
        // Headers of 52 bytes and more hold the masks; a shorter one is
        // followed by them.
        std::size_t at = kFileHeader + 40;
        if (headerSize < 52) {
            std::size_t count = L.compression == 6 ? 4 : 3;
            at = cursor;
            if (cursor + count * 4 > b.size())
                Invalid("The BMP picture is truncated");
            cursor += count * 4;
        }
        L.masks[0] = U32(b, at);
        L.masks[1] = U32(b, at + 4);
        L.masks[2] = U32(b, at + 8);
        break;
    }
    case BI_RLE8:
    case BI_RLE4:
        Invalid("Compressed BMP pictures are not supported");
    default:
        Invalid("The BMP picture uses an unsupported compression");
    }
    switch (L.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        if (L.compression != BI_RGB)
            Invalid("The BMP picture uses an unsupported compression");
        break;
    case 16:
    case 24:
    case 32:
        break;
    default:
        Invalid("The BMP picture has an unsupported number of bits per pixel");
    }
    if (L.bitsPerPixel == 24 && L.compression != BI_RGB)
        Invalid("The BMP picture uses an unsupported compression");

    if (L.bitsPerPixel <= 8) {
        std::size_t count = colorsUsed ? colorsUsed : (1u << L.bitsPerPixel);
        count = std::min<std::size_t>(count, 1u << L.bitsPerPixel);
        if (cursor + count * paletteEntry > b.size())
            Invalid("The BMP picture is truncated");
        L.palette.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = &b[cursor + i * paletteEntry];
            L.palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
        cursor += count * paletteEntry;
    }

    L.stride = RowStride(L.width, L.bitsPerPixel);
    // Some writers leave the pixel offset at 0: the pixels then follow the palette.
    L.pixelOffset = offBits ? offBits : cursor;
    // The last row may come without its padding.
    std::uint64_t need = static_cast<std::uint64_t>(L.stride) * static_cast<std::uint64_t>(L.height - 1) +
                         (static_cast<std::uint64_t>(L.width) * L.bitsPerPixel + 7) / 8;
    if (L.pixelOffset > b.size() || need > b.size() - L.pixelOffset)
        Invalid("The BMP picture is truncated");
    return L;
}

// Writes one source row of the file as B,G,R(,x) pixels.
void DecodeRow(const BmpLayout& L, const std::uint8_t* src, std::uint8_t* dst, int outBytes)
{
    const int w = L.width;
    auto put = [&](int x, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
        std::uint8_t* p = dst + static_cast<std::ptrdiff_t>(x) * outBytes;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    };
    auto fromPalette = [&](int x, unsigned index) {
        if (index < L.palette.size())
            put(x, L.palette[index].rgbBlue, L.palette[index].rgbGreen, L.palette[index].rgbRed);
        else
            put(x, 0, 0, 0);
    };
    switch (L.bitsPerPixel) {
    case 1:
        for (int x = 0; x < w; ++x)
            fromPalette(x, (src[x >> 3] >> (7 - (x & 7))) & 1u);
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            fromPalette(x, (x & 1) ? (src[x >> 1] & 0x0Fu) : (src[x >> 1] >> 4));
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            fromPalette(x, src[x]);
        break;
    case 16: {
        Channel r(L.masks[0]), g(L.masks[1]), bl(L.masks[2]);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
            put(x, bl.Of(px), g.Of(px), r.Of(px));
        }
        break;
    }
    case 24:
        for (int x = 0; x < w; ++x)
            put(x, src[3 * x], src[3 * x + 1], src[3 * x + 2]);
        break;
    case 32:
        if (L.compression == BI_RGB) {
            for (int x = 0; x < w; ++x) {
                put(x, src[4 * x], src[4 * x + 1], src[4 * x + 2]);
                dst[4 * x + 3] = src[4 * x + 3];
            }
        } else {
            Channel r(L.masks[0]), g(L.masks[1]), bl(L.masks[2]);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* s = src + 4 * x;
                std::uint32_t px = static_cast<std::uint32_t>(s[0]) | (static_cast<std::uint32_t>(s[1]) << 8) |
                                   (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
                put(x, bl.Of(px), g.Of(px), r.Of(px));
            }
        }
        break;
    default:
        break;
    }
}

// Copies one row between pixel formats.
void ConvertRow(const std::uint8_t* src, int srcBytes, std::uint8_t* dst, int dstBytes, int width)
{
    if (srcBytes == dstBytes) {
        std::memcpy(dst, src, static_cast<std::size_t>(width) * srcBytes);
        return;
    }
    for (int x = 0; x < width; ++x) {
        dst[x * dstBytes] = src[x * srcBytes];
        dst[x * dstBytes + 1] = src[x * srcBytes + 1];
        dst[x * dstBytes + 2] = src[x * srcBytes + 2];
        if (dstBytes == 4)
            dst[x * dstBytes + 3] = 0;
    }
}

}  // namespace

// ============================================================== BitmapCanvas

// The canvas of a bitmap: a memory DC with the bitmap's DIB selected. The DC
// is made on first use and follows the bitmap when its DIB is replaced.
class TBitmap::BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap& owner) : owner_(owner) {}
    ~BitmapCanvas() override
    {
        DetachHandle();
        if (dc_ && original_)
            SelectObject(dc_.Get(), original_);
    }

    // Selects `dib` into the DC (if the DC exists) in place of the current one.
    void Select(HBITMAP dib)
    {
        if (!dc_ || (!dib && !original_))
            return;
        HGDIOBJ previous = SelectObject(dc_.Get(), dib ? static_cast<HGDIOBJ>(dib) : original_);
        if (!original_)
            original_ = previous;
    }

protected:
    void CreateHandle() override
    {
        MemoryDC dc = MemoryDC::CompatibleWith(nullptr);
        if (!dc)
            throw EOutOfResources("Cannot create a device context for a bitmap");
        dc_ = std::move(dc);
        original_ = nullptr;
        if (owner_.Handle())
            original_ = SelectObject(dc_.Get(), owner_.Handle());
        SetHandle(dc_.Get());
    }

private:
    TBitmap& owner_;
    MemoryDC dc_;
    HGDIOBJ original_ = nullptr;  // the DC's own 1x1 bitmap
};

// ============================================================== TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) { SetSize(width, height); }

TBitmap::~TBitmap()
{
    canvas_.reset();  // takes the DIB out of the DC before the DIB goes
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*this);
    return copy;
}

BitmapHandle TBitmap::CreateDib(int width, int height, TPixelFormat format, std::uint8_t*& bits, int& stride)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels)
        throw EOutOfResources("Cannot make a bitmap of %d x %d pixels", {width, height});
    const int bpp = format == pf32bit ? 32 : 24;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    BitmapHandle dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
    if (!dib || !memory)
        throw EOutOfResources("Not enough memory for a bitmap of %d x %d pixels", {width, height});
    bits = static_cast<std::uint8_t*>(memory);
    stride = RowStride(width, bpp);
    return dib;
}

void TBitmap::Replace(BitmapHandle dib, std::uint8_t* bits, int width, int height, int stride, TPixelFormat format)
{
    if (canvas_)
        canvas_->Select(dib.Get());
    dib_ = std::move(dib);  // the old DIB is out of every DC now
    bits_ = bits;
    width_ = width;
    height_ = height;
    stride_ = stride;
    format_ = format;
}

void TBitmap::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    if (width <= 0 || height <= 0) {
        Replace(BitmapHandle(), nullptr, 0, 0, 0, format_);
        Changed();
        return;
    }
    std::uint8_t* bits = nullptr;
    int stride = 0;
    BitmapHandle dib = CreateDib(width, height, format_, bits, stride);
    if (bits_) {
        GdiFlush();
        const int rows = std::min(height, height_);
        const int cols = std::min(width, width_);
        for (int y = 0; y < rows; ++y)
            std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * stride,
                        bits_ + static_cast<std::ptrdiff_t>(y) * stride_,
                        static_cast<std::size_t>(cols) * BytesPerPixel());
    }
    Replace(std::move(dib), bits, width, height, stride, format_);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    if (Empty()) {
        format_ = format;
        return;
    }
    std::uint8_t* bits = nullptr;
    int stride = 0;
    BitmapHandle dib = CreateDib(width_, height_, format, bits, stride);
    GdiFlush();
    const int dstBytes = format == pf32bit ? 4 : 3;
    for (int y = 0; y < height_; ++y)
        ConvertRow(bits_ + static_cast<std::ptrdiff_t>(y) * stride_, BytesPerPixel(),
                   bits + static_cast<std::ptrdiff_t>(y) * stride, dstBytes, width_);
    Replace(std::move(dib), bits, width_, height_, stride, format);
    Changed();
}

TCanvas& TBitmap::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<BitmapCanvas>(*this);
    return *canvas_;
}

std::uint8_t* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= height_ || !bits_)
        throw EInvalidGraphic("Scan line index out of range");
    GdiFlush();
    return bits_ + static_cast<std::ptrdiff_t>(row) * stride_;
}

const std::uint8_t* TBitmap::ScanLine(int row) const { return const_cast<TBitmap*>(this)->ScanLine(row); }

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    if (source.Empty()) {
        format_ = source.format_;
        SetSize(0, 0);
        return;
    }
    std::uint8_t* bits = nullptr;
    int stride = 0;
    BitmapHandle dib = CreateDib(source.width_, source.height_, source.format_, bits, stride);
    GdiFlush();
    std::memcpy(bits, source.bits_, static_cast<std::size_t>(stride) * source.height_);
    Replace(std::move(dib), bits, source.width_, source.height_, stride, source.format_);
    Changed();
}

void TBitmap::Assign(const TGraphic& source)
{
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        Assign(*bitmap);
        return;
    }
    if (source.Empty()) {
        SetSize(0, 0);
        return;
    }
    TBitmap copy(source.Width(), source.Height(), pf24bit);
    copy.Canvas().StretchDraw(Rect(0, 0, source.Width(), source.Height()), source);
    Assign(copy);
}

void TBitmap::DrawTo(TCanvas& canvas, const TRect& dest) const
{
    if (Empty())
        return;
    auto& self = const_cast<TBitmap&>(*this);  // the source DC is made on first use
    canvas.CopyRect(dest, self.Canvas(), Rect(0, 0, width_, height_));
}

void TBitmap::LoadFromStream(rtl::TStream& stream)
{
    std::int64_t remaining = stream.Size() - stream.Position();
    if (remaining <= 0)
        Invalid("The data is not a BMP picture");
    if (remaining > std::int64_t{1} << 31)
        Invalid("The BMP picture is too large");
    std::vector<std::uint8_t> bytes = stream.ReadBytes(static_cast<std::size_t>(remaining));
    const BmpLayout L = ParseBmp(bytes);

    const TPixelFormat format = L.bitsPerPixel == 32 ? pf32bit : pf24bit;
    std::uint8_t* bits = nullptr;
    int stride = 0;
    BitmapHandle dib = CreateDib(L.width, L.height, format, bits, stride);
    const int outBytes = format == pf32bit ? 4 : 3;
    for (int y = 0; y < L.height; ++y) {
        const int fileRow = L.topDown ? y : L.height - 1 - y;
        DecodeRow(L, bytes.data() + L.pixelOffset + static_cast<std::size_t>(fileRow) * L.stride,
                  bits + static_cast<std::ptrdiff_t>(y) * stride, outBytes);
    }
    Replace(std::move(dib), bits, L.width, L.height, stride, format);
    Changed();
}

void TBitmap::SaveToStream(rtl::TStream& stream) const
{
    if (Empty())
        throw EInvalidGraphic("Cannot save an empty picture");
    GdiFlush();
    const int fileStride = RowStride(width_, 24);
    const std::uint32_t imageSize = static_cast<std::uint32_t>(fileStride) * static_cast<std::uint32_t>(height_);
    constexpr std::uint32_t kHeaders = 14 + 40;
    // File header
    stream.WriteUInt8('B');
    stream.WriteUInt8('M');
    stream.WriteUInt32(kHeaders + imageSize);
    stream.WriteUInt32(0);  // reserved
    stream.WriteUInt32(kHeaders);
    // BITMAPINFOHEADER
    stream.WriteUInt32(40);
    stream.WriteInt32(width_);
    stream.WriteInt32(height_);  // positive: rows bottom-up
    stream.WriteUInt16(1);       // planes
    stream.WriteUInt16(24);
    stream.WriteUInt32(BI_RGB);
    stream.WriteUInt32(imageSize);
    stream.WriteInt32(0);  // pixels per metre, x and y: not stated
    stream.WriteInt32(0);
    stream.WriteUInt32(0);  // colours used
    stream.WriteUInt32(0);  // colours important
    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileStride), 0);
    for (int y = height_ - 1; y >= 0; --y) {
        ConvertRow(bits_ + static_cast<std::ptrdiff_t>(y) * stride_, BytesPerPixel(), row.data(), 3, width_);
        stream.WriteBuffer(row.data(), row.size());
    }
}

}  // namespace vcl
