#include "rtl/ClassName.h"

#include <gtest/gtest.h>

#include "rtl/Component.h"
#include "rtl/DataModule.h"

namespace outer::inner {
class TNamed {};
template <class T>
class TBox {};
}  // namespace outer::inner

namespace {
class TLocal : public rtl::TComponent {
public:
    TLocal() : rtl::TComponent(nullptr) {}
};
}  // namespace

// A class is named as the code spells it, wherever it is declared; an object
// by its dynamic class.
TEST(RtlClassName, NamesWithoutScopesOrArguments)
{
    EXPECT_EQ(rtl::ClassNameOf<outer::inner::TNamed>(), "TNamed");
    EXPECT_EQ(rtl::ClassNameOf<outer::inner::TBox<outer::inner::TNamed>>(), "TBox");
    EXPECT_EQ(rtl::ClassNameOf<TLocal>(), "TLocal");
    TLocal local;
    const rtl::TComponent& asBase = local;
    EXPECT_EQ(rtl::ClassName(asBase), "TLocal");
    rtl::TDataModule module;
    EXPECT_EQ(rtl::ClassName(static_cast<const rtl::TComponent&>(module)), "TDataModule");
}
