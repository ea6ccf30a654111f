// Asking the user for one line of text.
//   InputQuery   a small modal form: a prompt, an edit line, OK and Cancel
//
// The form is one of the layer's own (class "LumoraForm"), titled with the
// caption; its edit is a native "Edit" and its buttons read "OK" and
// "Cancel", so tests drive it like any other form of the program.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

// Shows `caption` and `prompt` with `value` in the edit line. OK (or Enter)
// stores the edited text in `value` and returns true; Cancel, Esc or the
// close box return false and leave `value` as it was.
bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value);

}  // namespace vcl
