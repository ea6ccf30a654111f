/*
 * Keeps a tree of install objects: each container holds its children sorted by registered type and
 * then by order, and each object records its container. Every container joins
 * InstallContainerList, so a dying one can tell the others through ObjectRemoved to drop it.
 * Process walks the tree: it fires the before events, checks include_ and the selected install
 * type, runs DoInstall over the processable children, then records the uninstall and fires the
 * after events. BroadcastMessage sends status and process notices only to DialogKind children.
 */
#include "kit/cmp_TInstallContainer.h"

#include <algorithm>

#include "SystemPlaces.h"
#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/NotificationParameters.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/StrUtils.h"

namespace kit {

// --- TInstallContainer: life --------------------------------------------------------

TInstallContainer::TInstallContainer(rtl::TComponent* Owner) : rtl::TComponent(Owner)
{
    // A form or data module gets the standard specifiers its objects default
    // to; a program whose form already carries them creates none.
    if (Owner && StandardPathSpecifiers && places::IsFormOrDataModule(*Owner))
        StandardPathSpecifiers->CreateStandardSpecifiers(Owner, true);
    // Last: a constructor that fails above leaves no trace in the list.
    if (InstallContainerList)
        InstallContainerList->Add(this);
}

// For a plain container the removal is announced here; a TInstallObject has announced it already,
// so this call returns at once.
TInstallContainer::~TInstallContainer()
{
    AnnounceRemoval();
    children_.clear();
    if (InstallContainerList)
        InstallContainerList->Remove(this);
}

void TInstallContainer::AnnounceRemoval()
{
    // Both destructors call this, and the flag makes the announcement happen only once.
    if (removalAnnounced_)
        return;
    removalAnnounced_ = true;
    if (!InstallContainerList)
        return;
    // Walks backwards and rechecks the bound on each step, so indices that a handler's changes
    // have pushed past the list's end are skipped.
    for (int i = InstallContainerList->Count() - 1; i >= 0; --i) {
        if (i >= InstallContainerList->Count())
            continue;
        TInstallContainer* other = InstallContainerList->GetItem(i);
        if (other != this)
            other->ObjectRemoved(this);
    }
}

void TInstallContainer::Notification(rtl::TComponent* Component, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(Component, Operation);
    // Only the specifier stored through StoreDestDirType is cleared, since that is the one that
    // asked for FreeNotification.
    if (Operation == rtl::TOperation::opRemove && Component && Component == destDirTypeComponent_) {
        destDirType_ = nullptr;
        destDirTypeComponent_ = nullptr;
    }
}

TInstallContainer* TInstallContainer::ContainerOf(const TInstallContainer* Object)
{
    // Null for a plain container, which has no parent; the upward walks in AddObject stop there.
    const auto* object = dynamic_cast<const TInstallObject*>(Object);
    return object ? object->Container() : nullptr;
}

// --- attributes ------------------------------------------------------------------------

void TInstallContainer::SetInstallTypes(TInstallTypeSet Value)
{
    if (IsLoading()) {
        installTypes_ = Value;
        return;
    }
    // Outside loading, itAlways stays alone. An empty set, or one that newly adds itAlways,
    // becomes {itAlways}; otherwise itAlways is dropped if other types remain. So {itAlways}
    // followed by {itAlways, itFull} gives {itFull}, while {itFull} followed by {itAlways, itFull}
    // gives {itAlways}.
    if (Value.Empty() || (Value.Contains(itAlways) && !installTypes_.Contains(itAlways)))
        Value = TInstallTypeSet{itAlways};
    else if (!Value.Without(itAlways).Empty())
        Value = Value.Without(itAlways);
    installTypes_ = Value;
}

void TInstallContainer::SetSelectedInstallType(TInstallType Type)
{
    // The children are set first, down the whole tree, so every descendant judges TypeIncluded by
    // the same type.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->SetSelectedInstallType(Type);
    selectedInstallType_ = Type;
}

void TInstallContainer::SetOrder(int Value)
{
    if (IsLoading()) {
        order_ = Value;
        return;
    }
    // A new order re-sorts this object in its parent: it is removed, given the order, and
    // reinserted by AddObject, which renumbers. Without a container the new value is not kept.
    TInstallContainer* container = ContainerOf(this);
    if (Value == order_ || !container)
        return;
    // The cast holds because ContainerOf returns a parent only for a TInstallObject.
    auto* self = static_cast<TInstallObject*>(this);
    container->RemoveObject(self);
    order_ = Value;
    container->AddObject(self);
}

void TInstallContainer::SetDestDir(std::string_view Value) { destDir_ = std::string(Value); }

void TInstallContainer::SetDestDirType(TCustomPathSpecifier* Value)
{
    if (Value && !IsLoading())
        Value->Validate(this);
    StoreDestDirType(Value);
}

void TInstallContainer::StoreDestDirType(TCustomPathSpecifier* Value)
{
    destDirType_ = Value;
    destDirTypeComponent_ = Value;
    // The specifier may belong to another form: hear of its removal.
    if (Value)
        Value->FreeNotification(this);
}

std::string TInstallContainer::GetDestPath() const
{
    // The specifier path and destDir_ are joined with no separator added: C:\Programs and \App
    // give C:\Programs\App, and a trailing backslash is stripped.
    if (!destDirType_)
        return StripBackslash(destDir_);
    return StripBackslash(destDirType_->GetPath(this) + destDir_);
}

// --- children ----------------------------------------------------------------------------

TInstallObject* TInstallContainer::Child(int Index) const
{
    if (Index < 0 || Index >= ChildCount())
        throw IEInstallContainer(
            fmt,
            "Tried to reference a helper component in the following component: %s. The following index was used: %d",
            {Name(), Index});
    return children_[static_cast<std::size_t>(Index)];
}

void TInstallContainer::RaiseBadComp(int Index, const std::string& ClassName) const
{
    throw IEInstallContainer(fmt,
                             "Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer "
                             "component. The parameters are probably reversed. Index: %d, ComponentType: %s",
                             {Index, ClassName});
}

int TInstallContainer::ContainerCount() const
{
    return static_cast<int>(std::count_if(children_.begin(), children_.end(), [](const TInstallObject* child) {
        return child->RegisteredType() == FileContainerKind;
    }));
}

TInstallObject* TInstallContainer::GetContainer(int Index) const
{
    // Index counts only FileContainerKind children. With kinds {FileContainerKind, DialogKind,
    // FileContainerKind}, index 1 is the third child, and any higher index throws from
    // RaiseBadComp.
    int seen = 0;
    for (TInstallObject* child : children_)
        if (child->RegisteredType() == FileContainerKind) {
            if (seen == Index)
                return child;
            ++seen;
        }
    RaiseBadComp(Index, "TFileContainer");
}

void TInstallContainer::AddObject(TInstallObject* Obj)
{
    if (!Obj)
        throw IEInstallContainer(fmt, "Cannot add a blank base helper component to %s", {Name()});
    // Neither the object nor anything that holds this container may become
    // its child: every walk down the tree would then run without end.
    for (const TInstallContainer* c = this; c; c = ContainerOf(c))
        if (c == Obj)
            throw IEInstallContainer("Circular reference");
    // The second walk starts at the object's current container and climbs through its parents.
    for (const TInstallContainer* c = Obj->Container(); c; c = ContainerOf(c))
        if (c == Obj)
            throw IEInstallContainer("Circular reference");

    // An object added again leaves its old place first: a child is listed once.
    if (const auto it = std::find(children_.begin(), children_.end(), Obj); it != children_.end())
        children_.erase(it);

    const int kind = Obj->RegisteredType();
    const int order = Obj->Order();
    std::size_t position = children_.size();
    // Inserts before the first child of a higher kind, or of the same kind whose order is at least
    // the new one; order -1 goes after the children of its kind. Same-kind orders {0,1,3} with a
    // new order of 2 put the new child before 3.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const int childKind = children_[i]->RegisteredType();
        if (childKind > kind || (childKind == kind && order != -1 && children_[i]->Order() >= order)) {
            position = i;
            break;
        }
    }
    // A TINSTALLBDE object, matched by class name ignoring case, goes first whatever its kind.
    if (rtl::SameText(rtl::ClassName(*Obj), "TINSTALLBDE"))
        position = 0;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), Obj);
    // While loading, the streamed orders are kept; after loading, each kind is numbered again from
    // 0.
    if (!IsLoading())
        RenumberOrder();
}

void TInstallContainer::RemoveObject(TInstallObject* Obj)
{
    if (!Obj)
        return;
    if (const auto it = std::find(children_.begin(), children_.end(), Obj); it != children_.end())
        children_.erase(it);
    if (!IsLoading())
        RenumberOrder();
}

void TInstallContainer::RenumberOrder()
{
    // Orders restart at 0 for each run of one kind, so kinds {1,1,2} get orders {0,1,0}.
    int counter = 0;
    int previousKind = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const int kind = children_[i]->RegisteredType();
        if (i == 0 || kind != previousKind)
            counter = 0;
        previousKind = kind;
        // Written straight to order_, because SetOrder would move the child again.
        static_cast<TInstallContainer*>(children_[i])->order_ = counter++;
    }
}

void TInstallContainer::ObjectRemoved(TInstallContainer* Obj)
{
    // Compared as containers: Obj is being destroyed and is asked nothing.
    const auto it = std::find_if(children_.begin(), children_.end(), [Obj](TInstallObject* child) {
        return static_cast<TInstallContainer*>(child) == Obj;
    });
    if (it != children_.end())
        RemoveObject(*it);
}

// --- notifications -------------------------------------------------------------------------

void TInstallContainer::BroadcastMessage(TInstallContainer* Sender, TNotificationCode Code, rtl::TObject* Param)
{
    // By index: a receiver may change the list.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->RegisteredType() == DialogKind)
            children_[i]->Notify(Sender, Code, Param);
}

void TInstallContainer::ShowStatus(std::string_view Text)
{
    TMessageParameter parameter;
    // The parameter lives on the stack, so receivers can use it only during the broadcast.
    parameter.StatusText = std::string(Text);
    BroadcastMessage(this, nmPushStatus, &parameter);
}

void TInstallContainer::HideStatus() { BroadcastMessage(this, nmPopStatus, nullptr); }

void TInstallContainer::DoInformationEventControl(TInstallContainer*, TNotificationCode, rtl::TObject*) {}

void TInstallContainer::Notify(TInstallContainer*, TNotificationCode, rtl::TObject*) {}

// --- processing ------------------------------------------------------------------------------

int TInstallContainer::RegisteredType() const { throw IEInstallContainer("Class must declare a registered type"); }

bool TInstallContainer::TypeIncluded() const noexcept
{
    // A selected type of itAlways or itCustom includes every object; otherwise the object needs
    // itAlways or the selected type in its set. Selected itCompact with the set {itFull} is
    // excluded.
    return selectedInstallType_ == itAlways || selectedInstallType_ == itCustom || installTypes_.Contains(itAlways) ||
           installTypes_.Contains(selectedInstallType_);
}

bool TInstallContainer::IsIncluded() const { return include_ && TypeIncluded(); }

void TInstallContainer::Process()
{
    // An EAbort thrown in any step, handlers included, ends only this object's processing; other
    // exceptions go on to the caller.
    try {
        OnBeforeProcess(this);
        BroadcastMessage(this, nmBeforeProcess, nullptr);
        // Dialogs hear nmBeforeProcess even for an excluded object, and nmProcessStart even when
        // the install type then excludes it.
        if (!include_)
            return;
        BroadcastMessage(this, nmProcessStart, nullptr);
        if (!TypeIncluded())
            return;
        DoInstall();
        processed_ = true;
        // Uninstall data is recorded only while a driver exists, under a key built from its
        // product name.
        if (CurrentInstall)
            RecordUninstall(UninstallKeyOf(CurrentInstall->ProductName()));
        OnAfterProcess(this);
        BroadcastMessage(this, nmAfterProcess, nullptr);
    } catch (const rtl::EAbort&) {
        // Skips this object; the caller goes on with the next one.
    }
}

void TInstallContainer::DoInstall()
{
    // Set before the children run, so it stays set even if a child throws.
    processed_ = true;
    // Each child runs its own Process, with its own include checks and EAbort handling, in
    // children_ order.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->Processable())
            children_[i]->Process();
}

// Hooks that do nothing at this level.
void TInstallContainer::ResumeAfterReboot() {}

void TInstallContainer::Retranslate() {}

void TInstallContainer::RecordUninstall(const std::string&) {}

// --- TInstallObject ------------------------------------------------------------------------------

TInstallObject::TInstallObject(rtl::TComponent* Owner) : TInstallContainer(Owner) {}

TInstallObject::~TInstallObject()
{
    // The others hear of the removal while this object is still whole.
    AnnounceRemoval();
}

void TInstallObject::SetContainer(TInstallContainer* Value)
{
    if (Value == container_)
        return;
    // Found (or made) before anything moves, so a failure changes nothing.
    TCustomPathSpecifier* containerDestDir =
        Value && !IsLoading() ? StandardSpecifier(ClassOf<TpsContainerDestDir>(), Owner()) : nullptr;
    if (Value)
        Value->AddObject(this);  // refuses a cycle before anything changes
    // The old container lets go only after the new one has accepted the object.
    if (container_)
        container_->RemoveObject(this);
    container_ = Value;
    // While loading, the streamed destination is kept.
    if (IsLoading())
        return;
    // Joining a container points the destination at the container's own destination with no
    // subfolder. Leaving one drops a container-relative destination, which could no longer
    // resolve.
    if (container_) {
        SetDestDirType(containerDestDir);
        SetDestDir("");
    } else if (DestDirType() && ClassOf<TpsContainerDestDir>()->IsInstance(*DestDirType())) {
        SetDestDirType(nullptr);
    }
}

void TInstallObject::ObjectRemoved(TInstallContainer* Obj)
{
    TInstallContainer::ObjectRemoved(Obj);
    // An object whose container is dying also becomes parentless, which clears a
    // container-relative destination.
    if (Obj && Obj == container_)
        SetContainer(nullptr);
}

// Returns false for every component.
bool IsDesigning(const rtl::TComponent*) noexcept { return false; }

}  // namespace kit
