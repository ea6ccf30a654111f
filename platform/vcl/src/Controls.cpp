// The window base classes: TControl, TGraphicControl, TWinControl,
// TCustomControl, TCustomButton and the shared window procedure.
#include <vcl/Controls.h>

#include <vcl/Application.h>
#include <vcl/Forms.h>
#include <vcl/Screen.h>

#include <rtl/CallbackGuard.h>
#include <rtl/ScopeExit.h>
#include <rtl/Unicode.h>

#include <windowsx.h>

#include <algorithm>
#include <set>

#include "Utf16Text.h"

namespace vcl {

namespace {

// The window property that points from a window to its object.
constexpr wchar_t kObjectProperty[] = L"LumoraControlObject";

// The object whose window of our own class is being created on this thread:
// the first messages (WM_GETMINMAXINFO, WM_NCCREATE) arrive before
// CreateWindowEx returns, and attach the window to it.
thread_local TWinControl* tCreating = nullptr;

// Window ids of child controls: unique in the process, so that a form can
// find any of its descendants by id.
int NextControlId()
{
    // Ids start at 100; once 0x7FFF has been handed out, next becomes 0x8000 and is reset to 100,
    // so numbering starts over.
    static int next = 100;
    int id = next++;
    if (next > 0x7FFF)
        next = 100;
    return id;
}

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

// Registers one of our window classes once per process.
void RegisterLayerClass(const std::wstring& name, UINT style)
{
    // Names already registered by this process are skipped; a class that the system already knows
    // counts as registered too.
    static std::set<std::wstring> registered;
    if (registered.count(name))
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = LayerWindowProc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The icon comes from the executable's own resource named MAINICON.
    wc.hIcon = LoadIconW(ModuleInstance(), L"MAINICON");
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw rtl::Exception("Cannot register the window class %s", {rtl::WideToUtf8(name)});
    registered.insert(name);
}

const TFont& DefaultFont()
{
    static TFont font;
    return font;
}

// The range runs from mouse move through the middle-button double click; wheel and extra-button
// messages lie above it and are not treated as mouse messages here.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK; }

}  // namespace

TShiftState KeyboardShiftState() noexcept
{
    TShiftState s = 0;
    // GetKeyState is negative while the key is held down.
    if (GetKeyState(VK_SHIFT) < 0)
        s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

TShiftState MouseShiftState(WPARAM keys) noexcept
{
    TShiftState s = 0;
    if (keys & MK_SHIFT)
        s |= ssShift;
    if (keys & MK_CONTROL)
        s |= ssCtrl;
    if (keys & MK_LBUTTON)
        s |= ssLeft;
    if (keys & MK_RBUTTON)
        s |= ssRight;
    if (keys & MK_MBUTTON)
        s |= ssMiddle;
    // The mouse message's key flags carry no Alt bit, so Alt is read from the keyboard state.
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

// ===========================================================================
// The shared window procedure

LRESULT CALLBACK LayerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Every window of ours carries a property pointing at its object; a window without one is
    // either being created right now or belongs to no object.
    auto* control = static_cast<TWinControl*>(GetPropW(hwnd, kObjectProperty));
    if (!control) {
        // Only a window of our own class is claimed during creation; a native control reaches this
        // procedure only after it is subclassed, by which time CreateWnd has already attached it.
        if (tCreating && !tCreating->native_) {
            control = tCreating;
            tCreating = nullptr;
            control->AttachHandle(hwnd);
        } else {
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }
    TMessage message{msg, wParam, lParam, 0};
    const LRESULT result = rtl::GuardCallback(control, LRESULT{0}, [&] {
        control->WndProc(message);
        return message.Result;
    });
    // The window is gone: the object forgets it (it may live on and create a
    // new window later).
    if (msg == WM_NCDESTROY && control->hwnd_ == hwnd)
        control->DetachHandle();
    return result;
}

// ===========================================================================
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl()
{
    // Leaving the parent here removes the control from the parent's lists, so the parent never
    // keeps a dangling pointer.
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent == this)
        throw EInvalidOperation("A control cannot be its own parent");
    // Moving a control takes two steps: RemoveControl clears parent_ and InsertControl sets it
    // again and runs JoinedParent.
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    bool resized = width != width_ || height != height_;
    // Invalidating before and after the change repaints both the old and the new area of the
    // parent.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    // Only aligned controls make the parent lay out again; Resize runs only when the size changed,
    // not on a pure move.
    if (parent_ && align_ != alNone)
        parent_->Realign();
    if (resized)
        Resize();
}

// A windowless control has no frame, so its client area is its whole bounds.
int TControl::ClientWidth() const { return width_; }
int TControl::ClientHeight() const { return height_; }

bool TControl::Showing() const noexcept
{
    // A control shows only when it and every ancestor are visible.
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (parent_) {
        // A windowless control is drawn on its parent, so it is the parent's area under it that
        // must repaint.
        if (HWND h = parent_->WindowHandle()) {
            RECT r = BoundsRect();
            InvalidateRect(h, &r, TRUE);
        }
        if (align_ != alNone)
            parent_->Realign();
    }
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Invalidate();
}

std::string TControl::Text() const { return caption_; }

void TControl::SetText(std::string_view text)
{
    if (caption_ == text)
        return;
    caption_ = std::string(text);
    Invalidate();
}

TColor TControl::Color() const noexcept
{
    if (parentColor_ && parent_)
        return parent_->Color();
    return color_;
}

void TControl::SetColor(TColor color)
{
    // The change is measured against the effective colour before inheritance is switched off: if a
    // control inherits red and is set to red, nothing is repainted.
    bool changed = color != Color();
    color_ = color;
    parentColor_ = false;
    if (changed)
        ColorChanged();
}

void TControl::SetParentColor(bool value)
{
    if (value == parentColor_)
        return;
    parentColor_ = value;
    ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

TFont& TControl::Font()
{
    if (!font_) {
        font_ = std::make_unique<TFont>();
        // A font edit made through this object ends inheritance; syncingFont_ keeps the copy from
        // the parent below from counting as such an edit.
        font_->OnChange = [this](rtl::TObject*) {
            if (syncingFont_)
                return;
            parentFont_ = false;
            FontChanged();
        };
    }
    // While inheriting, every call refreshes the private copy from the parent chain, so callers
    // always see the current inherited font.
    if (parentFont_) {
        syncingFont_ = true;
        font_->Assign(EffectiveFont());
        syncingFont_ = false;
    }
    return *font_;
}

const TFont& TControl::EffectiveFont() const
{
    // The chain ends at the first control that has its own font or no parent; with neither, the
    // shared default font is used.
    if (font_ && (!parentFont_ || !parent_))
        return *font_;
    if (parent_)
        return parent_->EffectiveFont();
    return DefaultFont();
}

void TControl::SetParentFont(bool value)
{
    if (value == parentFont_)
        return;
    parentFont_ = value;
    FontChanged();
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    if (parent_)
        parent_->Realign();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

HWND TControl::ParentHandle() const noexcept { return parent_ ? parent_->WindowHandle() : nullptr; }

// Only the control's own rectangle on the parent window is invalidated; without a parent window
// nothing happens.
void TControl::Invalidate()
{
    if (HWND h = ParentHandle()) {
        RECT r = BoundsRect();
        InvalidateRect(h, &r, TRUE);
    }
}

void TControl::Repaint()
{
    Invalidate();
    if (HWND h = ParentHandle())
        UpdateWindow(h);
}

void TControl::BringToFront()
{
    if (!parent_)
        return;
    // The end of controls_ is the front: painting runs forward, so later controls paint over
    // earlier ones, and hit testing searches backwards.
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    Invalidate();
}

void TControl::SendToBack()
{
    if (!parent_)
        return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    Invalidate();
}

POINT TControl::ClientToScreen(POINT p) const
{
    // The offsets of every ancestor are added; a windowed ancestor converts the rest with its real
    // window.
    p.x += left_;
    p.y += top_;
    return parent_ ? parent_->ClientToScreen(p) : p;
}

POINT TControl::ScreenToClient(POINT p) const
{
    if (parent_)
        p = parent_->ScreenToClient(p);
    p.x -= left_;
    p.y -= top_;
    return p;
}

TForm* TControl::ParentForm() const noexcept
{
    TForm* found = nullptr;
    // The loop keeps going after a match, so the outermost form wins: a form embedded in another
    // form's panel reports the outer form.
    for (TControl* c = const_cast<TControl*>(this); c; c = c->parent_)
        if (TForm* f = c->AsForm())
            found = f;
    return found;
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::Resize() { OnResize(this); }

void TControl::Loaded()
{
    TComponent::Loaded();
    Invalidate();
}

void TControl::WndProc(TMessage& m)
{
    // Only mouse messages are handled here; any other message goes to DefaultHandler.
    if (!IsMouseMessage(m.Msg)) {
        DefaultHandler(m);
        return;
    }
    int x = GET_X_LPARAM(m.LParam);
    int y = GET_Y_LPARAM(m.LParam);
    TShiftState shift = MouseShiftState(m.WParam);
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDOWN:
        // A click needs a left press first; a double click clears the flag, so the release after
        // it gives no second Click.
        clickPending_ = true;
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        clickPending_ = false;
        DblClick();
        MouseDown(mbLeft, shift | ssDouble, x, y);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_LBUTTONUP: {
        // The release must also fall inside the client area: pressing, dragging out to x = -3 and
        // releasing gives MouseUp but no Click.
        bool click = clickPending_ && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
        clickPending_ = false;
        if (click)
            Click();
        MouseUp(mbLeft, shift, x, y);
        break;
    }
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    default:
        break;
    }
    // Mouse messages are always reported as handled with a result of 0.
    m.Result = 0;
}

void TControl::DefaultHandler(TMessage& m) { m.Result = 0; }

// ===========================================================================
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

void TGraphicControl::Paint(TCanvas&) {}

void TGraphicControl::PaintOnParent(HDC dc, const RECT& update)
{
    // Nothing is painted for a hidden control or one that lies outside the update rectangle.
    if (!Visible())
        return;
    RECT bounds = BoundsRect(), overlap;
    if (!IntersectRect(&overlap, &bounds, &update))
        return;
    // The DC state is saved and restored on every exit path, so the viewport offset and clip set
    // below never leak into the parent's own painting or into the next control.
    int saved = SaveDC(dc);
    rtl::ScopeExit restore([dc, saved]() noexcept { RestoreDC(dc, saved); });
    POINT old;
    // Moving the viewport origin lets Paint draw from 0,0 at the control's top-left corner,
    // clipped to its size.
    OffsetViewportOrgEx(dc, Left(), Top(), &old);
    IntersectClipRect(dc, 0, 0, Width(), Height());
    TCanvas canvas(dc);
    canvas.Font().Assign(EffectiveFont());
    canvas.Brush().SetColor(Color());
    Paint(canvas);
}

bool TGraphicControl::TakesParentMouseAt(int x, int y) const noexcept
{
    // The point is in the parent's client coordinates, tested against the half-open bounds: x from
    // Left() up to, but not including, Left()+Width().
    return Visible() && x >= Left() && y >= Top() && x < Left() + Width() && y < Top() + Height();
}

// ===========================================================================
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner), controlId_(NextControlId()) {}

TWinControl::~TWinControl()
{
    // The children stay with their owner; they only lose their parent (their
    // windows go with ours).
    for (TControl* c : controls_)
        c->parent_ = nullptr;
    controls_.clear();
    tabList_.clear();
    // The window goes first, detached, so that no message of its destruction
    // (focus, size) reaches an object that is half destroyed.
    if (hwnd_) {
        HWND h = hwnd_;
        DetachHandle();
        DestroyWindow(h);
    }
    // Removing from the parent comes last, after the window has been detached.
    if (parent_)
        parent_->RemoveControl(this);
}

TWinControl* TWinControl::FromHandle(HWND hwnd) noexcept
{
    if (!hwnd)
        return nullptr;
    // Gives the object attached to a window of ours; for any other window it gives null.
    return static_cast<TWinControl*>(GetPropW(hwnd, kObjectProperty));
}

HWND TWinControl::Handle()
{
    // The window is made on first use, which can throw if creation fails.
    if (!hwnd_)
        CreateWnd();
    return hwnd_;
}

void TWinControl::AttachHandle(HWND hwnd) noexcept
{
    hwnd_ = hwnd;
    // The property is what LayerWindowProc, FromHandle and HandleReflected use to go from a window
    // to its object.
    SetPropW(hwnd, kObjectProperty, this);
}

void TWinControl::DetachHandle() noexcept
{
    if (!hwnd_)
        return;
    RemovePropW(hwnd_, kObjectProperty);
    // A subclassed native control gets its original procedure back, so messages that still arrive
    // are handled by the system class alone.
    if (native_ && defWndProc_)
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defWndProc_));
    hwnd_ = nullptr;
    mouseCapture_ = nullptr;
}

void TWinControl::DestroyHandle()
{
    if (!hwnd_)
        return;
    DestroyWnd();
    // If the window was not detached during destruction, the object is detached here so that hwnd_
    // never names a dead window.
    DestroyWindow(hwnd_);  // WM_NCDESTROY detaches the window from us
    if (hwnd_)
        DetachHandle();
}

int TWinControl::TabOrder() const noexcept
{
    if (!parent_)
        return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    // The tab order is the position in the parent's tabList_; without a parent, or when not
    // listed, it is -1.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!parent_)
        return;
    auto& list = parent_->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Out-of-range orders are clamped: with three other controls, 10 becomes 3 (last) and -2
    // becomes 0 (first).
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
    parent_->ApplyZOrder();
}

void TWinControl::SetParentWindow(HWND parentWindow)
{
    if (parentWindow == parentWindow_)
        return;
    parentWindow_ = parentWindow;
    // A foreign parent window matters only to a control without a parent control: its window is
    // recreated under the new parent window.
    if (!parent_) {
        if (hwnd_)
            DestroyHandle();
        CreateHandleIfReady();
    }
}

void TWinControl::InsertControl(TControl* control)
{
    // parent_ is set before JoinedParent, so the control can already reach its parent there.
    control->parent_ = this;
    controls_.push_back(control);
    control->JoinedParent();
    if (control->align_ != alNone)
        Realign();
}

void TWinControl::JoinedParent()
{
    // Joining the tab list also sets the window's z-order position later, and the window is
    // created at once if the parent already has one.
    Parent()->tabList_.push_back(this);
    CreateHandleIfReady();
}

void TWinControl::LeftParent() noexcept
{
    // A window cannot live without its parent window: destroy it; it is
    // created again when the control gets a new parent.
    if (hwnd_ && !parentWindow_)
        DestroyHandle();
}

void TWinControl::RemoveControl(TControl* control) noexcept
{
    // A control that is not a child of this one is ignored, so a repeated removal does nothing.
    if (control->parent_ != this)
        return;
    // Invalidating while still a child repaints the area the control leaves on the parent.
    control->Invalidate();
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    if (mouseCapture_ == control) {
        mouseCapture_ = nullptr;
        if (hwnd_ && GetCapture() == hwnd_)
            ReleaseCapture();
    }
    // Forms that point at the control (active control) forget it.
    for (TWinControl* p = this; p; p = p->parent_) {
        if (TForm* f = p->AsForm()) {
            TMessage removed{CM_CONTROLREMOVED, 0, reinterpret_cast<LPARAM>(control), 0};
            f->WndProc(removed);
        }
    }
    // parent_ is cleared before LeftParent runs, so the control no longer counts as a child while
    // its window is destroyed.
    control->parent_ = nullptr;
    control->LeftParent();
    if (control->align_ != alNone)
        Realign();
}

HWND TWinControl::ParentHandleForCreate()
{
    // Asking the parent for its Handle creates the parent's window, and its ancestors' windows,
    // when they are missing.
    if (parent_)
        return parent_->Handle();
    return parentWindow_;
}

void TWinControl::CreateHandleIfReady()
{
    // No window is made while loading; Loaded calls this again afterwards.
    if (hwnd_ || Loading())
        return;
    // A window is made only once the parent's window exists; unlike ParentHandleForCreate this
    // never forces the parent's window into being.
    if ((parent_ && parent_->hwnd_) || (!parent_ && parentWindow_))
        CreateWnd();
}

void TWinControl::CreateParams(TCreateParams& p)
{
    p.ClassName = L"LumoraControl";
    p.SubclassNative = false;
    p.ClassStyle = CS_DBLCLKS;
    p.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    p.ExStyle = 0;
    if (parent_ || parentWindow_) {
        p.Style |= WS_CHILD;
        // A child window uses controlId_ as its id, which is how HandleReflected finds it for
        // WM_MEASUREITEM.
        p.Menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId_));
    }
    if (Visible())
        p.Style |= WS_VISIBLE;
    if (!Enabled())
        p.Style |= WS_DISABLED;
    if (TabStop)
        p.Style |= WS_TABSTOP;
    p.X = Left();
    p.Y = Top();
    p.Width = Width();
    p.Height = Height();
    p.WndParent = ParentHandleForCreate();
    p.Caption = utf16::Widen(caption_);
}

void TWinControl::CreateSubClass(TCreateParams& p, const wchar_t* className)
{
    p.ClassName = className;
    p.SubclassNative = true;
}

void TWinControl::CreateWnd()
{
    TCreateParams p;
    CreateParams(p);
    // System classes such as BUTTON are not registered; native_ records whether the window is a
    // subclassed native control.
    if (!p.SubclassNative)
        RegisterLayerClass(p.ClassName, p.ClassStyle);
    native_ = p.SubclassNative;
    HWND h = nullptr;
    {
        // tCreating lets LayerWindowProc attach the window on its first message; the earlier value
        // is restored so that a window created while another is being created does not disturb it.
        TWinControl* previous = std::exchange(tCreating, this);
        rtl::ScopeExit restore([previous]() noexcept { tCreating = previous; });
        h = CreateWindowExW(p.ExStyle, p.ClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width, p.Height,
                            p.WndParent, p.Menu, ModuleInstance(), nullptr);
    }
    if (!h)
        throw rtl::Exception("Error creating window (%s, error %d)", {Name(), static_cast<int>(GetLastError())});
    // A native window is attached and then subclassed; defWndProc_ keeps its class procedure for
    // DefaultHandler and DetachHandle, and messages sent during its creation never reach the
    // object.
    if (native_) {
        AttachHandle(h);
        defWndProc_ =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LayerWindowProc)));
    } else if (hwnd_ != h) {
        AttachHandle(h);
    }
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont().Handle()), FALSE);
    // Windows may have placed or sized the window itself (CW_USEDEFAULT,
    // minimum sizes): keep the stored bounds true.
    RECT r;
    GetWindowRect(h, &r);
    // A child's bounds are kept relative to its parent's client area, so screen coordinates are
    // mapped back.
    if (HWND parentWnd = GetParent(h); parentWnd && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parentWnd, reinterpret_cast<POINT*>(&r), 2);
    UpdateBoundsFromWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // This order matters: the children need this window as their parent, and alignment needs the
    // children's final bounds.
    CreateWindowHandle();
    CreateChildHandles();
    AlignControls();
}

void TWinControl::CreateChildHandles()
{
    // The loop runs over a copy of tabList_, so changes to the list while a child is created do
    // not disturb it; windowless children are not in tabList_ and get no window.
    for (TWinControl* w : std::vector<TWinControl*>(tabList_))
        if (!w->hwnd_ && !w->Loading())
            w->CreateWnd();
    // Example: with tab list A, B, C, A is placed at the top, B after A and C after B.
    ApplyZOrder();
}

void TWinControl::ApplyZOrder()
{
    // The window children keep the z-order of the tab order, so the system's
    // own dialog navigation agrees with ours.
    HWND after = HWND_TOP;
    for (TWinControl* w : tabList_) {
        if (!w->hwnd_)
            continue;
        SetWindowPos(w->hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        after = w->hwnd_;
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    if (left == Left() && top == Top() && width == Width() && height == Height())
        return;
    bool resized = width != Width() || height != Height();
    // Without a window, alignment and Resize run here; with a window, SetWindowPos leads to
    // WM_SIZE and WM_MOVE, which update the bounds and do the same.
    UpdateBoundsFromWindow(left, top, width, height);
    if (hwnd_) {
        SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (resized) {
        AlignControls();
        Resize();
    }
    if (Parent() && Align() != alNone)
        Parent()->Realign();
}

void TWinControl::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    TControl::SetVisible(visible);
    if (hwnd_)
        ShowWindow(hwnd_, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TWinControl::SetEnabled(bool enabled)
{
    if (enabled == Enabled())
        return;
    TControl::SetEnabled(enabled);
    if (hwnd_)
        EnableWindow(hwnd_, enabled);
}

std::string TWinControl::Text() const
{
    // With a window, the text is read back from it, so changes the user made in the window are
    // seen; caption_ is not updated by this read.
    if (!hwnd_)
        return caption_;
    int n = GetWindowTextLengthW(hwnd_);
    std::wstring buffer(static_cast<size_t>(n) + 1, L'\0');
    // GetWindowTextLengthW can report more than is copied, so the buffer is cut to the count
    // actually written.
    n = GetWindowTextW(hwnd_, buffer.data(), n + 1);
    buffer.resize(static_cast<size_t>(std::max(n, 0)));
    return rtl::WideToUtf8(buffer);
}

void TWinControl::SetText(std::string_view text)
{
    caption_ = std::string(text);
    if (hwnd_)
        SetWindowTextW(hwnd_, utf16::Widen(text).c_str());
}

int TWinControl::ClientWidth() const
{
    if (!hwnd_)
        return Width();
    RECT r;
    GetClientRect(hwnd_, &r);
    return r.right - r.left;
}

int TWinControl::ClientHeight() const
{
    if (!hwnd_)
        return Height();
    RECT r;
    GetClientRect(hwnd_, &r);
    return r.bottom - r.top;
}

LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // With a window the message goes through SendMessageW and so reaches the window's procedure;
    // without one it is handled directly.
    if (hwnd_)
        return SendMessageW(hwnd_, msg, wParam, lParam);
    return TControl::Perform(msg, wParam, lParam);
}

void TWinControl::Invalidate()
{
    // A windowed control repaints its whole window, not a rectangle of its parent.
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, TRUE);
}

void TWinControl::Repaint()
{
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, TRUE);
        UpdateWindow(hwnd_);
    }
}

void TWinControl::BringToFront()
{
    // Only the window is moved; controls_ and tabList_ stay as they are, so the next ApplyZOrder
    // restores the tab-order z-order.
    if (hwnd_)
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack()
{
    if (hwnd_)
        SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

POINT TWinControl::ClientToScreen(POINT p) const
{
    if (!hwnd_)
        return TControl::ClientToScreen(p);
    ::ClientToScreen(hwnd_, &p);
    return p;
}

POINT TWinControl::ScreenToClient(POINT p) const
{
    if (!hwnd_)
        return TControl::ScreenToClient(p);
    ::ScreenToClient(hwnd_, &p);
    return p;
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    // Only children that inherit the colour are told; each passes the change on to its own
    // inheriting children.
    for (TControl* c : controls_)
        if (c->parentColor_)
            c->ColorChanged();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    if (hwnd_)
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont().Handle()), TRUE);
    for (TControl* c : controls_)
        if (c->parentFont_)
            c->FontChanged();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    CreateHandleIfReady();
}

void TWinControl::SetFocus()
{
    // The window is created first if needed, so this can throw.
    if (HWND h = Handle())
        ::SetFocus(h);
}

bool TWinControl::Focused() const noexcept { return hwnd_ && GetFocus() == hwnd_; }

bool TWinControl::CanFocus() const noexcept
{
    // Focus needs this control and every ancestor to be visible and enabled; a window is not
    // required.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

TWinControl* TWinControl::FindChildControl(HWND hwnd) const noexcept
{
    TWinControl* c = FromHandle(hwnd);
    if (!c)
        return nullptr;
    // Any descendant counts, not only a direct child.
    for (const TControl* p = c->Parent(); p; p = p->Parent())
        if (p == this)
            return c;
    return nullptr;
}

void TWinControl::Realign() { AlignControls(); }

void TWinControl::AlignControls()
{
    // Setting a child's bounds calls Realign on this parent again, so aligning_ stops that nested
    // layout from starting over.
    if (aligning_)
        return;
    bool any = std::any_of(controls_.begin(), controls_.end(), [](TControl* c) { return c->Align() != alNone; });
    if (!any)
        return;
    aligning_ = true;
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    AdjustClientRect(r);
    // Each pass takes a strip from the remaining rectangle. Example: for a 200x100 client, an
    // alTop child of height 20 gets (0,0,200,20), an alLeft child of width 50 gets (0,20,50,80),
    // and an alClient child gets the rest, (50,20,150,80).
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        // The loop runs over a copy because SetBounds can raise Resize handlers that change
        // controls_.
        for (TControl* c : std::vector<TControl*>(controls_)) {
            if (c->Align() != pass || !c->Visible())
                continue;
            int w = c->Width(), h = c->Height();
            switch (pass) {
            case alTop:
                c->SetBounds(r.left, r.top, r.right - r.left, h);
                r.top += h;
                break;
            case alBottom:
                c->SetBounds(r.left, r.bottom - h, r.right - r.left, h);
                r.bottom -= h;
                break;
            case alLeft:
                c->SetBounds(r.left, r.top, w, r.bottom - r.top);
                r.left += w;
                break;
            case alRight:
                c->SetBounds(r.right - w, r.top, w, r.bottom - r.top);
                r.right -= w;
                break;
            default:
                // Only alClient is clamped to 0; every alClient child gets the same remaining
                // rectangle.
                c->SetBounds(r.left, r.top, std::max(0L, r.right - r.left), std::max(0L, r.bottom - r.top));
                break;
            }
        }
    }
    aligning_ = false;
}

void TWinControl::EraseBackground(HDC dc)
{
    RECT r;
    GetClientRect(hwnd_, &r);
    // The whole client area is filled with the effective colour, which may be inherited.
    BrushHandle brush(CreateSolidBrush(ColorToRef(Color())));
    FillRect(dc, &r, brush.Get());
}

void TWinControl::PaintGraphicControls(HDC dc, const RECT& update)
{
    // Children paint in list order, so later ones cover earlier ones.
    for (TControl* c : std::vector<TControl*>(controls_))
        c->PaintOnParent(dc, update);
}

TControl* TWinControl::WindowlessControlAt(int x, int y) const noexcept
{
    // The search runs from the back of the list, so the control painted on top is found first.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->TakesParentMouseAt(x, y))
            return *it;
    return nullptr;
}

bool TWinControl::RouteMouseToGraphic(TMessage& m)
{
    if (!IsMouseMessage(m.Msg))
        return false;
    int x = GET_X_LPARAM(m.LParam);
    int y = GET_Y_LPARAM(m.LParam);
    // After a press, the captured control gets every mouse message, even outside its bounds, until
    // all buttons are up; a disabled or missing target leaves the message to this window.
    TControl* target = mouseCapture_ ? mouseCapture_ : WindowlessControlAt(x, y);
    if (!target || !target->Enabled())
        return false;
    bool down = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN ||
                m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK;
    bool up = m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP || m.Msg == WM_MBUTTONUP;
    if (down) {
        mouseCapture_ = target;
        SetCapture(hwnd_);
    }
    // Coordinates are made local to the target; a negative value such as -5 is stored as 0xFFFB
    // and turned back into -5 by GET_X_LPARAM.
    TMessage routed{m.Msg, m.WParam, MAKELPARAM(x - target->Left(), y - target->Top()), 0};
    HWND self = hwnd_;
    // On the last button release the capture ends before the target handles the message.
    if (up && (m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
        mouseCapture_ = nullptr;
        if (GetCapture() == self)
            ReleaseCapture();
    }
    target->WndProc(routed);
    m.Result = routed.Result;
    return true;
}

// Notifications that a parent window gets about a child window are handed to the child's object;
// any message not handled here goes through normal handling.
bool TWinControl::HandleReflected(TMessage& m)
{
    switch (m.Msg) {
    case WM_COMMAND: {
        HWND child = reinterpret_cast<HWND>(m.LParam);
        // A WM_COMMAND without a child window comes from a menu or an accelerator.
        if (!child)
            return OnMenuCommand(LOWORD(m.WParam));
        TWinControl* c = FromHandle(child);
        if (c && c != this && c->OnCommand(HIWORD(m.WParam))) {
            m.Result = 0;
            return true;
        }
        return false;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(m.LParam);
        TWinControl* c = header ? FromHandle(header->hwndFrom) : nullptr;
        LRESULT result = 0;
        if (c && c != this && c->OnNotify(header, result)) {
            m.Result = result;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR: {
        TWinControl* c = FromHandle(reinterpret_cast<HWND>(m.LParam));
        if (c && c != this) {
            if (HBRUSH b = c->OnCtlColor(reinterpret_cast<HDC>(m.WParam))) {
                m.Result = reinterpret_cast<LRESULT>(b);
                return true;
            }
        }
        return false;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        // Owner-drawn menu items are left to normal handling.
        if (item->CtlType == ODT_MENU)
            return false;
        TWinControl* c = FromHandle(item->hwndItem);
        if (c && c != this && c->OnDrawItem(item)) {
            m.Result = TRUE;
            return true;
        }
        return false;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
        if (item->CtlType == ODT_MENU || !hwnd_)
            return false;
        // WM_MEASUREITEM carries only the control id, so the child is found by the id it was
        // created with.
        TWinControl* c = FromHandle(GetDlgItem(hwnd_, static_cast<int>(item->CtlID)));
        if (c && c != this && c->OnMeasureItem(item)) {
            m.Result = TRUE;
            return true;
        }
        return false;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        TWinControl* c = FromHandle(reinterpret_cast<HWND>(m.LParam));
        if (c && c != this && c->OnScroll(m.Msg, LOWORD(m.WParam))) {
            m.Result = 0;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(WORD& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(wchar_t& key) { OnKeyPress(this, key); }

void TWinControl::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (HandleReflected(m))
            return;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        if (HandleKey(m))
            return;
        break;
    case WM_SETFOCUS:
        DefaultHandler(m);
        // The parent form learns of the focus change before DoEnter runs; a form that gets focus
        // itself sends nothing.
        if (TForm* f = ParentForm(); f && f != this) {
            TMessage focused{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this), 0};
            f->WndProc(focused);
        }
        DoEnter();
        return;
    case WM_KILLFOCUS: {
        DefaultHandler(m);
        // focusTakenBy_ names the window getting focus only while DoExit runs, and is cleared even
        // if DoExit throws.
        focusTakenBy_ = reinterpret_cast<HWND>(m.WParam);
        rtl::ScopeExit forget([this]() noexcept { focusTakenBy_.reset(); });
        DoExit();
        return;
    }
    case WM_SIZE:
    case WM_MOVE: {
        DefaultHandler(m);
        if (!hwnd_)
            return;
        RECT r;
        GetWindowRect(hwnd_, &r);
        if (HWND p = GetParent(hwnd_); p && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
            MapWindowPoints(HWND_DESKTOP, p, reinterpret_cast<POINT*>(&r), 2);
        // Every WM_SIZE counts as a resize, so layout and Resize run on each one; a WM_MOVE only
        // updates the bounds.
        bool resized = (r.right - r.left) != Width() || (r.bottom - r.top) != Height() || m.Msg == WM_SIZE;
        UpdateBoundsFromWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (m.Msg == WM_SIZE && resized) {
            AlignControls();
            Resize();
        }
        return;
    }
    case WM_ERASEBKGND:
        // Native controls erase and paint themselves through their own class procedure.
        if (!native_) {
            EraseBackground(reinterpret_cast<HDC>(m.WParam));
            m.Result = 1;
            return;
        }
        break;
    case WM_PAINT:
        if (!native_) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            {
                TCanvas canvas(dc);
                canvas.Font().Assign(EffectiveFont());
                canvas.Brush().SetColor(Color());
                PaintWindow(canvas);
            }
            PaintGraphicControls(dc, ps.rcPaint);
            EndPaint(hwnd_, &ps);
            m.Result = 0;
            return;
        }
        break;
    case WM_SETCURSOR:
        // A screen-wide cursor other than the default overrides every window's cursor.
        if (Screen->Cursor() != crDefault) {
            ::SetCursor(CursorHandle(Screen->Cursor()));
            m.Result = TRUE;
            return;
        }
        break;
    default:
        break;
    }
    if (IsMouseMessage(m.Msg)) {
        // Windowless children get the mouse message first; only what they do not take reaches this
        // window.
        if (!native_ && RouteMouseToGraphic(m))
            return;
        if (native_) {
            // Native controls raise their own click notifications; the mouse
            // events are raised for them too.
            int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            TShiftState shift = MouseShiftState(m.WParam);
            switch (m.Msg) {
            case WM_LBUTTONDOWN:
                MouseDown(mbLeft, shift, x, y);
                break;
            case WM_RBUTTONDOWN:
                MouseDown(mbRight, shift, x, y);
                break;
            case WM_MBUTTONDOWN:
                MouseDown(mbMiddle, shift, x, y);
                break;
            case WM_LBUTTONUP:
                MouseUp(mbLeft, shift, x, y);
                break;
            case WM_RBUTTONUP:
                MouseUp(mbRight, shift, x, y);
                break;
            case WM_MBUTTONUP:
                MouseUp(mbMiddle, shift, x, y);
                break;
            case WM_MOUSEMOVE:
                MouseMove(shift, x, y);
                break;
            default:
                break;
            }
            DefaultHandler(m);
            return;
        }
        // The window captures the mouse on a press, so it still gets the release outside its
        // bounds; the capture ends with the last button.
        if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN)
            SetCapture(hwnd_);
        HWND self = hwnd_;
        if ((m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP || m.Msg == WM_MBUTTONUP) &&
            (m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == self)
            ReleaseCapture();
        // TControl::WndProc turns the message into mouse events and the Click logic.
        TControl::WndProc(m);
        return;
    }
    DefaultHandler(m);
}

void TWinControl::DefaultHandler(TMessage& m)
{
    if (!hwnd_) {
        m.Result = 0;
        return;
    }
    // A native control's messages go to its original class procedure; windows of our own class use
    // the default procedure.
    if (native_ && defWndProc_)
        m.Result = CallWindowProcW(defWndProc_, hwnd_, m.Msg, m.WParam, m.LParam);
    else
        m.Result = DefWindowProcW(hwnd_, m.Msg, m.WParam, m.LParam);
}

// ===========================================================================
// TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

// ===========================================================================
// TCustomButton

TCustomButton::TCustomButton(TComponent* owner) : TWinControl(owner)
{
    // A new button is 75 by 25 at the origin and is a tab stop.
    SetBounds(0, 0, 75, 25);
    TabStop = true;
}

void TCustomButton::SetDefault(bool value)
{
    if (value == default_)
        return;
    default_ = value;
    // A button that already has a window changes its style at once; otherwise CreateParams picks
    // the style when the window is made.
    if (HWND h = WindowHandle())
        SendMessageW(h, BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TCustomButton::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    // The base parameters are kept, but the window becomes a native BUTTON that is subclassed
    // after creation.
    CreateSubClass(p, L"BUTTON");
    p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

bool TCustomButton::OnCommand(WORD code)
{
    // BN_CLICKED is reported as handled even while notifications are suppressed, so no other code
    // acts on it.
    if (code == BN_CLICKED) {
        if (!NotificationsSuppressed())
            Click();
        return true;
    }
    return false;
}

void TCustomButton::Click()
{
    // The parent form's modal result is set before the OnClick handler runs.
    if (ModalResult != mrNone)
        if (TForm* f = ParentForm())
            f->SetModalResult(ModalResult);
    TWinControl::Click();
}

}  // namespace vcl
