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

#ifdef __GNUC__
#include <array>
#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace outer::inner {
template <int N>
class TCounted {};
}  // namespace outer::inner

namespace {

const std::type_info& LocalClassType()
{
    struct TInFunction {};
    return typeid(TInFunction);
}

const std::type_info& LocalClassTypeOf(int, const std::string&)
{
    struct TInFunction {};
    return typeid(TInFunction);
}

// What the C++ run-time's full demangler makes of the name, cut as the
// class name is: the last scope's name without template arguments.
std::string DemangledAndCut(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    std::string name = status == 0 ? full.get() : type.name();
    // Cut at the first '<' outside a function's parameter list, then after
    // the last "::" before it.
    int parens = 0;
    std::size_t cut = name.size(), lastScope = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '(')
            ++parens;
        else if (name[i] == ')')
            --parens;
        else if (name[i] == '<' && parens == 0) {
            cut = i;
            break;
        } else if (parens == 0 && name.compare(i, 2, "::") == 0)
            lastScope = i + 2;
    }
    return name.substr(lastScope, cut - lastScope);
}

}  // namespace

// The mangled names are read without the run-time's demangler: checked
// against it for the shapes a class name takes.
TEST(RtlClassName, AgreesWithTheRunTimeDemangler)
{
    const std::type_info* types[] = {
        &typeid(outer::inner::TNamed),
        &typeid(outer::inner::TBox<outer::inner::TNamed>),
        &typeid(outer::inner::TBox<outer::inner::TBox<int>>),
        &typeid(outer::inner::TCounted<-3>),
        &typeid(TLocal),
        &typeid(std::string),
        &typeid(std::vector<std::string>),
        &typeid(std::map<int, std::vector<outer::inner::TNamed>>),
        &typeid(std::array<int, 3>),
        &typeid(rtl::TDataModule),
        &LocalClassType(),
        &LocalClassTypeOf(1, ""),
    };
    for (const std::type_info* type : types)
        EXPECT_EQ(rtl::ClassNameOf(*type), DemangledAndCut(*type)) << type->name();
}
#endif
