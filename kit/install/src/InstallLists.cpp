/*
 * Pointer lists for containers and install files: a bounds-checked lookup, search and removal by
 * identity, and Add methods that refuse null entries before appending.
 */
#include "kit/InstallLists.h"

#include <algorithm>

#include "kit/exceptions_Tarvel.h"
#include "rtl/Exception.h"

namespace kit {

template <class T>
T* TReferenceList<T>::GetItem(int Index) const
{
    // An index outside 0 to Count()-1, negative ones included, throws EListError instead of
    // reading past the vector.
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (%d)", {Index});
    return items_[static_cast<std::size_t>(Index)];
}

template <class T>
int TReferenceList<T>::IndexOf(const T* Item) const noexcept
{
    const auto it = std::find(items_.begin(), items_.end(), Item);
    // The match is by pointer, and the first one wins. A pointer that is not in the list gives -1.
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

template <class T>
int TReferenceList<T>::Remove(const T* Item) noexcept
{
    const int index = IndexOf(Item);
    // Only the first occurrence goes. The return value is its old index, or -1 if nothing was
    // removed.
    if (index >= 0)
        items_.erase(items_.begin() + index);
    return index;
}

// The template bodies live in this file, so only these two element types can be used.
template class TReferenceList<TInstallContainer>;
template class TReferenceList<TCustomInstallFile>;

void TInstallContainerList::Add(TInstallContainer* Item)
{
    if (!Item)
        throw IEContainerList("Cannot add a blank entry to the TInstallContainerList object");
    Append(Item);
}

void TCustomInstallFileList::Add(TCustomInstallFile* Item)
{
    if (!Item)
        throw IECustomInstallFileList("Cannot add a blank entry to the TCustomInstallFileList object");
    Append(Item);
}

}  // namespace kit
