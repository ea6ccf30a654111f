// Hints: a control's Hint shown in a tooltip while the mouse rests on it.
//   RegisterHint    add, update or remove the tooltip of one control
//   UpdateHints     the same for a control and everything inside it
//   HintWindowOf    the tooltip window serving a control
//
// Each top-level window gets one tooltip window (made on first need, owned
// and destroyed by that window). A control takes part when ShowHint is set
// and its Hint is not empty; call RegisterHint again after changing either,
// and UpdateHints once a form's windows exist.
#pragma once

#include <vcl/Controls.h>

namespace vcl {

// Needs the control's window (or, for a windowless control, its parent's);
// does nothing before it exists.
void RegisterHint(TControl& control);
void UpdateHints(TWinControl& root);
// nullptr when none was made yet.
HWND HintWindowOf(TControl& control);

}  // namespace vcl
