#include "kit/routines_Components.h"

#include <string>

namespace kit {

void SetUniqueName(rtl::TComponent& Component, std::string_view Base)
{
    const rtl::TComponent* owner = Component.Owner();
    for (unsigned long n = 0;; ++n) {
        std::string name(Base);
        if (n > 0)
            name += std::to_string(n);
        const rtl::TComponent* holder = owner ? owner->FindComponent(name) : nullptr;
        if (holder && holder != &Component)
            continue;
        Component.SetName(name);
        return;
    }
}

}  // namespace kit
