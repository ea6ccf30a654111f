// The window base classes of the component layer: every control and every
// form derives from one of these.
//   TControl         a component with a place inside a parent: bounds, align,
//                    visibility, caption, hint, colour, font, mouse/key events
//   TGraphicControl  a control without a window of its own; its parent paints
//                    it (Paint) and routes the mouse to it (labels, shapes,
//                    speed buttons, bevels, images)
//   TWinControl      a control that owns one HWND and can host children; it
//                    creates its window from CreateParams, either of our own
//                    window class or of a native class (BUTTON, EDIT, ...)
//                    that it subclasses
//   TCustomControl   a TWinControl of our own class that paints itself (Paint)
//   TNotifyGuard     RAII: native notifications of a control are ignored
//                    while a value is set from code
//   AssignChanged    the "change-only" helper for setters
//   TMessage, TShiftState, TMouseButton, TAlign, TCreateParams, the event types
//
// How a window reaches its object: one static window procedure serves every
// window of the layer. It finds the object through a window property (set
// while the window is created for our own classes, right after creation for
// subclassed native ones) and calls the virtual WndProc. WndProc does the
// layer's standard work (reflection, mouse, keys, align, painting of graphic
// children) and ends in DefaultHandler, which calls the native class's
// original procedure or DefWindowProc. The static procedure runs it through
// rtl::GuardCallback: any exception thrown by an override or an event handler
// goes to the application's handler (Application->HandleException); none
// crosses into Windows.
//
// The base classes ask, they do not cast: a control learns whether an
// ancestor is a form through AsForm, and tells its form about focus and
// removal with the layer's messages (CM_FOCUSCHANGED, CM_CONTROLREMOVED),
// which the form answers in its WndProc. What differs between windowed and
// windowless children (joining and leaving a parent, painting on the
// parent, taking the parent's mouse) is a virtual hook each one overrides.
//
// Writing a native control (the pattern for TButton, TEdit, TCheckBox, ...):
//
//   class TButton : public TWinControl {
//   public:
//       explicit TButton(rtl::TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 75, 25); TabStop = true; }
//   protected:
//       void CreateParams(TCreateParams& p) override {
//           TWinControl::CreateParams(p);
//           CreateSubClass(p, L"BUTTON");          // native class, subclassed
//           p.Style |= BS_PUSHBUTTON;
//       }
//       // WM_COMMAND from the native button arrives here (reflected by the parent).
//       bool OnCommand(WORD code) override { if (code == BN_CLICKED) { Click(); return true; } return false; }
//   };
//
// Reflection: WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM
// and WM_H/VSCROLL with a child window are given to that child's object first
// (OnCommand / OnNotify / OnCtlColor / OnDrawItem / OnScroll). WM_COMMAND from
// a menu or accelerator (no child window) goes to OnMenuCommand of the window.
//
// Change-only events: a setter compares before it raises its event, and a
// native control's own notification is ignored while the code sets its value:
//
//   void TEdit::SetText(std::string_view t) {
//       if (Text() == t) return;               // no change: no event
//       { TNotifyGuard quiet(*this); TWinControl::SetText(t); }   // EN_CHANGE ignored
//       Change();                               // OnChange exactly once
//   }
//   bool TEdit::OnCommand(WORD code) { if (code == EN_CHANGE && !NotificationsSuppressed()) Change(); return true; }
//
// Windows are created lazily: a TWinControl gets its window when its parent
// has one and it is not loading, or when Handle() is asked for. Children are
// created in the order they were parented, which is the tab order and the
// z-order (the first child is at the top); TabOrder can change it afterwards.
#pragma once

#include <rtl/Component.h>
#include <rtl/Event.h>

#include <vcl/Graphics.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

using rtl::TComponent;
using rtl::TNotifyEvent;
using rtl::TObject;

class TWinControl;
class TForm;
class TApplication;

// A message as the layer dispatches it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Private messages of the layer (above WM_APP's range used by programs).
// CM_FOCUSCHANGED and CM_CONTROLREMOVED go straight to the form's WndProc
// (never through the system) and carry the control in LParam.
enum : UINT {
    CM_BASE = WM_APP + 0x3000,
    CM_RELEASE = CM_BASE + 1,         // a form frees itself (TForm::Release)
    CM_DIALOGKEY = CM_BASE + 2,       // reserved
    CM_FOCUSCHANGED = CM_BASE + 3,    // to a form: its control (TWinControl*) got the focus
    CM_CONTROLREMOVED = CM_BASE + 4,  // to a form: its control (TControl*) leaves its parent
};

// Shift and mouse-button state of mouse and key events.
enum TShiftStateFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The result of a modal form or message dialog: which button ended it.
using TModalResult = int;
enum : TModalResult {
    mrNone = 0,
    mrOk = IDOK,
    mrCancel = IDCANCEL,
    mrAbort = IDABORT,
    mrRetry = IDRETRY,
    mrIgnore = IDIGNORE,
    mrYes = IDYES,
    mrNo = IDNO,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// Where a control docks inside its parent's client area.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TMouseEvent = rtl::Event<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = rtl::Event<TObject*, TShiftState, int, int>;
using TKeyEvent = rtl::Event<TObject*, WORD&, TShiftState>;
using TKeyPressEvent = rtl::Event<TObject*, wchar_t&>;

// The current state of Shift, Ctrl and Alt (and the mouse buttons in `wParam`
// of a mouse message, when given).
TShiftState KeyboardShiftState() noexcept;
TShiftState MouseShiftState(WPARAM mouseKeys) noexcept;

// Assigns `value` to `field` and tells whether the value changed. Setters
// raise their change or click event only when this returns true.
template <typename T, typename U>
bool AssignChanged(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

// What CreateWnd asks of CreateParams.
struct TCreateParams {
    std::wstring ClassName;       // our own class (registered on demand) or a native one
    bool SubclassNative = false;  // true: ClassName is a system class we subclass
    UINT ClassStyle = CS_DBLCLKS;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    HMENU Menu = nullptr;  // for a child: its control id (set by the layer)
    std::wstring Caption;
};

// ---------------------------------------------------------------------------
// TControl
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // --- attributes --------------------------------------------------------
    TWinControl* Parent() const noexcept { return parent_; }
    // Moves the control into `parent` (nullptr takes it out). The control is
    // appended to the parent's children (tab order and z-order follow).
    virtual void SetParent(TWinControl* parent);

    int Left() const noexcept { return left_; }
    int Top() const noexcept { return top_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // Position in the parent's client area (a form: on the screen) and the
    // outer size. The parent re-aligns its aligned children afterwards.
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const noexcept { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    // The size of the inside (the whole control for most controls).
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;

    bool Visible() const noexcept { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible too.
    bool Showing() const noexcept;

    bool Enabled() const noexcept { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are one property (UTF-8): the caption of a button or
    // form, the text of an edit.
    virtual std::string Text() const;
    virtual void SetText(std::string_view text);
    std::string Caption() const { return Text(); }
    void SetCaption(std::string_view text) { SetText(text); }

    const std::string& Hint() const noexcept { return hint_; }
    void SetHint(std::string_view hint) { hint_ = std::string(hint); }
    bool ShowHint = false;

    TColor Color() const noexcept;
    // Sets the control's own colour (ParentColor becomes false).
    void SetColor(TColor color);
    // When true the control uses its parent's colour (false by default).
    bool ParentColor() const noexcept { return parentColor_; }
    void SetParentColor(bool value);

    // The control's font. Changing it (any property) makes it the control's
    // own font (ParentFont false) and applies it; until then the control
    // draws with its parent's font (the form's: "Tahoma" 8 points).
    TFont& Font();
    // The font the control draws with now: its own, or the inherited one.
    const TFont& EffectiveFont() const;
    bool ParentFont() const noexcept { return parentFont_; }
    void SetParentFont(bool value);

    TAlign Align() const noexcept { return align_; }
    void SetAlign(TAlign align);

    // Free for the program's own use (kept apart from TComponent::Tag).
    std::intptr_t HelpContext = 0;

    // --- events --------------------------------------------------------------
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;

    // --- operations ----------------------------------------------------------
    // Sends a message to the control (a window control's window procedure, or
    // straight to WndProc when there is no window) and returns its result.
    virtual LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Redraws the control (soon, or now with Repaint/Refresh).
    virtual void Invalidate();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    // Puts the control on top of (behind) its siblings.
    virtual void BringToFront();
    virtual void SendToBack();
    // Points between the control's client area and the screen.
    virtual POINT ClientToScreen(POINT p) const;
    virtual POINT ScreenToClient(POINT p) const;
    // The form this control sits on, or is: the outermost form among the
    // control and its parents (a form embedded in another one answers the
    // outer form); nullptr when there is none.
    TForm* ParentForm() const noexcept;

    // --- overridables ----------------------------------------------------------
    // Raises OnClick. Native controls call it on their click notification.
    virtual void Click();
    virtual void DblClick();
    // The layer's handling of a message; overrides call the base for what they
    // do not handle. A TGraphicControl receives the mouse messages its parent
    // routes to it, with coordinates relative to the control.
    virtual void WndProc(TMessage& message);
    // What happens to a message nobody handled (nothing for a graphic control).
    virtual void DefaultHandler(TMessage& message);

protected:
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize();
    // The effective font changed (own or inherited): apply it. The base
    // repaints; window controls also send WM_SETFONT. Children that inherit
    // the font are told too.
    virtual void FontChanged();
    // The effective colour changed (own or inherited).
    virtual void ColorChanged();
    // Loading ends: the control is drawn (window controls create their
    // window now).
    void Loaded() override;
    bool Loading() const noexcept { return HasState(rtl::csLoading); }
    // The parent's handle of a windowless control (for painting and capture).
    HWND ParentHandle() const noexcept;

    // --- hooks the parent calls: what differs between kinds of controls -------
    // The form this control is (a form answers itself); nullptr for others.
    virtual TForm* AsForm() noexcept { return nullptr; }
    // The control was just appended to its parent's children.
    virtual void JoinedParent() { Invalidate(); }
    // The control has just left its parent (Parent() is already nullptr).
    virtual void LeftParent() noexcept {}
    // Paints the control onto its parent's DC, where `update` (parent's client
    // coordinates) needs it. Controls with a window of their own paint there.
    virtual void PaintOnParent(HDC dc, const RECT& update) {}
    // True when the parent's mouse message at (x, y), client coordinates of the
    // parent, belongs to this control (a windowless control under the mouse).
    virtual bool TakesParentMouseAt(int x, int y) const noexcept { return false; }

    // Raw fields for derived setters.
    std::string caption_;
    // The left button went down on this control (a click follows on the up).
    bool clickPending_ = false;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string hint_;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool syncingFont_ = false;
    TAlign align_ = alNone;

protected:
    // Sets Visible without any other effect (forms start hidden).
    void SetVisibleFlagOnly(bool visible) noexcept { visible_ = visible; }
    // Keeps the stored bounds in step with a window that moved by itself.
    void UpdateBoundsFromWindow(int left, int top, int width, int height) noexcept
    {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }
};

// ---------------------------------------------------------------------------
// TGraphicControl: painted by its parent into the parent's DC, clipped to
// the control's rectangle, with the origin at the control's top-left corner.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);

protected:
    // Draws the control; the canvas has its origin at the control's top-left
    // corner, is clipped to its rectangle and starts with the control's font.
    // The base draws nothing.
    virtual void Paint(TCanvas& canvas);

    void PaintOnParent(HDC dc, const RECT& update) override;
    bool TakesParentMouseAt(int x, int y) const noexcept override;
};

// ---------------------------------------------------------------------------
// TWinControl
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // --- attributes --------------------------------------------------------
    // The window, created now when it does not exist yet.
    HWND Handle();
    // The window when it exists, else nullptr (never creates one).
    HWND WindowHandle() const noexcept { return hwnd_; }
    bool HandleAllocated() const noexcept { return hwnd_ != nullptr; }

    // Children in parenting order (all of them, windowed or not).
    int ControlCount() const noexcept { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

    // Position among the parent's window controls in tab order (0 first).
    int TabOrder() const noexcept;
    void SetTabOrder(int order);
    // Whether Tab stops here (WS_TABSTOP).
    bool TabStop = false;

    // A foreign window to sit in as a child, for a control without a Parent
    // (a button placed into a system dialog).
    void SetParentWindow(HWND parentWindow);
    HWND ParentWindow() const noexcept { return parentWindow_; }

    // The id a child window carries in WM_COMMAND (unique inside a form).
    int ControlId() const noexcept { return controlId_; }

    // True while the control's own native notifications are to be ignored
    // (a TNotifyGuard is alive).
    bool NotificationsSuppressed() const noexcept { return notifySuppressed_ > 0; }

    // --- events --------------------------------------------------------------
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // --- operations ----------------------------------------------------------
    void SetFocus();
    bool Focused() const noexcept;
    bool CanFocus() const noexcept;
    // While OnExit runs for a focus that moved away: the window that takes
    // it (nullptr when no window of this thread does). Nothing at any other
    // time, also when OnExit is called directly.
    std::optional<HWND> FocusTakenBy() const noexcept { return focusTakenBy_; }
    // Creates the window now (and the windows of the children).
    void HandleNeeded() { Handle(); }
    // Destroys the window (it is created again when needed).
    void DestroyHandle();
    // Lays the aligned children out again.
    void Realign();
    // Moves the focus to the next (previous) tab stop after `current` among
    // this control's descendants, in tab order, wrapping around. False when
    // there is no tab stop.
    bool SelectNext(TWinControl* current, bool forward);
    // The window control among this one's descendants whose window is `hwnd`.
    TWinControl* FindChildControl(HWND hwnd) const noexcept;

    // The object of a window of this layer, or nullptr.
    static TWinControl* FromHandle(HWND hwnd) noexcept;

    // --- TControl overrides --------------------------------------------------
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    std::string Text() const override;
    void SetText(std::string_view text) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) override;
    void Invalidate() override;
    void Repaint() override;
    void BringToFront() override;
    void SendToBack() override;
    POINT ClientToScreen(POINT p) const override;
    POINT ScreenToClient(POINT p) const override;
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

protected:
    // --- overridables: window creation ---------------------------------------
    // Fills the parameters of the window; overrides call the base first and
    // then change class, styles and so on.
    virtual void CreateParams(TCreateParams& params);
    // Makes `params` create a native window of `className` and subclass it.
    static void CreateSubClass(TCreateParams& params, const wchar_t* className);
    // Creates the window from CreateParams, then the children's windows.
    virtual void CreateWnd();
    // The window now exists (children not yet created).
    virtual void CreateWindowHandle() {}
    // The window is about to be destroyed; save state that lives in it.
    virtual void DestroyWnd() {}

    // --- overridables: reflected notifications -------------------------------
    // A WM_COMMAND notification `code` from this control's own window.
    // Returns true when handled.
    virtual bool OnCommand(WORD code) { return false; }
    // A WM_NOTIFY from this control's own window; set `result` when handled.
    virtual bool OnNotify(NMHDR* header, LRESULT& result) { return false; }
    // WM_CTLCOLOR* for this control: return a brush to paint with, or nullptr
    // for the default.
    virtual HBRUSH OnCtlColor(HDC dc) { return nullptr; }
    virtual bool OnDrawItem(DRAWITEMSTRUCT* item) { return false; }
    virtual bool OnMeasureItem(MEASUREITEMSTRUCT* item) { return false; }
    // WM_HSCROLL/WM_VSCROLL from this control's own window (trackbar, up-down).
    virtual bool OnScroll(UINT msg, WORD code) { return false; }
    // WM_COMMAND without a child window: a menu item or an accelerator.
    virtual bool OnMenuCommand(WORD id) { return false; }

    // --- overridables: keys and focus ----------------------------------------
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(wchar_t& key);
    virtual void DoEnter() { OnEnter(this); }
    virtual void DoExit() { OnExit(this); }
    // Shrinks the client rectangle to the area where aligned children go.
    virtual void AdjustClientRect(RECT& rect) {}
    // Paints the background of our own window class (WM_ERASEBKGND).
    virtual void EraseBackground(HDC dc);
    // Paints the window of our own class (WM_PAINT) after the background;
    // the windowless children are painted afterwards. The base paints nothing.
    virtual void PaintWindow(TCanvas& canvas) {}
    // Paints the windowless children into `dc`.
    void PaintGraphicControls(HDC dc, const RECT& updateRect);

    // True when the window is a subclassed native control.
    bool IsNativeControl() const noexcept { return native_; }

    // Creates the window now when the parent (or parent window) has one and
    // the control is not loading.
    void CreateHandleIfReady();

    // --- TControl overrides: a control with a window and children -------------
    void FontChanged() override;
    void ColorChanged() override;
    void Loaded() override;
    void JoinedParent() override;
    void LeftParent() noexcept override;

private:
    friend class TControl;
    friend class TApplication;
    friend class TNotifyGuard;
    friend LRESULT CALLBACK LayerWindowProc(HWND, UINT, WPARAM, LPARAM);

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control) noexcept;
    void CreateChildHandles();
    void AttachHandle(HWND hwnd) noexcept;
    void DetachHandle() noexcept;
    void ApplyZOrder();
    TControl* WindowlessControlAt(int x, int y) const noexcept;
    bool RouteMouseToGraphic(TMessage& message);
    bool HandleReflected(TMessage& message);
    bool HandleKey(TMessage& message);
    HWND ParentHandleForCreate();
    void AlignControls();
    void CollectTabStops(std::vector<TWinControl*>& out);

    HWND hwnd_ = nullptr;
    WNDPROC defWndProc_ = nullptr;  // the native procedure of a subclassed window
    bool native_ = false;
    int controlId_ = 0;
    HWND parentWindow_ = nullptr;
    int notifySuppressed_ = 0;
    std::optional<HWND> focusTakenBy_;  // during DoExit for a lost focus
    std::vector<TControl*> controls_;
    TControl* mouseCapture_ = nullptr;   // windowless child holding the mouse
    std::vector<TWinControl*> tabList_;  // window children in tab order
    bool aligning_ = false;
};

// ---------------------------------------------------------------------------
// TCustomControl: our own window class with a Paint overridable.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);

protected:
    // Paints the window on the WM_PAINT device context (the background is
    // already filled with Color). The graphic children are painted afterwards
    // by the layer.
    virtual void Paint(TCanvas& canvas) {}
    void PaintWindow(TCanvas& canvas) override { Paint(canvas); }
};

// ---------------------------------------------------------------------------
// TCustomButton: a native push button (BUTTON class) with the properties the
// form's keyboard handling uses. Enter on a form clicks its enabled, visible
// Default button (unless the focus is on another button, which Enter clicks
// instead); Esc clicks its Cancel button. A click first sets the form's
// ModalResult to the button's ModalResult (when not mrNone), which ends a
// modal form, then raises OnClick. TButton and TBitBtn derive from it.
class TCustomButton : public TWinControl {
public:
    explicit TCustomButton(TComponent* owner);

    bool Default() const noexcept { return default_; }
    void SetDefault(bool value);
    bool Cancel = false;
    TModalResult ModalResult = mrNone;

    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    bool OnCommand(WORD code) override;

private:
    bool default_ = false;
};

// ---------------------------------------------------------------------------
// While alive, the control's own native notifications (EN_CHANGE, BN_CLICKED,
// ...) are flagged as suppressed, so a setter can change the native value and
// raise the event itself only when the value really changed.
class TNotifyGuard {
public:
    explicit TNotifyGuard(TWinControl& control) noexcept : control_(control) { ++control_.notifySuppressed_; }
    ~TNotifyGuard() { --control_.notifySuppressed_; }
    TNotifyGuard(const TNotifyGuard&) = delete;
    TNotifyGuard& operator=(const TNotifyGuard&) = delete;

private:
    TWinControl& control_;
};

// The shared window procedure of every window of the layer.
LRESULT CALLBACK LayerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace vcl
