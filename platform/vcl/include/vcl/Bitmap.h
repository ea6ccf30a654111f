// Bitmaps in memory.
//   TPixelFormat   pf24bit (3 bytes B,G,R per pixel) or pf32bit (4 bytes B,G,R,x)
//   TBitmap        a top-down DIB section with a canvas, BMP reading and writing
//
// Pixel access: ScanLine(y) is the first byte of row y (row 0 at the top);
// rows are BytesPerRow() apart and hold B,G,R(,x) bytes. ScanLine flushes GDI
// first, so drawing done through the canvas is visible in the bytes.
//
// Threads: see Graphics.h. A bitmap and its canvas are used by one thread at
// a time, or under Canvas().Lock() when shared.
#pragma once

#include <vcl/GdiHandles.h>
#include <vcl/Graphics.h>

#include <windows.h>

#include <cstdint>
#include <memory>

namespace vcl {

enum TPixelFormat { pf24bit, pf32bit };

class TBitmap : public TGraphic {
public:
    TBitmap();
    // A bitmap of the given size; the pixels start black.
    TBitmap(int width, int height, TPixelFormat format = pf32bit);
    ~TBitmap() override;

    // --- attributes -------------------------------------------------------
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    std::unique_ptr<TGraphic> Clone() const override;
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // Keeps the pixels that lie in both sizes; new pixels are black. A zero
    // width or height empties the bitmap. Throws EOutOfResources when the
    // memory cannot be had (the bitmap is then unchanged).
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels to the new format.
    void SetPixelFormat(TPixelFormat format);

    // The DIB section (nullptr while empty); the bitmap owns it.
    HBITMAP Handle() const { return dib_.Get(); }
    // A canvas drawing on the bitmap (made on first use).
    TCanvas& Canvas();

    // Direct pixel access; throws EInvalidGraphic for a row out of range.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;
    int BytesPerRow() const { return stride_; }
    int BytesPerPixel() const { return format_ == pf32bit ? 4 : 3; }

    // --- operations -------------------------------------------------------
    // Copies size, format and pixels.
    void Assign(const TBitmap& source);
    // Any picture: a bitmap is copied, another picture (a JPEG) is drawn into
    // a 24-bit bitmap of its size.
    void Assign(const TGraphic& source);
    // Empties the bitmap.
    void Clear() { SetSize(0, 0); }

    // BMP files: reads 1, 4, 8, 16, 24 and 32 bits per pixel (uncompressed or
    // bit fields, bottom-up or top-down); a 32-bit file gives pf32bit, all
    // others pf24bit. Reads from the stream's position to its end. Throws
    // EInvalidGraphic for data that is not a BMP picture, is truncated or
    // compressed.
    void LoadFromStream(rtl::TStream& stream) override;
    // Writes a 24-bit uncompressed bottom-up BMP file. An empty bitmap throws
    // EInvalidGraphic.
    void SaveToStream(rtl::TStream& stream) const override;

protected:
    void DrawTo(TCanvas& canvas, const TRect& dest) const override;

private:
    class BitmapCanvas;

    // Makes a DIB section; throws EOutOfResources.
    static BitmapHandle CreateDib(int width, int height, TPixelFormat format, std::uint8_t*& bits, int& stride);
    // Puts a new DIB in place of the current one (and into the canvas's DC).
    void Replace(BitmapHandle dib, std::uint8_t* bits, int width, int height, int stride, TPixelFormat format);

    BitmapHandle dib_;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    TPixelFormat format_ = pf32bit;
    std::unique_ptr<BitmapCanvas> canvas_;
};

}  // namespace vcl
