// TComponent: ownership, names, notifications and the loading bracket.
#include "rtl/Component.h"

#include <algorithm>

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace rtl {

namespace {

// ASCII letters and underscore may start the name and digits may follow: "Button1" passes,
// "1Button" and "a-b" fail.
bool IsIdentifier(std::string_view s) noexcept
{
    if (s.empty())
        return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0]))
        return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

void Unlink(std::vector<TComponent*>& list, TComponent* c) noexcept
{
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Partners and the owner are told first, while the object is still whole; only then are the
    // owned components freed.
    Destroying();
    DestroyComponents();
    // A link made during destruction must not outlive this object either.
    for (TComponent* partner : freeNotifies_)
        Unlink(partner->freeNotifies_, this);
    freeNotifies_.clear();
}

void TComponent::Destroying()
{
    // The csDestroying flag makes a second call a no-op, so a handler reached from here cannot
    // restart the teardown.
    if (state_ & csDestroying)
        return;
    state_ |= csDestroying;
    while (!freeNotifies_.empty()) {
        TComponent* partner = freeNotifies_.back();
        // Popped before notifying, so a handler that calls RemoveFreeNotification finds the link
        // already gone on both sides.
        freeNotifies_.pop_back();
        Unlink(partner->freeNotifies_, this);
        partner->Notification(this, TOperation::opRemove);
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(std::string_view newName)
{
    if (newName == name_)
        return;
    // The owner checks the name against its other components; with no owner only the identifier
    // form is checked. The name is stored only after validation passes, so a throw keeps the old
    // one.
    if (owner_)
        owner_->ValidateRename(this, newName);
    else
        ValidateRename(nullptr, newName);
    name_ = std::string(newName);
}

void TComponent::ValidateRename(TComponent* component, std::string_view newName) const
{
    if (!newName.empty() && !IsIdentifier(newName))
        throw EComponentError("'%s' is not a valid component name", {newName});
    // An empty name is always accepted and never counts as a duplicate; siblings are compared with
    // SameText, skipping the component being renamed.
    if (newName.empty() || !component)
        return;
    for (TComponent* c : components_)
        if (c != component && SameText(c->name_, newName))
            throw EComponentError("A component named %s already exists", {newName});
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (%d)", {index});
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const noexcept
{
    if (!owner_)
        return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const noexcept
{
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this)
        return;
    // Walks up from this owner; finding `component` on the chain means the insert would close a
    // cycle.
    for (const TComponent* o = this; o; o = o->owner_)
        if (o == component)
            throw EComponentError("A component cannot own itself");
    // Validated before detaching from the old owner, so a name clash leaves the component where it
    // was.
    ValidateRename(component, component->name_);
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    Insert(component);
    // A component added while its new owner is loading joins the loading bracket and gets Loaded
    // at EndLoading.
    if (state_ & csLoading)
        component->state_ |= csLoading;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this)
        return;
    // Notified before removal, so handlers still see the component as owned.
    Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) noexcept
{
    Unlink(components_, component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        // Freed from the back, so components go in reverse order of insertion.
        TComponent* last = components_.back();
        RemoveComponent(last);
        if (last->owner_ == this)
            Remove(last);  // a handler put it back: still ours to free
        // After Remove `owner_` is null, so the child's own Destroying does not call back into
        // this list.
        delete last;
    }
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // The link is kept on both sides, each at most once; null and this are ignored.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    Unlink(freeNotifies_, component);
    Unlink(component->freeNotifies_, this);
}

void TComponent::EndLoading()
{
    // Candidates are collected first because a Loaded handler may change `components_`.
    std::vector<TComponent*> pending;
    if (state_ & csLoading)
        pending.push_back(this);
    for (TComponent* c : components_)
        if (c->state_ & csLoading)
            pending.push_back(c);
    for (TComponent* c : pending) {
        // A Loaded handler may delete a later component: call only those still owned.
        if (c != this && std::find(components_.begin(), components_.end(), c) == components_.end())
            continue;
        // Rechecked: a handler may already have cleared the flag.
        if (!(c->state_ & csLoading))
            continue;
        c->Loaded();
        // Cleared here even when an override of Loaded does not call the base.
        c->state_ &= ~static_cast<TComponentState>(csLoading);
    }
}

void TComponent::Loaded() { state_ &= ~static_cast<TComponentState>(csLoading); }

// Each owned component forwards the call to its own components in turn, so the whole owned tree
// hears it.
void TComponent::Notification(TComponent* component, TOperation operation)
{
    // By index: a handler may change the list.
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->Notification(component, operation);
}

}  // namespace rtl
