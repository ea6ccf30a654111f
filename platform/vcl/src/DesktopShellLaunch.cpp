#include "vcl/DesktopShellLaunch.h"

#include "rtl/Unicode.h"
#include "vcl/ComRef.h"

#include <windows.h>
// <windows.h> first: the shell's interface headers need its types.
#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

namespace vcl {

namespace {

// One VARIANT, cleared when it goes: empty, a number or a text.
class TVariant {
public:
    TVariant() noexcept { VariantInit(&value_); }
    explicit TVariant(long Number) noexcept : TVariant()
    {
        value_.vt = VT_I4;
        value_.lVal = Number;
    }
    explicit TVariant(const std::wstring& Text) : TVariant()
    {
        value_.bstrVal = SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
        if (value_.bstrVal)
            value_.vt = VT_BSTR;
    }
    ~TVariant() { VariantClear(&value_); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;

    bool HoldsText() const noexcept { return value_.vt == VT_BSTR; }
    VARIANT* Get() noexcept { return &value_; }
    const VARIANT& Value() const noexcept { return value_; }

private:
    VARIANT value_;
};

// The desktop shell's automation object (IShellDispatch2), reached the way
// its own desktop view offers it: the desktop among the shell's windows, its
// browser, the active view, the view's background object, its application.
bool DesktopShellDispatch(TComRef<IShellDispatch2>& Shell)
{
    TComRef<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                reinterpret_cast<void**>(windows.Out()))))
        return false;
    TVariant desktopFolder(static_cast<long>(0));  // CSIDL_DESKTOP
    TVariant none;
    long window = 0;
    TComRef<IDispatch> desktop;
    if (windows->FindWindowSW(desktopFolder.Get(), none.Get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktop.Out()) != S_OK ||
        !desktop.Get())
        return false;
    TComRef<IServiceProvider> services;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(services.Out()))))
        return false;
    TComRef<IShellBrowser> browser;
    if (FAILED(
            services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(browser.Out()))))
        return false;
    TComRef<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.Out())) || !view.Get())
        return false;
    TComRef<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, reinterpret_cast<void**>(background.Out()))))
        return false;
    TComRef<IShellFolderViewDual> folderView;
    if (FAILED(background->QueryInterface(IID_IShellFolderViewDual, reinterpret_cast<void**>(folderView.Out()))))
        return false;
    TComRef<IDispatch> application;
    if (FAILED(folderView->get_Application(application.Out())) || !application.Get())
        return false;
    return SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(Shell.Out())));
}

}  // namespace

bool LaunchThroughDesktopShell(const std::string& Program, const std::string& Parameters) noexcept
{
    try {
        TComRef<IShellDispatch2> shell;
        if (!DesktopShellDispatch(shell))
            return false;
        // The program by its full path, its parameters apart: the shell never
        // reads either as the other.
        TVariant program(rtl::Utf8ToWide(Program));
        TVariant parameters(rtl::Utf8ToWide(Parameters));
        TVariant folder;
        TVariant verb(std::wstring(L"open"));
        TVariant show(static_cast<long>(SW_SHOWNORMAL));
        if (!program.HoldsText() || !parameters.HoldsText() || !verb.HoldsText())
            return false;
        const HRESULT result = shell->ShellExecute(program.Value().bstrVal, parameters.Value(), folder.Value(),
                                                   verb.Value(), show.Value());
        return SUCCEEDED(result);
    } catch (...) {
        return false;
    }
}

}  // namespace vcl
