#include "kit/KitFormList.h"

#include <algorithm>

#include "rtl/Exception.h"

namespace kit {
namespace {

// Constant-initialised, so it reads nullptr before the unit's start-up has
// run and after its shutdown, whatever order other units start in.
constinit TKitFormList* kitFormList = nullptr;

// The list's lifetime: start-up makes it, shutdown frees it.
struct TKitFormListLifetime {
    TKitFormList list;
    TKitFormListLifetime() noexcept { kitFormList = &list; }
    ~TKitFormListLifetime() { kitFormList = nullptr; }
    TKitFormListLifetime(const TKitFormListLifetime&) = delete;
    TKitFormListLifetime& operator=(const TKitFormListLifetime&) = delete;
} unitLifetime;

}  // namespace

TKitFormList* KitFormList() noexcept { return kitFormList; }

TBaseTarvelForm* TKitFormList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (%d)", {Index});
    return forms_[static_cast<size_t>(Index)];
}

int TKitFormList::IndexOf(const TBaseTarvelForm* Form) const noexcept
{
    const auto it = std::find(forms_.begin(), forms_.end(), Form);
    return it == forms_.end() ? -1 : static_cast<int>(it - forms_.begin());
}

void TKitFormList::Add(TBaseTarvelForm* Form)
{
    if (IndexOf(Form) < 0)
        forms_.push_back(Form);
}

void TKitFormList::Remove(const TBaseTarvelForm* Form) noexcept
{
    const auto it = std::find(forms_.begin(), forms_.end(), Form);
    if (it != forms_.end())
        forms_.erase(it);
}

}  // namespace kit
