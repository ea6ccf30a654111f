// Helpers for the maker's forms built in code: a placed control, a page of a
// page control.
#pragma once

#include <vcl/ComCtrls.h>
#include <vcl/Controls.h>

#include <rtl/Component.h>

#include <string_view>

namespace maker {

// Creates a control owned by `owner`, named, placed in `parent` at the given
// place (a size of -1 keeps the control's own size).
template <typename T>
T* Make(rtl::TComponent* owner, vcl::TWinControl* parent, std::string_view name, int left, int top, int width = -1,
        int height = -1)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width < 0 ? control->Width() : width, height < 0 ? control->Height() : height);
    return control;
}

// Creates a named page with this caption at the end of `pages`.
inline vcl::TTabSheet* MakePage(rtl::TComponent* owner, vcl::TPageControl* pages, std::string_view name,
                                std::string_view caption)
{
    auto* page = new vcl::TTabSheet(owner);
    page->SetName(name);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
}

}  // namespace maker
