// routines_Components: component naming.
#pragma once

#include <string_view>

#include "rtl/Component.h"

namespace kit {

// Gives Component the first of the names Base, Base1, Base2, ... that no other
// component of its owner holds. Only a name already taken moves on to the
// next one; a Base that is no valid name raises the component's own error
// rather than being tried forever.
void SetUniqueName(rtl::TComponent& Component, std::string_view Base);

}  // namespace kit
