// TComponent: the base of every object that lives in an ownership tree.
//   TOperation        - opInsert, opRemove
//   TComponentState   - set of csLoading, csDestroying
//   TComponent
//
// Ownership: a component created with an owner (`new TButton(form)`) belongs
// to that owner, which deletes it when the owner itself is destroyed, the
// owned components in reverse order of insertion. This is the one place in
// the code base where a raw `new` gives away ownership: the owner's list is
// the owning container. A component may still be deleted early; it then
// leaves its owner's list first. A component without owner is owned by
// whoever created it (normally a std::unique_ptr).
//
// Notifications: when a component enters or leaves an owner, the owner's
// Notification is called and, by default, passes the call on to each of its
// components, so siblings can drop references to a component going away.
// FreeNotification covers references across owners.
// A component inserted by its constructor is announced (opInsert) before the
// derived constructors have run: handlers may compare it, not use it.
//
// Destruction order: ~TComponent runs after the derived destructors. A derived
// class whose owned components still need the derived part (a form whose
// controls use its window) calls DestroyComponents() at the start of its own
// destructor; one that must tell others of its removal while still whole
// calls Destroying() there too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Object.h"

namespace rtl {

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : std::uint32_t {
    csLoading = 1u << 0,     // being built; Loaded has not run yet
    csDestroying = 1u << 2,  // being destroyed
};
using TComponentState = std::uint32_t;

class TComponent : public TObject {
public:
    // `owner` may be nullptr. When given, the new component is appended to
    // the owner's components and the owner is notified (opInsert); when the
    // owner is loading, the new component starts in the loading state too.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    // --- attributes -------------------------------------------------------
    const std::string& Name() const noexcept { return name_; }
    // A name is empty or an identifier (letter or '_', then letters, digits,
    // '_'), unique among the owner's components (ignoring ASCII case).
    // Throws EComponentError "'x' is not a valid component name" or
    // "A component named x already exists".
    virtual void SetName(std::string_view newName);

    std::intptr_t Tag() const noexcept { return tag_; }
    void SetTag(std::intptr_t tag) noexcept { tag_ = tag; }

    TComponent* Owner() const noexcept { return owner_; }
    int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
    // Throws EListError when the index is out of range.
    TComponent* Components(int index) const;
    // This component's index in its owner's list, -1 without owner.
    int ComponentIndex() const noexcept;
    // The owned component with this name (ignoring ASCII case), or nullptr.
    TComponent* FindComponent(std::string_view name) const noexcept;

    TComponentState ComponentState() const noexcept { return state_; }
    bool HasState(TComponentStateFlag flag) const noexcept { return (state_ & flag) != 0; }

    // --- operations -------------------------------------------------------
    // Takes `component` from its current owner (if any) and makes this its owner.
    void InsertComponent(TComponent* component);
    // Releases `component` from this owner without deleting it; the caller
    // then owns it.
    void RemoveComponent(TComponent* component);
    // Deletes the owned components, last inserted first.
    void DestroyComponents();

    // Links this component and `component` across owners: when either is
    // destroyed, the other's Notification(destroyed, opRemove) is called
    // (usual call: `referenced->FreeNotification(this)`). A sibling may then
    // hear of a removal twice; handlers normally just clear a reference.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // The loading bracket for objects built in code: BeginLoading sets
    // csLoading on this component (components it then owns start loading
    // too); EndLoading calls Loaded on this component, then on every owned
    // component still loading, in creation order, each exactly once.
    void BeginLoading() noexcept { state_ |= csLoading; }
    void EndLoading();

    // Sets csDestroying, tells the free-notification partners and leaves the
    // owner. Runs once; ~TComponent calls it when a derived destructor has not.
    void Destroying();

    // --- overridables -----------------------------------------------------
    // Called once when loading ends; the base clears csLoading. Overrides
    // call the base first.
    virtual void Loaded();
    // `component` enters (opInsert) or leaves (opRemove) this owner's list,
    // or a free-notification partner is destroyed. The base passes owner
    // notifications on to each owned component.
    virtual void Notification(TComponent* component, TOperation operation);

protected:
    void SetState(TComponentStateFlag flag) noexcept { state_ |= flag; }
    void ClearState(TComponentStateFlag flag) noexcept { state_ &= ~static_cast<TComponentState>(flag); }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component) noexcept;
    void ValidateRename(TComponent* component, std::string_view newName) const;

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;    // owned: deleted by DestroyComponents
    std::vector<TComponent*> freeNotifies_;  // not owned: partners to tell
    std::string name_;
    std::intptr_t tag_ = 0;
    TComponentState state_ = 0;
};

}  // namespace rtl
