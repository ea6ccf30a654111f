// TDataModule: a component whose only role is to own other components, the
// non-visual counterpart of a form. Programs that carry no window for their
// components (a setup script without a main form) build them on one.
#pragma once

#include "rtl/Component.h"

namespace rtl {

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataModule() override { DestroyComponents(); }
};

}  // namespace rtl
