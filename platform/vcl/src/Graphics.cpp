// Colours, drawing tools and the canvas.
#include <vcl/Graphics.h>

#include "Utf16Text.h"

#include <rtl/Unicode.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace vcl {

namespace {

// Pixels per inch of the screen, for converting between points and pixels.
int ScreenPixelsPerInch()
{
    // Without a screen DC, or with a non-positive answer, 96 is used.
    WindowDC screen(nullptr);
    int ppi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return ppi > 0 ? ppi : 96;
}

std::vector<POINT> ToPOINTs(std::span<const TPoint> points)
{
    std::vector<POINT> out;
    out.reserve(points.size());
    for (const TPoint& p : points)
        out.push_back(POINT{p.X, p.Y});
    return out;
}

}  // namespace

// ============================================================== colours

TColor ColorToRGB(TColor color)
{
    // A system colour keeps its index in the low byte, which picks the GetSysColor entry; other
    // colours pass through unchanged.
    if (IsSystemColor(color))
        return static_cast<TColor>(GetSysColor(static_cast<int>(static_cast<std::uint32_t>(color) & 0xFF)));
    return color;
}

// The mask keeps only the red, green and blue bytes, so no flag bits of the high byte reach GDI.
COLORREF ColorToRef(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)) & 0x00FFFFFFu; }

// ============================================================== tools

void TGraphicsObject::Changed()
{
    // The owning canvas hears of the change before OnChange, so it can deselect the old handle
    // before anything recreates it.
    if (owner_)
        owner_->ToolChanged(*this);
    OnChange(this);
}

// ---------------------------------------------------------------- TFont

TFont::TFont() : color_(clWindowText), pixelsPerInch_(ScreenPixelsPerInch())
{
    // The default size is 8 points, and a negative height asks GDI for character height: at 96
    // ppi, -MulDiv(8, 96, 72) = -11 pixels.
    logFont_.lfHeight = -MulDiv(8, pixelsPerInch_, 72);
    logFont_.lfWeight = FW_NORMAL;
    logFont_.lfCharSet = DEFAULT_CHARSET;
    logFont_.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logFont_.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont_.lfQuality = DEFAULT_QUALITY;
    logFont_.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcscpy_s(logFont_.lfFaceName, L"Tahoma");
}

TFont::~TFont() = default;

void TFont::Modified()
{
    // The handle is only marked stale, and Handle builds the new font on next use.
    handleStale_ = true;
    Changed();
}

void TFont::Assign(const TFont& source)
{
    if (&source == this)
        return;
    logFont_ = source.logFont_;
    color_ = source.color_;
    // Copying the pixels per inch makes Size report the same point size as the source.
    pixelsPerInch_ = source.pixelsPerInch_;
    Modified();
}

std::string TFont::Name() const
{
    // The face name is read up to its first null, or up to the full array if there is none.
    return rtl::WideToUtf8(std::wstring_view(logFont_.lfFaceName, wcsnlen(logFont_.lfFaceName, LF_FACESIZE)));
}

void TFont::SetName(std::string_view name)
{
    std::wstring wide = utf16::Widen(name);
    // Names are cut to LF_FACESIZE - 1 UTF-16 units so that the last element stays a terminator.
    if (wide.size() > LF_FACESIZE - 1)
        wide.resize(LF_FACESIZE - 1);
    if (wide == std::wstring_view(logFont_.lfFaceName, wcsnlen(logFont_.lfFaceName, LF_FACESIZE)))
        return;
    // The whole array is cleared before copying, so nothing of a longer old name remains.
    std::fill(std::begin(logFont_.lfFaceName), std::end(logFont_.lfFaceName), L'\0');
    std::copy(wide.begin(), wide.end(), logFont_.lfFaceName);
    Modified();
}

void TFont::SetHeight(int height)
{
    if (height == logFont_.lfHeight)
        return;
    logFont_.lfHeight = height;
    Modified();
}

// Converts the height back to points: -MulDiv(-11, 72, 96) = 8. A positive height, which means
// cell height, gives a negative size.
int TFont::Size() const { return -MulDiv(logFont_.lfHeight, 72, pixelsPerInch_); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, pixelsPerInch_, 72)); }

void TFont::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    Changed();  // the HFONT does not carry the colour
}

TFontStyles TFont::Style() const
{
    TFontStyles s;
    // Any weight from FW_BOLD up counts as bold, while SetStyle writes only FW_BOLD or FW_NORMAL,
    // so other weights are replaced on a style change.
    if (logFont_.lfWeight >= FW_BOLD)
        s.Include(fsBold);
    if (logFont_.lfItalic)
        s.Include(fsItalic);
    if (logFont_.lfUnderline)
        s.Include(fsUnderline);
    if (logFont_.lfStrikeOut)
        s.Include(fsStrikeOut);
    return s;
}

void TFont::SetStyle(TFontStyles style)
{
    // The comparison uses the derived style, so a weight of 600 with no other style stays as it is
    // when set to an empty style.
    if (style == Style())
        return;
    logFont_.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    logFont_.lfItalic = style.Contains(fsItalic) ? TRUE : FALSE;
    logFont_.lfUnderline = style.Contains(fsUnderline) ? TRUE : FALSE;
    logFont_.lfStrikeOut = style.Contains(fsStrikeOut) ? TRUE : FALSE;
    Modified();
}

void TFont::SetCharset(BYTE charset)
{
    if (charset == logFont_.lfCharSet)
        return;
    logFont_.lfCharSet = charset;
    Modified();
}

TFontPitch TFont::Pitch() const
{
    // The low two bits hold the pitch; SetPitch keeps the family bits above them.
    switch (logFont_.lfPitchAndFamily & 0x03) {
    case VARIABLE_PITCH:
        return fpVariable;
    case FIXED_PITCH:
        return fpFixed;
    default:
        return fpDefault;
    }
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch == Pitch())
        return;
    BYTE bits = pitch == fpVariable ? VARIABLE_PITCH : pitch == fpFixed ? FIXED_PITCH : DEFAULT_PITCH;
    logFont_.lfPitchAndFamily = static_cast<BYTE>((logFont_.lfPitchAndFamily & ~0x03) | bits);
    Modified();
}

void TFont::SetOrientation(int tenthsOfDegree)
{
    // Escapement and orientation are always set together to the same angle.
    if (tenthsOfDegree == logFont_.lfEscapement && tenthsOfDegree == logFont_.lfOrientation)
        return;
    logFont_.lfEscapement = tenthsOfDegree;
    logFont_.lfOrientation = tenthsOfDegree;
    Modified();
}

void TFont::SetPixelsPerInch(int ppi)
{
    // Non-positive values are ignored. The handle is not marked stale, because only the point
    // conversions use this value.
    if (ppi > 0)
        pixelsPerInch_ = ppi;
}

void TFont::SetLogFont(const LOGFONTW& logFont)
{
    logFont_ = logFont;
    Modified();
}

HFONT TFont::Handle() const
{
    // The handle is built lazily and cached until the next change, even though the method is
    // const.
    if (handleStale_ || !handle_) {
        HFONT font = CreateFontIndirectW(&logFont_);
        if (!font)
            throw EOutOfResources("Cannot create the font \"%s\"", {Name()});
        handle_.Reset(font);
        handleStale_ = false;
    }
    return handle_.Get();
}

void TFont::SetHandle(HFONT font)
{
    LOGFONTW lf{};
    // A handle that GetObjectW cannot describe as a LOGFONTW is rejected and deleted, because the
    // font takes ownership of the handle it is given.
    if (!font || GetObjectW(font, sizeof lf, &lf) != sizeof lf) {
        if (font)
            DeleteObject(font);
        throw EOutOfResources("Not a font handle");
    }
    logFont_ = lf;
    handleStale_ = true;
    Changed();  // the canvas takes the old handle out of its DC first
    handle_.Reset(font);
    // Clearing the stale flag after storing makes Handle return this handle instead of building
    // one from the copied description.
    handleStale_ = false;
}

// ---------------------------------------------------------------- TBrush

void TBrush::Modified()
{
    handleStale_ = true;
    Changed();
}

void TBrush::Assign(const TBrush& source)
{
    if (&source == this)
        return;
    color_ = source.color_;
    style_ = source.style_;
    Modified();
}

void TBrush::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    Modified();
}

void TBrush::SetStyle(TBrushStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    Modified();
}

HBRUSH TBrush::Handle() const
{
    // A clear brush uses the stock null brush, and never creates or caches a handle of its own.
    if (style_ == bsClear)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (handleStale_ || !handle_) {
        COLORREF ref = ColorToRef(color_);
        HBRUSH brush = nullptr;
        switch (style_) {
        case bsHorizontal:
            brush = CreateHatchBrush(HS_HORIZONTAL, ref);
            break;
        case bsVertical:
            brush = CreateHatchBrush(HS_VERTICAL, ref);
            break;
        case bsFDiagonal:
            brush = CreateHatchBrush(HS_FDIAGONAL, ref);
            break;
        case bsBDiagonal:
            brush = CreateHatchBrush(HS_BDIAGONAL, ref);
            break;
        case bsCross:
            brush = CreateHatchBrush(HS_CROSS, ref);
            break;
        case bsDiagCross:
            brush = CreateHatchBrush(HS_DIAGCROSS, ref);
            break;
        default:
            // Solid and any other unlisted style give a solid brush in the brush colour.
            brush = CreateSolidBrush(ref);
            break;
        }
        if (!brush)
            throw EOutOfResources("Cannot create a brush");
        handle_.Reset(brush);
        handleStale_ = false;
    }
    return handle_.Get();
}

// ---------------------------------------------------------------- TPen

void TPen::Modified()
{
    handleStale_ = true;
    Changed();
}

void TPen::Assign(const TPen& source)
{
    if (&source == this)
        return;
    color_ = source.color_;
    width_ = source.width_;
    style_ = source.style_;
    mode_ = source.mode_;
    Modified();
}

void TPen::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    Modified();
}

void TPen::SetWidth(int width)
{
    // Widths below one become one, so 0 and negative values give a one-pixel pen.
    width = std::max(width, 1);
    if (width == width_)
        return;
    width_ = width;
    Modified();
}

void TPen::SetStyle(TPenStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    Modified();
}

void TPen::SetMode(TPenMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    Changed();  // the mode is a DC setting, not part of the HPEN
}

HPEN TPen::Handle() const
{
    if (handleStale_ || !handle_) {
        int style = PS_SOLID;
        switch (style_) {
        case psDash:
            style = PS_DASH;
            break;
        case psDot:
            style = PS_DOT;
            break;
        case psDashDot:
            style = PS_DASHDOT;
            break;
        case psDashDotDot:
            style = PS_DASHDOTDOT;
            break;
        case psClear:
            style = PS_NULL;
            break;
        case psInsideFrame:
            style = PS_INSIDEFRAME;
            break;
        default:
            break;
        }
        // System colours are resolved through ColorToRef when the pen is made.
        HPEN pen = CreatePen(style, width_, ColorToRef(color_));
        if (!pen)
            throw EOutOfResources("Cannot create a pen");
        handle_.Reset(pen);
        handleStale_ = false;
    }
    return handle_.Get();
}

// ============================================================== TGraphic

void TGraphic::LoadFromFile(std::string_view fileName)
{
    // fmShareDenyWrite keeps other writers out while the picture is read.
    rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    try {
        LoadFromStream(stream);
    } catch (EInvalidGraphic& e) {
        // Only graphic-format errors get the file name added; errors from opening the file
        // propagate unchanged.
        e.SetMessage(rtl::Format("Cannot read the picture \"%s\": %s", {fileName, e.Message()}));
        throw;
    }
}

void TGraphic::SaveToFile(std::string_view fileName) const
{
    // Encoded in memory first: a picture that cannot be saved leaves an
    // existing file untouched.
    rtl::TMemoryStream encoded;
    SaveToStream(encoded);
    encoded.SaveToFile(fileName);
}

// ============================================================== TCanvas

TCanvas::TCanvas()
{
    // The canvas registers as owner of its three tools so that their changes reach ToolChanged.
    font_.owner_ = this;
    brush_.owner_ = this;
    pen_.owner_ = this;
}

TCanvas::TCanvas(HDC borrowed) : TCanvas() { SetHandle(borrowed); }

TCanvas::~TCanvas()
{
    // The DC's original objects go back before the tools and their handles are destroyed. Clearing
    // owner_ stops notifications from reaching a canvas that no longer exists.
    RestoreDCObjects();
    font_.owner_ = nullptr;
    brush_.owner_ = nullptr;
    pen_.owner_ = nullptr;
}

HDC TCanvas::Handle()
{
    // CreateHandle lets a canvas make its own DC; if none results, drawing is refused with an
    // exception.
    if (!dc_)
        CreateHandle();
    if (!dc_)
        throw EOutOfResources("Canvas does not allow drawing");
    return dc_;
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == dc_)
        return;
    // The old DC gets its original objects back before the canvas lets go of it.
    RestoreDCObjects();
    dc_ = dc;
}

HDC TCanvas::DetachHandle()
{
    RestoreDCObjects();
    // The DC is returned with its own objects selected again, and the canvas is left without one.
    return std::exchange(dc_, nullptr);
}

void TCanvas::RestoreDCObjects()
{
    if (dc_) {
        // Each original is reselected only if the canvas had swapped in its own tool. Afterwards
        // no tool of this canvas is selected into any DC.
        if (fontSelected_ && dcFont_)
            SelectObject(dc_, dcFont_);
        if (brushSelected_ && dcBrush_)
            SelectObject(dc_, dcBrush_);
        if (penSelected_ && dcPen_)
            SelectObject(dc_, dcPen_);
    }
    fontSelected_ = brushSelected_ = penSelected_ = false;
    dcFont_ = dcBrush_ = dcPen_ = nullptr;
}

// All three tools are selected again at the next drawing call.
void TCanvas::Refresh() { RestoreDCObjects(); }

void TCanvas::ToolChanged(TGraphicsObject& tool)
{
    // Put the DC's own object back before the tool replaces its handle: GDI
    // cannot delete an object that is still selected.
    if (!dc_)
        return;
    if (&tool == &font_ && fontSelected_) {
        SelectObject(dc_, dcFont_);
        fontSelected_ = false;
        dcFont_ = nullptr;
    } else if (&tool == &brush_ && brushSelected_) {
        SelectObject(dc_, dcBrush_);
        brushSelected_ = false;
        dcBrush_ = nullptr;
    } else if (&tool == &pen_ && penSelected_) {
        SelectObject(dc_, dcPen_);
        penSelected_ = false;
        dcPen_ = nullptr;
    }
}

void TCanvas::RequireFont()
{
    HDC dc = Handle();
    // The first selection records the DC's original font, and later selections keep that record,
    // so the font restored is the DC's own and not a tool font.
    if (!fontSelected_) {
        HGDIOBJ previous = SelectObject(dc, font_.Handle());
        if (!dcFont_)
            dcFont_ = previous;
        fontSelected_ = true;
    }
    // The text colour is set on every call, because a colour change does not mark the font handle
    // stale.
    SetTextColor(dc, ColorToRef(font_.Color()));
}

void TCanvas::RequireBrush()
{
    HDC dc = Handle();
    if (!brushSelected_) {
        HGDIOBJ previous = SelectObject(dc, brush_.Handle());
        if (!dcBrush_)
            dcBrush_ = previous;
        brushSelected_ = true;
    }
    // The background mode follows the brush: text and hatch gaps are transparent over a clear
    // brush and drawn in the brush colour otherwise.
    if (brush_.Style() == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRef(brush_.Color()));
    }
}

void TCanvas::RequirePen()
{
    HDC dc = Handle();
    if (!penSelected_) {
        HGDIOBJ previous = SelectObject(dc, pen_.Handle());
        if (!dcPen_)
            dcPen_ = previous;
        penSelected_ = true;
    }
    // The pen mode maps to a raster operation that is set on each call; unlisted modes draw with
    // R2_COPYPEN.
    int rop = R2_COPYPEN;
    switch (pen_.Mode()) {
    case pmNot:
        rop = R2_NOT;
        break;
    case pmXor:
        rop = R2_XORPEN;
        break;
    case pmNotXor:
        rop = R2_NOTXORPEN;
        break;
    case pmMerge:
        rop = R2_MERGEPEN;
        break;
    case pmMask:
        rop = R2_MASKPEN;
        break;
    default:
        break;
    }
    SetROP2(dc, rop);
}

TRect TCanvas::ClipRect()
{
    RECT r{};
    GetClipBox(Handle(), &r);
    return TRect::FromRECT(r);
}

TPoint TCanvas::PenPos()
{
    POINT p{};
    GetCurrentPositionEx(Handle(), &p);
    return {p.x, p.y};
}

// Moving needs no pen; only the DC's current position changes.
void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y)
{
    // RequirePen fetches the handle, so dc_ is set by the time the raw GDI call uses it.
    RequirePen();
    ::LineTo(dc_, x, y);
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    RequirePen();
    std::vector<POINT> pts = ToPOINTs(points);
    ::Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    RequirePen();
    RequireBrush();
    std::vector<POINT> pts = ToPOINTs(points);
    ::Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    RequirePen();
    RequireBrush();
    ::Rectangle(dc_, x1, y1, x2, y2);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    RequirePen();
    RequireBrush();
    ::Ellipse(dc_, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    RequirePen();
    RequireBrush();
    ::RoundRect(dc_, x1, y1, x2, y2, cornerWidth, cornerHeight);
}

void TCanvas::FillRect(const TRect& r)
{
    RequireBrush();
    // The brush handle is passed directly and the pen is not used; FrameRect below also draws its
    // one-pixel border with the brush.
    RECT rc = r.ToRECT();
    ::FillRect(dc_, &rc, brush_.Handle());
}

void TCanvas::FrameRect(const TRect& r)
{
    RequireBrush();
    RECT rc = r.ToRECT();
    ::FrameRect(dc_, &rc, brush_.Handle());
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    RequireFont();
    // The brush gives the text background: opaque in its colour, or transparent when it is clear.
    RequireBrush();
    std::wstring wide = utf16::Widen(text);
    ExtTextOutW(dc_, x, y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    // The current position moves to the end of the text, so a following LineTo starts there.
    MoveToEx(dc_, x + size.cx, y, nullptr);
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text)
{
    RequireFont();
    RequireBrush();
    std::wstring wide = utf16::Widen(text);
    RECT rc = r.ToRECT();
    // The rectangle clips the text and, unless the brush is clear, is also filled with the
    // background colour.
    UINT options = ETO_CLIPPED | (brush_.Style() == bsClear ? 0u : static_cast<UINT>(ETO_OPAQUE));
    ExtTextOutW(dc_, x, y, options, &rc, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
}

int TCanvas::DrawText(TRect& r, std::string_view text, UINT format)
{
    RequireFont();
    RequireBrush();
    std::wstring wide = utf16::Widen(text);
    RECT rc = r.ToRECT();
    // DrawTextW can change the rectangle, as with DT_CALCRECT, and the changed bounds are copied
    // back to the caller.
    int height = ::DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &rc, format);
    r = TRect::FromRECT(rc);
    return height;
}

TSize TCanvas::TextExtent(std::string_view text)
{
    RequireFont();
    std::wstring wide = utf16::Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    return {size.cx, size.cy};
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    // An empty graphic draws nothing; otherwise it fills a rectangle of its own size at x, y.
    if (graphic.Empty())
        return;
    graphic.DrawTo(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& dest, const TGraphic& graphic)
{
    if (graphic.Empty())
        return;
    graphic.DrawTo(*this, dest);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    // Both canvases are locked together, and std::scoped_lock takes the two locks without
    // deadlocking against another copy that takes them in reverse.
    std::scoped_lock locks(lock_, source.lock_);
    HDC target = Handle();
    HDC from = source.Handle();
    GdiFlush();  // the source may hold drawing that GDI has not done yet
    // Equal sizes copy pixel for pixel with BitBlt.
    if (dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height()) {
        BitBlt(target, dest.Left, dest.Top, dest.Width(), dest.Height(), from, sourceRect.Left, sourceRect.Top,
               copyMode_);
        return;
    }
    // Shrinking averages the pixels; enlarging repeats them.
    bool shrinking = std::abs(dest.Width()) < std::abs(sourceRect.Width()) ||
                     std::abs(dest.Height()) < std::abs(sourceRect.Height());
    // HALFTONE needs the brush origin reset, hence the SetBrushOrgEx calls around the copy. The
    // stretch mode and the origin are both restored afterwards.
    int previousMode = SetStretchBltMode(target, shrinking ? HALFTONE : COLORONCOLOR);
    POINT previousOrigin{};
    SetBrushOrgEx(target, 0, 0, &previousOrigin);
    StretchBlt(target, dest.Left, dest.Top, dest.Width(), dest.Height(), from, sourceRect.Left, sourceRect.Top,
               sourceRect.Width(), sourceRect.Height(), copyMode_);
    SetBrushOrgEx(target, previousOrigin.x, previousOrigin.y, nullptr);
    // A zero previous mode means SetStretchBltMode failed, so there is nothing to restore.
    if (previousMode)
        SetStretchBltMode(target, previousMode);
}

TColor TCanvas::Pixel(int x, int y)
{
    // Pending GDI drawing is flushed so that the read sees it.
    GdiFlush();
    return static_cast<TColor>(::GetPixel(Handle(), x, y));
}

// SetPixelV sets the nearest colour without reporting which one it used.
void TCanvas::SetPixel(int x, int y, TColor color) { ::SetPixelV(Handle(), x, y, ColorToRef(color)); }

// ============================================================== TWindowCanvas

TWindowCanvas::TWindowCanvas(HWND hwnd) : windowDC_(hwnd) { SetHandle(windowDC_.Get()); }

// Without this, ~TCanvas would restore objects into a DC that windowDC_ has already released,
// because derived members are destroyed before the base.
TWindowCanvas::~TWindowCanvas() { DetachHandle(); }

}  // namespace vcl
