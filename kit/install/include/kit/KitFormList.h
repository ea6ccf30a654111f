// KitFormList: the kit's forms that exist now (kit-wide state of the install
// object unit).
//
//   TKitFormList   the list: forms in the order they were made; not owned
//   KitFormList    the list while it exists, else nullptr
//
// The list exists from the program's start-up (before main, before any form
// can be made) to its shutdown (after main has returned); a kit form made or
// destroyed outside that span finds no list and neither joins nor leaves it.
// Every TBaseTarvelForm is in the list from its construction to its
// destruction. One thread (the user-interface thread) uses it.
#pragma once

#include <vector>

namespace kit {

class TBaseTarvelForm;

class TKitFormList {
public:
    TKitFormList() = default;
    TKitFormList(const TKitFormList&) = delete;
    TKitFormList& operator=(const TKitFormList&) = delete;

    int Count() const noexcept { return static_cast<int>(forms_.size()); }
    // Throws rtl::EListError for an index out of range.
    TBaseTarvelForm* Items(int Index) const;
    int IndexOf(const TBaseTarvelForm* Form) const noexcept;

    // Appends Form (once: a form already listed stays where it is).
    void Add(TBaseTarvelForm* Form);
    // Takes Form out; nothing when it is not listed.
    void Remove(const TBaseTarvelForm* Form) noexcept;

    std::vector<TBaseTarvelForm*>::const_iterator begin() const noexcept { return forms_.begin(); }
    std::vector<TBaseTarvelForm*>::const_iterator end() const noexcept { return forms_.end(); }

private:
    std::vector<TBaseTarvelForm*> forms_;
};

TKitFormList* KitFormList() noexcept;

}  // namespace kit
