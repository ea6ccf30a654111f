// Forms: top-level windows (or child windows of another form) built in code.
//   TForm              caption, client size, position, border style and icons,
//                      menu, Show/ShowModal/Hide/Close/Release, ModalResult,
//                      the form events, KeyPreview, message handlers
//   TFormMenu          what a form needs of its main menu (TMainMenu implements it)
//   MakeForm<T>        creates a form and builds it inside the loading bracket
//   TFormBorderStyle, TBorderIcons, TPosition, TFormStyle, TCloseAction
//
// Building a form in code: derive from TForm, create the components in
// CreateComponents (in form order: that is the creation order, the tab order
// and the order in which Loaded runs), and create the form with MakeForm (or
// Application->CreateForm):
//
//   class TAboutForm : public vcl::TForm {
//   public:
//       using TForm::TForm;
//       TButton* OKButton = nullptr;
//   protected:
//       void CreateComponents() override {
//           TForm::CreateComponents();          // a base form's components first
//           SetCaption("About");
//           SetClientSize(300, 120);
//           OKButton = new TButton(this);       // owned by the form
//           OKButton->SetParent(this);
//           OKButton->SetBounds(112, 80, 75, 25);
//           OKButton->ModalResult = vcl::mrOk;
//           OnCreate = [this](rtl::TObject*) { ... };
//       }
//   };
//   std::unique_ptr<TAboutForm> about(vcl::MakeForm<TAboutForm>(nullptr));
//   if (about->ShowModal() == vcl::mrOk) ...
//
// MakeForm runs: BeginLoading (every component created now starts in the
// loading state), CreateComponents, EndLoading (Loaded on the form, then on
// each owned component in creation order, each exactly once), then OnCreate.
// The window is created when the form is first shown (or Handle() is asked).
#pragma once

#include <vcl/Controls.h>
#include <vcl/Graphics.h>

#include <functional>
#include <map>
#include <memory>

namespace vcl {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum TBorderIcon : unsigned { biSystemMenu = 1u << 0, biMinimize = 1u << 1, biMaximize = 1u << 2, biHelp = 1u << 3 };
using TBorderIcons = unsigned;

enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

enum TFormStyle { fsNormal, fsStayOnTop };

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = rtl::Event<rtl::TObject*, TCloseAction&>;
using TCloseQueryEvent = rtl::Event<rtl::TObject*, bool&>;

// The main menu as the form sees it.
class TFormMenu {
public:
    virtual ~TFormMenu() = default;
    // The menu bar to attach to the form's window.
    virtual HMENU MenuHandle() = 0;
    // A menu item with command id `id` was chosen; true when it was one of ours.
    virtual bool DispatchMenuCommand(WORD id) = 0;
    // A key went down: true when it is the shortcut of an enabled item, which
    // has then been clicked.
    virtual bool IsShortCut(WORD key, TShiftState shift) = 0;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // --- building ------------------------------------------------------------
    // Runs the loading bracket around CreateComponents, then OnCreate. Called
    // once by MakeForm/CreateForm; a second call does nothing.
    void Build();

    // --- attributes ------------------------------------------------------------
    void SetClientSize(int width, int height);
    void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
    int ClientWidth() const override;
    int ClientHeight() const override;

    TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const noexcept { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position = poDesigned;
    TFormStyle FormStyle() const noexcept { return formStyle_; }
    void SetFormStyle(TFormStyle style);

    // Key events reach the form's OnKeyDown/OnKeyUp/OnKeyPress before the
    // focused control; a handler that sets the key to 0 keeps it from the control.
    bool KeyPreview = false;

    // Non-zero ends ShowModal with this result (after OnCloseQuery/OnClose).
    TModalResult ModalResult() const noexcept { return modalResult_; }
    void SetModalResult(TModalResult result) noexcept { modalResult_ = result; }
    bool Modal() const noexcept { return modal_; }

    // The main menu (not owned; a component of the form normally).
    TFormMenu* Menu() const noexcept { return menu_; }
    void SetMenu(TFormMenu* menu);

    // The control that gets the focus when the form is shown or activated.
    TWinControl* ActiveControl() const noexcept { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    // The canvas of the paint in progress (inside OnPaint only), else nullptr.
    TCanvas* Canvas() const noexcept { return paintCanvas_; }

    // The default (Enter) and cancel (Esc) buttons among the form's controls
    // (embedded forms included): enabled and showing; nullptr when none.
    TCustomButton* DefaultButton() const noexcept;
    TCustomButton* CancelButton() const noexcept;

    // --- events ----------------------------------------------------------------
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // --- operations --------------------------------------------------------------
    // Shows the form modally: every other enabled window of the thread is
    // disabled until the form closes; returns ModalResult. Modal loops nest.
    // Throws EInvalidOperation when the form is already visible or disabled.
    TModalResult ShowModal();
    // Asks to close (OnCloseQuery, then OnClose with the action): caHide hides
    // (a modal form ends its loop with mrCancel), caFree hides and releases,
    // caMinimize minimises, caNone keeps the form. Closing the main form ends
    // the application.
    void Close();
    // OnCloseQuery's verdict (true when there is no handler).
    virtual bool CloseQuery();
    // Deletes the form once the messages waiting now are processed (safe from
    // the form's own event handlers). Only for a form that its owner
    // component (or nobody) holds: never for one held by a std::unique_ptr.
    void Release();
    // Brings the form to the front and activates it.
    void BringToFront() override;

    // Calls `handler` for message `msg` before the layer's own handling; the
    // handler sets message.Result. (A derived form may override WndProc instead.)
    void SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler);

    void SetVisible(bool visible) override;
    void WndProc(TMessage& message) override;

protected:
    // Creates the form's components: overrides call the base first.
    virtual void CreateComponents() {}
    // Raises OnCreate (after loading) and OnDestroy.
    virtual void DoCreate() { OnCreate(this); }
    virtual void DoDestroy() { OnDestroy(this); }
    virtual void DoShow() { OnShow(this); }
    virtual void DoHide() { OnHide(this); }
    virtual void DoClose(TCloseAction& action) { OnClose(this, action); }
    // Paints the form: raises OnPaint with Canvas set.
    virtual void Paint(TCanvas& canvas);

    void CreateParams(TCreateParams& params) override;
    void PaintWindow(TCanvas& canvas) override { Paint(canvas); }
    bool OnMenuCommand(WORD id) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    TForm* AsForm() noexcept override { return this; }

private:
    friend class TApplication;
    void ApplyStyles();
    void PlaceOnScreen();
    void CloseModal();
    bool HandleDialogCommand(WORD id);
    TCustomButton* FindButton(bool wantDefault) const noexcept;

    bool built_ = false;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool closing_ = false;
    bool placed_ = false;
    bool released_ = false;
    int clientWidth_ = -1, clientHeight_ = -1;  // asked for before the window exists
    TFormMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TCanvas* paintCanvas_ = nullptr;
    std::map<UINT, std::function<void(TMessage&)>> handlers_;
};

// A wrong use of a form or control ("Cannot make a visible window modal").
class EInvalidOperation : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Creates a form of type T with `owner` (nullptr: the caller owns it) and
// builds it (TForm::Build). When building fails the form is deleted and the
// error passed on.
template <typename T, typename... Args>
T* MakeForm(TComponent* owner, Args&&... args)
{
    std::unique_ptr<T> form(new T(owner, std::forward<Args>(args)...));
    form->Build();
    return form.release();
}

}  // namespace vcl
