// The process-wide registries of the kit's dialog forms.
//
//   TFormClass<Base>     how a registry names a form class: a function that
//                        makes a form of that class with an owner
//   FormClassOf<Base,T>  the form class of T
//   TBIFEntry            a wizard page class, with the dialog that registered it
//   TDCFEntry            a copy-progress form class, with its dialog
//   TBCDFEntry           a next-disk form class
//   TFormList<Entry>     a registry: entries in the order of registration
//   TFormRegistration    the registrant's hold on its entry: the entry leaves
//                        its registry when the hold ends
//   BIFList, DCFList, BCDFList   the registries while they exist, else nullptr
//   RegisterInstallForm, InstallFormCount, GetInstallForm, UnregisterInstallForm,
//   RegisterDuringCopyForm, RegisterChangeDiskForm
//
// A registry never owns its entries: whoever registers holds the entry and
// takes it out again (TFormRegistration does both). The registries exist
// while the program's TDialogUnits lives (DialogUnits.h), which every program
// makes before its first form; a registration made outside that span is held
// but listed nowhere, and a hold that ends after it simply frees its entry.
#pragma once

#include <rtl/Component.h>
#include <vcl/Forms.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace wizard {

class TCustomBaseInstallDlg;
class TBaseInstallForm;
class TBaseDuringCopyForm;
class TBaseChangeDiskForm;

template <class Base>
using TFormClass = Base* (*)(rtl::TComponent* Owner);

// Makes and builds a form of class T with Owner (see vcl::MakeForm).
template <class Base, class T>
Base* MakeFormOf(rtl::TComponent* Owner)
{
    return vcl::MakeForm<T>(Owner);
}

template <class Base, class T>
constexpr TFormClass<Base> FormClassOf() noexcept
{
    return &MakeFormOf<Base, T>;
}

struct TBIFEntry {
    TFormClass<TBaseInstallForm> FormClass = nullptr;
    TCustomBaseInstallDlg* Dialog = nullptr;  // nullptr: a default entry
};

struct TDCFEntry {
    TFormClass<TBaseDuringCopyForm> FormClass = nullptr;
    TCustomBaseInstallDlg* Dialog = nullptr;
};

struct TBCDFEntry {
    TFormClass<TBaseChangeDiskForm> FormClass = nullptr;
};

template <class Entry>
class TFormList {
public:
    int Count() const noexcept { return static_cast<int>(entries_.size()); }
    Entry* Items(int Index) const { return entries_.at(static_cast<std::size_t>(Index)); }
    void Add(Entry* Item) { entries_.push_back(Item); }
    // Takes Item out; nothing when it is not there.
    void Remove(const Entry* Item) noexcept
    {
        auto it = std::find(entries_.begin(), entries_.end(), Item);
        if (it != entries_.end())
            entries_.erase(it);
    }

private:
    std::vector<Entry*> entries_;
};

using TBIFList = TFormList<TBIFEntry>;
using TDCFList = TFormList<TDCFEntry>;
using TBCDFList = TFormList<TBCDFEntry>;

extern TBIFList* BIFList;
extern TDCFList* DCFList;
extern TBCDFList* BCDFList;

// Any registration, for code that keeps holds of several kinds.
class TRegistrationHold {
public:
    virtual ~TRegistrationHold() = default;
};

// The registrant's entry. Ending the hold (or Reset) takes the entry out of
// its registry, when that registry still exists, and frees it.
template <class Entry>
class TFormRegistration : public TRegistrationHold {
public:
    TFormRegistration() = default;
    TFormRegistration(std::unique_ptr<Entry> Item, TFormList<Entry>* const* List) : entry_(std::move(Item)), list_(List)
    {}
    TFormRegistration(TFormRegistration&&) noexcept = default;
    TFormRegistration& operator=(TFormRegistration&& Other) noexcept
    {
        if (this != &Other) {
            Reset();
            entry_ = std::move(Other.entry_);
            list_ = Other.list_;
        }
        return *this;
    }
    ~TFormRegistration() override { Reset(); }

    Entry* Get() const noexcept { return entry_.get(); }
    explicit operator bool() const noexcept { return entry_ != nullptr; }
    void Reset() noexcept
    {
        if (entry_ && list_ && *list_)
            (*list_)->Remove(entry_.get());
        entry_.reset();
    }

private:
    std::unique_ptr<Entry> entry_;
    TFormList<Entry>* const* list_ = nullptr;  // the registry's global, read when the hold ends
};

using TBIFRegistration = TFormRegistration<TBIFEntry>;
using TDCFRegistration = TFormRegistration<TDCFEntry>;
using TBCDFRegistration = TFormRegistration<TBCDFEntry>;

// Appends a page entry to BIFList.
TBIFRegistration RegisterInstallForm(TFormClass<TBaseInstallForm> FormClass, TCustomBaseInstallDlg* Dialog);
// The number of BIFList entries; 0 without the list.
int InstallFormCount() noexcept;
// The entry at Index. Raises "The BIFList is NIL", "%d is an invalid index in
// the BIFList" or "The %d 'th entry in the BIFList is NIL".
TBIFEntry& GetInstallForm(int Index);
// Takes Entry out of BIFList when the list exists (the holder still owns it).
void UnregisterInstallForm(const TBIFEntry* Entry) noexcept;

TDCFRegistration RegisterDuringCopyForm(TFormClass<TBaseDuringCopyForm> FormClass, TCustomBaseInstallDlg* Dialog);
TBCDFRegistration RegisterChangeDiskForm(TFormClass<TBaseChangeDiskForm> FormClass);

}  // namespace wizard
