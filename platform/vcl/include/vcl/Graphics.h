// Colours, drawing tools and the canvas.
//   TColor, clXxx, ColorToRGB, ColorToRef, RGBToColor   colours (0x00BBGGRR, system colours flagged)
//   TPoint, TSize, TRect, Point, Rect, Bounds            geometry
//   EInvalidGraphic, EOutOfResources                      picture and GDI failures
//   TGraphicsObject                                       base of the tools (change notification)
//   TFont, TFontStyles                                    a font; its HFONT is made on first use
//   TBrush, TPen                                          fill and line tools
//   TGraphic                                              base of pictures (TBitmap, TJPEGImage)
//   TCanvas                                               drawing on a device context
//   TWindowCanvas                                         a canvas on GetDC(window), for any thread
//   TCanvasLock                                           holds a canvas's lock for a scope
//
// Threads. A canvas, its tools and the bitmap it belongs to are used by one
// thread at a time. Objects a thread makes for itself need no care: a worker
// thread that draws on a window makes its own TWindowCanvas (its own GetDC)
// and its own back-buffer bitmaps, and the window's owner joins the worker
// before the window is destroyed. A canvas or bitmap that two threads share is
// used only while holding its Lock() (TCanvasLock). CopyRect, Draw and
// StretchDraw take the locks of the canvases they copy between, so a copy from
// a shared bitmap needs no lock of its own.
#pragma once

#include <rtl/Event.h>
#include <rtl/Exception.h>
#include <rtl/Object.h>
#include <rtl/Streams.h>

#include <vcl/GdiHandles.h>

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

// ============================================================== colours

// A colour: 0x00BBGGRR for an RGB value; a value with the high byte 0xFF is a
// system colour whose low byte is the GetSysColor index. clNone and clDefault
// are markers, not colours.
using TColor = std::int32_t;

inline constexpr std::uint32_t clSystemColorFlag = 0xFF000000u;
constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(clSystemColorFlag | static_cast<std::uint32_t>(index & 0xFF));
}
constexpr TColor RGBToColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
inline constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
inline constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
inline constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
inline constexpr TColor clMenu = SystemColor(COLOR_MENU);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
inline constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
inline constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
inline constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
inline constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
inline constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
inline constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
inline constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
inline constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
inline constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
inline constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
inline constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
inline constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
inline constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
inline constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
inline constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
inline constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
inline constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
inline constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
inline constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// True for a system colour (high byte 0xFF).
constexpr bool IsSystemColor(TColor color)
{
    return (static_cast<std::uint32_t>(color) & 0xFF000000u) == clSystemColorFlag;
}
// The RGB value of a colour: system colours are resolved with GetSysColor;
// RGB values, clNone and clDefault come back unchanged.
TColor ColorToRGB(TColor color);
// The COLORREF for GDI calls: ColorToRGB, limited to the RGB bytes.
COLORREF ColorToRef(TColor color);

// ============================================================== geometry

struct TPoint {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle; Right and Bottom are exclusive, as in GDI.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    RECT ToRECT() const { return RECT{Left, Top, Right, Bottom}; }
    static constexpr TRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// ============================================================== errors

// A picture that cannot be read: unknown format, corrupt or truncated data.
class EInvalidGraphic : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// GDI could not make an object (out of memory or handles), or a canvas was
// used without a device context.
class EOutOfResources : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// ============================================================== drawing tools

class TCanvas;

// Base of TFont, TBrush and TPen: a change notification. OnChange is the
// user's event; the canvas that owns a tool is told first, through its own
// hook, so the tool's old handle is out of the DC before it is replaced.
class TGraphicsObject : public rtl::TObject {
public:
    rtl::TNotifyEvent OnChange;

protected:
    void Changed();

private:
    friend class TCanvas;
    TCanvas* owner_ = nullptr;
};

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of TFontStyle values: TFontStyles{fsBold, fsItalic}.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            bits_ |= Bit(s);
    }
    constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
    constexpr bool IsEmpty() const { return bits_ == 0; }
    constexpr TFontStyles& Include(TFontStyle s)
    {
        bits_ |= Bit(s);
        return *this;
    }
    constexpr TFontStyles& Exclude(TFontStyle s)
    {
        bits_ &= static_cast<std::uint8_t>(~Bit(s));
        return *this;
    }
    friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle s) { return static_cast<std::uint8_t>(1u << s); }
    std::uint8_t bits_ = 0;
};

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A font. Its description is a LOGFONT (so every field survives a round trip
// through Handle/SetHandle) plus a text colour. The HFONT is made on first use
// and remade after a change; the font owns it.
class TFont : public TGraphicsObject {
public:
    // "Tahoma", 8 points, clWindowText, default character set.
    TFont();
    ~TFont() override;

    // Copies the description and colour (not the handle, not the events).
    void Assign(const TFont& source);

    std::string Name() const;             // face name, UTF-8
    void SetName(std::string_view name);  // at most 31 characters are kept
    // Negative: character height in pixels; positive: cell height in pixels.
    int Height() const { return logFont_.lfHeight; }
    void SetHeight(int height);
    // Size in points, from Height and PixelsPerInch.
    int Size() const;
    void SetSize(int points);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    BYTE Charset() const { return logFont_.lfCharSet; }
    void SetCharset(BYTE charset);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch pitch);
    // Text direction in tenths of a degree, counter-clockwise (escapement).
    int Orientation() const { return logFont_.lfEscapement; }
    void SetOrientation(int tenthsOfDegree);
    // Resolution used to convert between Size and Height: the screen's by default.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi);

    // The whole description; SetLogFont replaces it (one change notification).
    const LOGFONTW& LogFont() const { return logFont_; }
    void SetLogFont(const LOGFONTW& logFont);

    // The font's HFONT, made now if needed. It stays valid until the next
    // change or the font's destruction.
    HFONT Handle() const;
    // Takes ownership of `font` and adopts its description.
    void SetHandle(HFONT font);

private:
    void Modified();

    LOGFONTW logFont_{};
    TColor color_;
    int pixelsPerInch_;
    mutable FontHandle handle_;
    mutable bool handleStale_ = true;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// A fill tool: solid, hatched or clear (fills nothing, text is transparent).
class TBrush : public TGraphicsObject {
public:
    TBrush() = default;  // solid white
    void Assign(const TBrush& source);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);

    // The HBRUSH (the stock null brush for bsClear), made now if needed.
    HBRUSH Handle() const;

private:
    void Modified();

    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    mutable BrushHandle handle_;
    mutable bool handleStale_ = true;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor, pmMerge, pmMask };

// A line tool.
class TPen : public TGraphicsObject {
public:
    TPen() = default;  // solid black, 1 pixel, copy mode
    void Assign(const TPen& source);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);  // values below 1 count as 1
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);

    HPEN Handle() const;

private:
    void Modified();

    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    mutable PenHandle handle_;
    mutable bool handleStale_ = true;
};

// ============================================================== pictures

// Base of the picture classes. A picture draws itself stretched into a
// rectangle of a canvas; loading replaces the content or throws, leaving the
// old content in place.
class TGraphic : public rtl::TObject {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    // A copy of the picture, of the same class.
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual void LoadFromStream(rtl::TStream& stream) = 0;
    virtual void SaveToStream(rtl::TStream& stream) const = 0;
    // UTF-8 file names. A file that cannot be opened throws rtl::EFOpenError;
    // bad content throws EInvalidGraphic with the file name in the message.
    void LoadFromFile(std::string_view fileName);
    void SaveToFile(std::string_view fileName) const;

    rtl::TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    // Draws the picture stretched into `dest` on `canvas`.
    virtual void DrawTo(TCanvas& canvas, const TRect& dest) const = 0;
    void Changed() { OnChange(this); }
};

// ============================================================== canvas

// Drawing on a device context. The canvas either borrows a DC (SetHandle, for
// instance BeginPaint's) or a derived class makes one on demand
// (CreateHandle). The canvas selects its font, brush and pen into the DC as
// drawing needs them and puts the DC's own objects back when it lets the DC go.
class TCanvas : public rtl::TObject {
public:
    TCanvas();
    explicit TCanvas(HDC borrowed);
    ~TCanvas() override;

    // --- attributes -------------------------------------------------------
    // The DC; a derived canvas makes it now if needed. Throws EOutOfResources
    // when the canvas has none.
    HDC Handle();
    bool HandleAllocated() const { return dc_ != nullptr; }
    // Borrows `dc` (the caller keeps it); nullptr lets the current DC go.
    void SetHandle(HDC dc);

    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }
    const TFont& Font() const { return font_; }
    const TBrush& Brush() const { return brush_; }
    const TPen& Pen() const { return pen_; }

    // The raster operation of CopyRect/Draw/StretchDraw (SRCCOPY by default).
    DWORD CopyMode() const { return copyMode_; }
    void SetCopyMode(DWORD rop) { copyMode_ = rop; }
    // The area drawing can reach (GetClipBox).
    TRect ClipRect();
    TPoint PenPos();

    // --- operations -------------------------------------------------------
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    // Filled with the brush, outlined with the pen.
    void Polygon(std::span<const TPoint> points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    // Fills with the brush only (no outline); a clear brush fills nothing.
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush's colour.
    void FrameRect(const TRect& r);

    // Text in the font's colour; a solid brush paints the text background, a
    // clear brush leaves it transparent. TextOut moves PenPos past the text.
    void TextOut(int x, int y, std::string_view text);
    // Text clipped to `r`; a solid brush fills `r` first.
    void TextRect(const TRect& r, int x, int y, std::string_view text);
    // DrawText with DT_ flags; returns the text height. With DT_CALCRECT it
    // measures into `r` and draws nothing.
    int DrawText(TRect& r, std::string_view text, UINT format);
    TSize TextExtent(std::string_view text);
    int TextWidth(std::string_view text) { return TextExtent(text).cx; }
    int TextHeight(std::string_view text) { return TextExtent(text).cy; }

    // Pictures: at their own size, or stretched into `dest`.
    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& dest, const TGraphic& graphic);
    // Copies `sourceRect` of `source` into `dest` (stretched when the sizes
    // differ), with CopyMode.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    // One pixel; Pixel returns CLR_INVALID (as a TColor) outside the clip area.
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // --- sharing between threads -----------------------------------------
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }
    bool TryLock() { return lock_.try_lock(); }

    // Takes the font, pen and brush out of the DC (they are selected again on
    // the next drawing call).
    void Refresh();

protected:
    // Called by Handle() when there is no DC: a derived canvas calls
    // SetHandle here. The default leaves the canvas without a DC.
    virtual void CreateHandle() {}
    // Lets a derived canvas release its own DC: restores the DC's objects and
    // forgets it; returns the DC that was in use.
    HDC DetachHandle();

private:
    friend class TGraphicsObject;
    void ToolChanged(TGraphicsObject& tool);
    void RequireFont();
    void RequireBrush();
    void RequirePen();
    void RestoreDCObjects();

    HDC dc_ = nullptr;
    TFont font_;
    TBrush brush_;
    TPen pen_;
    DWORD copyMode_ = SRCCOPY;
    bool fontSelected_ = false;
    bool brushSelected_ = false;
    bool penSelected_ = false;
    HGDIOBJ dcFont_ = nullptr;
    HGDIOBJ dcBrush_ = nullptr;
    HGDIOBJ dcPen_ = nullptr;
    std::recursive_mutex lock_;
};

// A canvas on a window's DC (GetDC), made on the thread that creates the
// canvas and released by its destructor. This is how a worker thread draws on
// a window: each thread makes its own TWindowCanvas. The window must outlive
// the canvas (its owner joins the worker before destroying it); drawing on a
// window destroyed early fails quietly rather than crashing.
class TWindowCanvas : public TCanvas {
public:
    explicit TWindowCanvas(HWND hwnd);
    ~TWindowCanvas() override;
    HWND Window() const { return windowDC_.Window(); }

private:
    WindowDC windowDC_;
};

// Holds a canvas's lock for the scope.
class TCanvasLock {
public:
    explicit TCanvasLock(TCanvas& canvas) : canvas_(canvas) { canvas_.Lock(); }
    ~TCanvasLock() { canvas_.Unlock(); }
    TCanvasLock(const TCanvasLock&) = delete;
    TCanvasLock& operator=(const TCanvasLock&) = delete;

private:
    TCanvas& canvas_;
};

}  // namespace vcl
