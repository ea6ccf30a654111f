// The registries of the kit's dialog forms.
#include "wizard/FormRegistry.h"

#include "kit/TranslateText.h"

namespace wizard {

// All three lists stay null until a TDialogUnits object points them at its own lists.
TBIFList* BIFList = nullptr;
TDCFList* DCFList = nullptr;
TBCDFList* BCDFList = nullptr;

namespace {

// Takes the address of the global pointer, not the list, so the returned registration refers to
// whichever list the global names. The entry is added only if a list exists; the registration owns
// it either way.
template <class Entry>
TFormRegistration<Entry> Register(TFormList<Entry>* const* List, Entry Value)
{
    auto entry = std::make_unique<Entry>(std::move(Value));
    if (*List)
        (*List)->Add(entry.get());
    return TFormRegistration<Entry>(std::move(entry), List);
}

}  // namespace

TBIFRegistration RegisterInstallForm(TFormClass<TBaseInstallForm> FormClass, TCustomBaseInstallDlg* Dialog)
{
    return Register(&BIFList, TBIFEntry{FormClass, Dialog});
}

// Zero when no list is set.
int InstallFormCount() noexcept { return BIFList ? BIFList->Count() : 0; }

TBIFEntry& GetInstallForm(int Index)
{
    if (!BIFList)
        throw rtl::Exception(kit::TranslateText("The BIFList is NIL"));
    // Valid indices run from 0 to Count minus 1; a null list, an out-of-range index and a null
    // entry each throw their own message.
    if (Index < 0 || Index > BIFList->Count() - 1)
        throw rtl::Exception(kit::FormatTranslated("%d is an invalid index in the BIFList", {Index}));
    TBIFEntry* entry = BIFList->Items(Index);
    if (!entry)
        throw rtl::Exception(kit::FormatTranslated("The %d 'th entry in the BIFList is NIL", {Index}));
    return *entry;
}

void UnregisterInstallForm(const TBIFEntry* Entry) noexcept
{
    // No-op when no list is set.
    if (BIFList)
        BIFList->Remove(Entry);
}

TDCFRegistration RegisterDuringCopyForm(TFormClass<TBaseDuringCopyForm> FormClass, TCustomBaseInstallDlg* Dialog)
{
    return Register(&DCFList, TDCFEntry{FormClass, Dialog});
}

TBCDFRegistration RegisterChangeDiskForm(TFormClass<TBaseChangeDiskForm> FormClass)
{
    return Register(&BCDFList, TBCDFEntry{FormClass});
}

}  // namespace wizard
