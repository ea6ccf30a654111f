// TForm: building in code, window styles, showing, modal loops and closing.
#include <vcl/Forms.h>

#include <vcl/Application.h>
#include <vcl/Hints.h>
#include <vcl/Screen.h>
#include <vcl/WindowEnum.h>

#include <rtl/ScopeExit.h>

#include <algorithm>
#include <vector>

namespace vcl {

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    // A new form starts hidden at 320 by 240; only the flag changes, so nothing is shown.
    SetVisibleFlagOnly(false);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm()
{
    try {
        // An exception from the destroy handler is reported and swallowed, since it must not leave
        // the destructor.
        DoDestroy();
    } catch (...) {
        Application->HandleException(this);
    }
    // The controls use the form's window: they go first, while it exists.
    DestroyComponents();
    // The application hears of the form last, after its components are gone.
    Application->FormDestroyed(this);
}

void TForm::Build()
{
    // Runs once; later calls do nothing.
    if (built_)
        return;
    built_ = true;
    // Components are created between BeginLoading and EndLoading, so SetVisible calls made
    // meanwhile only set the flag.
    BeginLoading();
    CreateComponents();
    EndLoading();
    DoCreate();
    // A form made visible while it was built appears now, complete.
    if (Visible()) {
        // The flag is cleared first because SetVisible returns early on an unchanged value; the
        // second call then really shows the window.
        SetVisibleFlagOnly(false);
        SetVisible(true);
    }
}

// ---------------------------------------------------------------- attributes

void TForm::SetClientSize(int width, int height)
{
    // The stored client size makes CreateParams derive the outer size, and lets ClientWidth and
    // ClientHeight answer before a window exists.
    clientWidth_ = width;
    clientHeight_ = height;
    TCreateParams p;
    CreateParams(p);  // derives the outer size from the client size
    // With a window, the outer size comes from its actual styles and menu; without one, from the
    // styles CreateParams would use.
    if (HWND h = WindowHandle()) {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)), GetMenu(h) != nullptr,
                           static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE)));
        SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        UpdateBoundsFromWindow(Left(), Top(), p.Width, p.Height);
    }
}

int TForm::ClientWidth() const
{
    // A negative stored value means none was set, so the base class measures; once a window
    // exists, the base class is asked in every case.
    if (WindowHandle() || clientWidth_ < 0)
        return TWinControl::ClientWidth();
    return clientWidth_;
}

int TForm::ClientHeight() const
{
    if (WindowHandle() || clientHeight_ < 0)
        return TWinControl::ClientHeight();
    return clientHeight_;
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    // An unchanged style skips the frame rebuild.
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    ApplyStyles();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == borderIcons_)
        return;
    borderIcons_ = icons;
    ApplyStyles();
}

void TForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_)
        return;
    formStyle_ = style;
    // Only the z-order changes on a live window; without one, CreateParams adds WS_EX_TOPMOST when
    // the window is made.
    if (HWND h = WindowHandle())
        SetWindowPos(h, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A style change after the window exists: the frame is changed in place.
void TForm::ApplyStyles()
{
    HWND h = WindowHandle();
    if (!h)
        return;
    TCreateParams p;
    CreateParams(p);
    // Visibility, disabled state and minimized or maximized state come from the live window, not
    // from the computed style, so a restyle neither shows, hides, enables nor restores it.
    DWORD keep =
        static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
    SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((p.Style & ~(WS_VISIBLE | WS_DISABLED)) | keep));
    SetWindowLongW(h, GWL_EXSTYLE, static_cast<LONG>(p.ExStyle));
    // SWP_FRAMECHANGED makes Windows recompute the non-client area for the new styles.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetMenu(TFormMenu* menu)
{
    menu_ = menu;
    // Only a top-level form carries a window menu; an embedded form keeps menu_ but attaches
    // nothing.
    if (HWND h = WindowHandle(); h && !Parent() && !ParentWindow())
        ::SetMenu(h, menu ? menu->MenuHandle() : nullptr);
}

void TForm::SetActiveControl(TWinControl* control)
{
    activeControl_ = control;
    // Focus moves only while the form is showing with a window and the control can take it;
    // otherwise the control is just remembered for SetVisible and WM_ACTIVATE.
    if (control && Visible() && WindowHandle() && control->CanFocus())
        control->SetFocus();
}

void TForm::SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler)
{
    // An empty handler removes any handler for the message.
    if (handler)
        handlers_[msg] = std::move(handler);
    else
        handlers_.erase(msg);
}

// ---------------------------------------------------------------- window

void TForm::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    p.ClassName = L"LumoraForm";
    p.ClassStyle = CS_DBLCLKS;
    // Embedded forms return here, so the border style, icons, menu, stay-on-top, owner, client
    // size and default position below never apply to them.
    if (Parent() || ParentWindow()) {
        // Embedded in another window: a plain child that hosts controls.
        p.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (Visible() ? WS_VISIBLE : 0);
        p.ExStyle = WS_EX_CONTROLPARENT;
        return;
    }
    p.Style = WS_CLIPCHILDREN;
    p.ExStyle = WS_EX_CONTROLPARENT;
    p.Menu = menu_ ? menu_->MenuHandle() : nullptr;
    switch (borderStyle_) {
    case bsNone:
        p.Style |= WS_POPUP;
        break;
    case bsSingle:
        p.Style |= WS_CAPTION;
        break;
    case bsSizeable:
        p.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        p.Style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        p.Style |= WS_CAPTION;
        p.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        p.Style |= WS_CAPTION | WS_THICKFRAME;
        p.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // The system menu needs a border. The minimize and maximize boxes go only on bsSingle and
    // bsSizeable, and the help button only on bsDialog.
    if (borderStyle_ != bsNone && (borderIcons_ & biSystemMenu)) {
        p.Style |= WS_SYSMENU;
        if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
            if (borderIcons_ & biMinimize)
                p.Style |= WS_MINIMIZEBOX;
            if (borderIcons_ & biMaximize)
                p.Style |= WS_MAXIMIZEBOX;
        }
        if (borderStyle_ == bsDialog && (borderIcons_ & biHelp))
            p.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (formStyle_ == fsStayOnTop)
        p.ExStyle |= WS_EX_TOPMOST;
    if (!Enabled())
        p.Style |= WS_DISABLED;
    // Owned by the main form, so that it stays above it.
    TForm* mainForm = Application->MainForm();
    // The main form itself gets no owner, and neither does any form created while the main form
    // has no window.
    p.WndParent = (mainForm && mainForm != this && mainForm->WindowHandle()) ? mainForm->WindowHandle() : nullptr;
    // Both client sizes must be set for the outer size to follow them; AdjustWindowRectEx adds the
    // caption, frame and menu.
    if (clientWidth_ >= 0 && clientHeight_ >= 0) {
        RECT r{0, 0, clientWidth_, clientHeight_};
        AdjustWindowRectEx(&r, p.Style, p.Menu != nullptr, p.ExStyle);
        p.Width = r.right - r.left;
        p.Height = r.bottom - r.top;
    }
    // Default position and size apply only to overlapped windows, since CW_USEDEFAULT is not valid
    // for popups; bsNone and bsDialog make popups.
    bool overlapped = (p.Style & WS_POPUP) == 0;
    if (overlapped && (Position == poDefault || Position == poDefaultPosOnly)) {
        p.X = CW_USEDEFAULT;
        p.Y = CW_USEDEFAULT;
    }
    if (overlapped && (Position == poDefault || Position == poDefaultSizeOnly)) {
        p.Width = CW_USEDEFAULT;
        p.Height = CW_USEDEFAULT;
    }
}

void TForm::PlaceOnScreen()
{
    // Runs once per form, and never for an embedded one.
    if (placed_ || Parent() || ParentWindow())
        return;
    placed_ = true;
    RECT area{};
    TForm* mainForm = Application->MainForm();
    switch (Position) {
    case poScreenCenter:
        area = Screen->WorkArea();
        break;
    case poDesktopCenter:
        area = RECT{0, 0, Screen->Width(), Screen->Height()};
        break;
    case poMainFormCenter:
    case poOwnerFormCenter:
        // Both owner-centred positions centre on the main form's window rectangle. They fall back
        // to the work area when there is none or this is the main form.
        if (mainForm && mainForm != this && mainForm->WindowHandle())
            GetWindowRect(mainForm->WindowHandle(), &area);
        else
            area = Screen->WorkArea();
        break;
    default:
        return;
    }
    // Centres the form in the chosen area. For an area 1920 wide starting at 0 and a form 320
    // wide, x = (1920 - 320) / 2 = 800. Negative results are clamped to 0.
    int x = area.left + ((area.right - area.left) - Width()) / 2;
    int y = area.top + ((area.bottom - area.top) - Height()) / 2;
    SetBounds(std::max(x, 0), std::max(y, 0), Width(), Height());
}

void TForm::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    // While loading, only the flag records the request; Build shows the form afterwards.
    if (Loading()) {
        SetVisibleFlagOnly(visible);
        return;
    }
    if (visible) {
        HWND h = Handle();
        PlaceOnScreen();
        DoShow();
        // The flag is set after DoShow, so the show handler still sees the form as hidden.
        SetVisibleFlagOnly(true);
        // Embedded forms are shown without activation; top-level forms are also brought to the
        // foreground.
        if (Parent() || ParentWindow()) {
            ShowWindow(h, SW_SHOWNA);
        } else {
            ShowWindow(h, SW_SHOW);
            SetForegroundWindow(h);
        }
        // Windowed controls get their tooltips once their windows exist.
        UpdateHints(*this);
        // Give the focus to the active control, else the first tab stop.
        if (GetActiveWindow() == h || Parent() || ParentWindow()) {
            if (activeControl_ && activeControl_->CanFocus())
                activeControl_->SetFocus();
            else if (!Parent() && !ParentWindow())
                SelectNext(nullptr, true);
        }
        // An aligned embedded form changes its parent's layout when shown or hidden.
        if (Parent() && Align() != alNone)
            Parent()->Realign();
    } else {
        SetVisibleFlagOnly(false);
        if (HWND h = WindowHandle())
            ShowWindow(h, SW_HIDE);
        if (Parent() && Align() != alNone)
            Parent()->Realign();
        // DoHide runs after the window is already hidden.
        DoHide();
    }
}

void TForm::BringToFront()
{
    if (HWND h = WindowHandle()) {
        if (Parent() || ParentWindow()) {
            TWinControl::BringToFront();
        } else {
            SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SetForegroundWindow(h);
        }
    }
}

// ---------------------------------------------------------------- modal

TModalResult TForm::ShowModal()
{
    // A form that is visible, disabled or already modal cannot enter a modal loop.
    if (Visible() || !Enabled() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A mouse capture held by another window would keep sending it mouse input.
    if (GetCapture())
        ReleaseCapture();
    HWND activeBefore = GetActiveWindow();
    HWND h = Handle();
    // The other windows of the thread that the modal form disables while it runs.
    std::vector<HWND> disabled;
    // Only visible, enabled windows of this thread are disabled and recorded, so windows that were
    // already disabled stay disabled afterwards.
    ForEachThreadWindow(
        GetCurrentThreadId(),
        [&](HWND w) {
            if (w != h && IsWindowVisible(w) && IsWindowEnabled(w)) {
                disabled.push_back(w);
                EnableWindow(w, FALSE);
            }
            return true;
        },
        this);
    modal_ = true;
    modalResult_ = mrNone;
    Application->EnterModal();

    // Whatever happens, the other windows come back and the form is hidden.
    rtl::ScopeExit restore([this, &disabled, activeBefore]() noexcept {
        for (HWND w : disabled)
            if (IsWindow(w))
                EnableWindow(w, TRUE);
        if (Visible()) {
            try {
                // Hiding runs user handlers, and an exception from them is reported instead of
                // escaping the noexcept guard.
                SetVisible(false);
            } catch (...) {
                Application->HandleException(this);
            }
        }
        modal_ = false;
        Application->LeaveModal();
        if (activeBefore && IsWindow(activeBefore))
            SetActiveWindow(activeBefore);
    });

    SetVisible(true);
    // Each pass handles one message; Close or a handler sets modalResult_, and CloseModal then
    // decides. If CloseModal vetoes by resetting to mrNone, the loop goes on, except while the
    // application terminates: mrCancel is then forced so that the loop ends.
    do {
        Application->HandleMessage();
        if (Application->Terminated())
            modalResult_ = mrCancel;
        if (modalResult_ != mrNone)
            CloseModal();
        if (Application->Terminated() && modalResult_ == mrNone)
            modalResult_ = mrCancel;
    } while (modalResult_ == mrNone);
    return modalResult_;
}

void TForm::CloseModal()
{
    TCloseAction action = caNone;
    // A vetoed query leaves caNone, which clears the result and keeps the loop running. caHide and
    // caMinimize keep the result, the loop ends and the guard hides the form.
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone:
        modalResult_ = mrNone;
        break;
    case caFree:
        // caFree ends the loop and also posts the deferred delete.
        Release();
        break;
    default:
        break;
    }
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    // A modal form only sets the result here; the modal loop runs the query and close handlers
    // through CloseModal.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application instead of carrying out the close action.
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        SetVisible(false);
        break;
    case caMinimize:
        if (HWND h = WindowHandle())
            ShowWindow(h, SW_MINIMIZE);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TForm::Release()
{
    // A second call is ignored, so each form posts CM_RELEASE at most once and is deleted once.
    if (released_)
        return;
    released_ = true;
    // Posting defers the delete to WndProc, after the current call chain has returned.
    PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

// ---------------------------------------------------------------- messages

bool TForm::OnMenuCommand(WORD id)
{
    if (menu_ && menu_->DispatchMenuCommand(id))
        return true;
    // Commands the menu does not claim go to the dialog command handling.
    return HandleDialogCommand(id);
}

void TForm::KeyDown(WORD& key, TShiftState shift) { TWinControl::KeyDown(key, shift); }

void TForm::Paint(TCanvas& canvas)
{
    // The canvas is exposed only while OnPaint runs, and it is reset even if the handler throws.
    paintCanvas_ = &canvas;
    rtl::ScopeExit reset([this]() noexcept { paintCanvas_ = nullptr; });
    OnPaint(this);
}

void TForm::WndProc(TMessage& m)
{
    // What the base classes tell the form comes first: no message handler
    // takes it, and answering it cannot fail.
    switch (m.Msg) {
    case CM_FOCUSCHANGED:
        // The base class passes the newly focused control in LParam.
        activeControl_ = reinterpret_cast<TWinControl*>(m.LParam);
        return;
    case CM_CONTROLREMOVED:
        // The active control is forgotten when that control is removed, so the form keeps no
        // pointer to it.
        if (activeControl_ && activeControl_ == reinterpret_cast<TControl*>(m.LParam))
            SetActiveControl(nullptr);
        return;
    default:
        break;
    }
    if (auto it = handlers_.find(m.Msg); it != handlers_.end()) {
        // The copy keeps the handler alive if it replaces or erases its own entry while running. A
        // registered handler takes the message entirely, so the cases below are skipped.
        auto handler = it->second;  // the handler may replace itself
        handler(m);
        return;
    }
    switch (m.Msg) {
    case CM_RELEASE:
        delete this;  // nothing touches the form after this
        return;

    case WM_CLOSE:
        // WM_CLOSE goes through Close, so the close query and close action decide instead of the
        // default window destruction.
        Close();
        m.Result = 0;
        return;
    case WM_ACTIVATE:
        // Default handling runs first. Focus then goes back to the remembered control, so the
        // focus survives switching between windows.
        DefaultHandler(m);
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (activeControl_ && activeControl_->CanFocus() && activeControl_->WindowHandle())
                ::SetFocus(activeControl_->WindowHandle());
            OnActivate(this);
        } else {
            OnDeactivate(this);
        }
        return;
    case DM_GETDEFID:
        if (TCustomButton* b = DefaultButton()) {
            // Reports the default button's control id with DC_HASDEFID so that dialog keyboard
            // handling can press it; a result of 0 means there is no default button.
            m.Result = MAKELRESULT(b->ControlId(), DC_HASDEFID);
            return;
        }
        m.Result = 0;
        return;
    default:
        break;
    }
    TWinControl::WndProc(m);
}

}  // namespace vcl
