// The kit's plain lists of install objects. They hold references, never the
// objects: an object belongs to its form and leaves the lists when it goes.
//
//   TInstallContainerList    install containers, in creation order
//   TCustomInstallFileList   install files
#pragma once

#include <cstddef>
#include <vector>

namespace kit {

class TInstallContainer;
class TCustomInstallFile;

template <class T>
class TReferenceList {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // The item at Index (0-based); an index outside the list raises rtl::EListError.
    T* GetItem(int Index) const;
    // The index of the first occurrence of Item, -1 when it is not there.
    int IndexOf(const T* Item) const noexcept;
    // Removes the first occurrence of Item; its former index, or -1.
    int Remove(const T* Item) noexcept;
    void Clear() noexcept { items_.clear(); }

protected:
    void Append(T* Item) { items_.push_back(Item); }

private:
    std::vector<T*> items_;
};

class TInstallContainerList : public TReferenceList<TInstallContainer> {
public:
    // Appends Item; no object raises IEContainerList.
    void Add(TInstallContainer* Item);
};

class TCustomInstallFileList : public TReferenceList<TCustomInstallFile> {
public:
    // Appends Item; no object raises IECustomInstallFileList.
    void Add(TCustomInstallFile* Item);
};

}  // namespace kit
