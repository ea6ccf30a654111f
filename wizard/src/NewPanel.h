// A panel made in code for a kit form: named, parented and aligned.
#pragma once

#include <vcl/ExtCtrls.h>

namespace wizard {

inline vcl::TPanel* NewPanel(rtl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, vcl::TAlign Align)
{
    auto* panel = new vcl::TPanel(Owner);
    panel->SetName(Name);
    panel->SetParent(Parent);
    panel->SetAlign(Align);
    return panel;
}

}  // namespace wizard
