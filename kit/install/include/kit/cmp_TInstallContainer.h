// The install object tree: the two base classes of every install object.
//
//   TInstallContainer    an object with an ordered list of children, the
//                        processing step, the broadcast to its dialogs
//   TInstallObject       an install container that sits in a container
//   TInstallContainerNotifyEvent
//   TArchiveLocated      what an object that lives in an archive answers
//   TGroupNamed          what a file container answers
//   IsDesigning
//
// Kinds (RegisteredType): 1000 file containers (the install driver among
// them), 2000 install files, 7000 shortcut folders, 8000 shortcuts, 9000
// dialogs and dialog managers. A container keeps its children sorted by kind
// and, within a kind, by Order; that order is the processing order.
//
// Children belong to their form, not to their container: the child list
// holds references. When an install object is destroyed, every other object
// hears of it (ObjectRemoved) while it is still whole: it leaves every child
// list, and its children are left without a container.
//
// Notifications: an object broadcasts negative codes to its own children of
// kind 9000 (BroadcastMessage); a child reports positive codes to its
// container (DoInformationEventControl). The codes are in NotificationCodes.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/InstallTypes.h"
#include "kit/MetaPath.h"
#include "kit/NotificationCodes.h"
#include "rtl/ClassName.h"
#include "rtl/Component.h"
#include "rtl/Event.h"

namespace kit {

class TInstallContainer;
class TInstallObject;
class TCustomPathSpecifier;

inline constexpr int FileContainerKind = 1000;
inline constexpr int InstallFileKind = 2000;
inline constexpr int ShellLinkGroupKind = 7000;
inline constexpr int ShellLinkKind = 8000;
inline constexpr int DialogKind = 9000;

using TInstallContainerNotifyEvent = rtl::Event<TInstallContainer*>;

// An object that lives in an archive (a file-related object) answers the
// path of its archive file.
class TArchiveLocated {
public:
    virtual std::string GetArchivePath() const = 0;

protected:
    ~TArchiveLocated() = default;
};

// A file container answers the name of its group.
class TGroupNamed {
public:
    virtual std::string GroupName() const = 0;

protected:
    ~TGroupNamed() = default;
};

class TInstallContainer : public rtl::TComponent, public TMetaPathObject {
public:
    // On a form or data module, first creates the standard path specifiers
    // that exist nowhere yet; then the object joins InstallContainerList.
    explicit TInstallContainer(rtl::TComponent* Owner);
    ~TInstallContainer() override;

    // --- attributes -------------------------------------------------------------
    // Whether a container's DoInstall runs this object's Process.
    bool Processable() const noexcept { return processable_; }

    // The object takes part in the installation (default true).
    bool Include() const noexcept { return include_; }
    void SetInclude(bool Value) noexcept { include_ = Value; }

    // DoInstall has run on the object; never cleared.
    bool Processed() const noexcept { return processed_; }

    // The install types that include the object (default [itAlways]). The
    // setter keeps itAlways alone: an empty set becomes [itAlways], adding
    // itAlways gives [itAlways], adding another type to it drops itAlways.
    TInstallTypeSet InstallTypes() const noexcept { return installTypes_; }
    void SetInstallTypes(TInstallTypeSet Value);

    // The install type of the run (default itAlways).
    TInstallType SelectedInstallType() const noexcept { return selectedInstallType_; }
    // Gives Type to every child, recursively, then to this object.
    void SetSelectedInstallType(TInstallType Type);

    // Destination below DestDirType, appended unchanged (a sub-folder starts
    // with its backslash: "\Lumora"); the whole folder without DestDirType.
    const std::string& DestDir() const noexcept { return destDir_; }
    TCustomPathSpecifier* DestDirType() const noexcept { return destDirType_; }

    // Position among the container's children of the same kind; -1 = after
    // all of its kind. Setting it moves the object, so it ends as the
    // object's position within its kind (5 among three ends as 2); without a
    // container the value is dropped.
    int Order() const noexcept { return order_; }
    void SetOrder(int Value);

    TInstallContainerNotifyEvent OnBeforeProcess;
    TInstallContainerNotifyEvent OnAfterProcess;

    // --- children -----------------------------------------------------------------
    int ChildCount() const noexcept { return static_cast<int>(children_.size()); }
    // The child at Index (0-based); an index outside the list raises IEInstallContainer.
    TInstallObject* Child(int Index) const;

    // The Index-th child (0-based) among those of class T or derived from it.
    template <class T>
    T* Comp(int Index) const;
    // The number of children of class T or derived from it.
    template <class T>
    int CountOf() const;
    // Destroys every child of class T, last first.
    template <class T>
    void FreeChildrenOf();

    // Gives the children of each kind the Order 0, 1, 2, ... in list order.
    void RenumberOrder();

    // --- notifications ------------------------------------------------------------
    // Calls Notify on every child of kind 9000, in child order. A receiver's
    // exception passes to the caller.
    void BroadcastMessage(TInstallContainer* Sender, TNotificationCode Code, rtl::TObject* Param);
    // Broadcasts nmPopStatus.
    void HideStatus();

    // --- overridables ---------------------------------------------------------------
    // The number of file containers among the children, and the Index-th of them.
    virtual int ContainerCount() const;
    virtual TInstallObject* GetContainer(int Index) const;
    virtual void SetDestDir(std::string_view Value);
    // Asks a specifier to validate this object first (not while loading); a
    // specifier that refuses leaves DestDirType unchanged.
    virtual void SetDestDirType(TCustomPathSpecifier* Value);
    // Obj, another install object, is being destroyed: it leaves the child list.
    virtual void ObjectRemoved(TInstallContainer* Obj);
    // Broadcasts nmPushStatus with a TMessageParameter holding Text.
    virtual void ShowStatus(std::string_view Text);
    // A child reports to its container; nothing here.
    virtual void DoInformationEventControl(TInstallContainer* Sender, TNotificationCode Code, rtl::TObject* Param);
    // Receives a broadcast; nothing here.
    virtual void Notify(TInstallContainer* Sender, TNotificationCode Code, rtl::TObject* Param);
    // The destination folder: DestDirType's folder for this object followed by
    // DestDir (DestDir alone without DestDirType), one trailing backslash removed.
    std::string GetDestPath() const override;
    // The kind; the base raises: every class placed in a container has one.
    virtual int RegisteredType() const;
    // Takes Obj as a child, at its place by kind and Order.
    virtual void AddObject(TInstallObject* Obj);
    // The processing step: events and notifications around DoInstall, the
    // inclusion tests, the uninstall record. An EAbort ends it quietly.
    virtual void Process();
    // The object's own work: here, Process of every processable child in order.
    virtual void DoInstall();
    virtual bool IsIncluded() const;
    // Work left for after a reboot; nothing here.
    virtual void ResumeAfterReboot();
    // Translates the object's window; nothing here.
    virtual void Retranslate();
    virtual void RemoveObject(TInstallObject* Obj);
    // Writes the object's uninstall data under the key Key; nothing here.
    virtual void RecordUninstall(const std::string& Key);

    const TMetaPathObject* MetaPathContainer() const override { return nullptr; }
    void Notification(rtl::TComponent* Component, rtl::TOperation Operation) override;

protected:
    void SetProcessable(bool Value) noexcept { processable_ = Value; }
    bool IsLoading() const noexcept { return HasState(rtl::csLoading); }
    // Stores Value as DestDirType without asking it to validate this object:
    // for the standard destinations a class picks for itself.
    void StoreDestDirType(TCustomPathSpecifier* Value);

    // Tells every other object of InstallContainerList, last first, that this
    // one goes. Runs once; the destructors call it, a derived destructor that
    // needs the others to see the whole object calls it first.
    void AnnounceRemoval();

    // The container of Object when it is an install object, else nullptr.
    static TInstallContainer* ContainerOf(const TInstallContainer* Object);

private:
    [[noreturn]] void RaiseBadComp(int Index, const std::string& ClassName) const;
    bool TypeIncluded() const noexcept;

    std::vector<TInstallObject*> children_;  // not owned: children belong to their form
    TCustomPathSpecifier* destDirType_ = nullptr;
    const rtl::TComponent* destDirTypeComponent_ = nullptr;  // the same object, for removal notices
    std::string destDir_;
    TInstallTypeSet installTypes_{itAlways};
    TInstallType selectedInstallType_ = itAlways;
    int order_ = -1;
    bool processable_ = false;
    bool include_ = true;
    bool processed_ = false;
    bool removalAnnounced_ = false;
};

class TInstallObject : public TInstallContainer {
public:
    explicit TInstallObject(rtl::TComponent* Owner);
    ~TInstallObject() override;

    // The container that holds the object; nullptr at first.
    TInstallContainer* Container() const noexcept { return container_; }
    // Moves the object into Value (nullptr: out of any container). Outside
    // loading, a new container makes the destination the container's own
    // (psContainerDestDir, DestDir emptied); leaving all containers drops a
    // psContainerDestDir destination.
    virtual void SetContainer(TInstallContainer* Value);

    void ObjectRemoved(TInstallContainer* Obj) override;
    const TMetaPathObject* MetaPathContainer() const override { return container_; }

private:
    TInstallContainer* container_ = nullptr;
};

// Whether Component is being edited in a form designer: never, since forms
// are built in code; kept so that callers can ask.
bool IsDesigning(const rtl::TComponent* Component) noexcept;

// --- templates -------------------------------------------------------------------------

template <class T>
T* TInstallContainer::Comp(int Index) const
{
    int seen = 0;
    for (TInstallObject* child : children_)
        if (T* match = dynamic_cast<T*>(child)) {
            if (seen == Index)
                return match;
            ++seen;
        }
    RaiseBadComp(Index, rtl::ClassNameOf<T>());
}

template <class T>
int TInstallContainer::CountOf() const
{
    int count = 0;
    for (TInstallObject* child : children_)
        if (dynamic_cast<T*>(child))
            ++count;
    return count;
}

template <class T>
void TInstallContainer::FreeChildrenOf()
{
    // Each destroyed child leaves the list by itself (ObjectRemoved).
    for (int i = ChildCount() - 1; i >= 0; --i) {
        if (i >= ChildCount())
            continue;
        if (T* match = dynamic_cast<T*>(children_[static_cast<std::size_t>(i)]))
            delete match;  // owned by its form, which lets a component go early
    }
}

}  // namespace kit
