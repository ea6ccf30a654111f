// Shortcuts and shortcut folders: install objects that make a shortcut to an
// installed file (or to any path or address) and record it for uninstall.
//
//   TMethodType               how a shortcut is made
//   EOleSysError              a failing shell call, with its HRESULT
//   TInstallShellLinkList     a list of shortcuts it does not own
//   ShellLinkList             every shortcut alive, in creation order
//   MainLinkList              every TInstallMainLink alive
//   CurrentMainLinkGroup      the one TMainLinkGroup, or nullptr
//   TCustomShellLinkGroup     a shortcut folder (kind 7000)
//   TMainLinkGroup            the product's folder under the Programs menu
//   TCustomInstallShellLink   a shortcut (kind 8000): a .lnk file, a .URL
//                             file or a Program Manager item
//   TInstallShellLink         a shortcut anywhere
//   TInstallMainLink          a shortcut in the TMainLinkGroup
//   TpsObjectLink             "psObjectLink": the path of a shortcut's ObjectLink
//
// A shortcut's file is named by LinkName inside its destination folder; a
// name that is absolute or climbs out with ".." is refused, as is a path the
// shell's 260-character buffer cannot hold. Each shortcut appends its path to
// the product's uninstall "Files" entries, like an install file, also when its
// target was not installed in the run (the uninstaller skips missing files).
//
// Shell links need COM on the thread (kit::TComStartup). Windows only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cmp_TInstallContainer.h"
#include "kit/cmp_TPathSpecifier.h"
#include "rtl/Exception.h"

namespace kit {

enum TMethodType : std::uint8_t {
    mtAutoDetect = 0,
    mtShellLinkInterface = 1,
    mtProgramManager = 2,
};

// A shell (COM) call that failed; ErrorCode is its HRESULT.
class EOleSysError : public rtl::Exception {
public:
    EOleSysError(std::string Message, long ErrorCode) : rtl::Exception(std::move(Message)), errorCode_(ErrorCode) {}
    long ErrorCode() const noexcept { return errorCode_; }

private:
    long errorCode_;
};

class TCustomInstallShellLink;
class TMainLinkGroup;

class TInstallShellLinkList {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Index outside the list raises rtl::EListError.
    TCustomInstallShellLink* Items(int Index) const;
    int IndexOf(const TCustomInstallShellLink* Item) const noexcept;
    // No shortcut raises IEInstallShellLinkList.
    void Add(TCustomInstallShellLink* Item);
    void Remove(const TCustomInstallShellLink* Item) noexcept;

private:
    std::vector<TCustomInstallShellLink*> items_;
};

// Exist for the whole program; nullptr before it starts and after it ends.
extern TInstallShellLinkList* ShellLinkList;
extern TInstallShellLinkList* MainLinkList;
extern TMainLinkGroup* CurrentMainLinkGroup;

// --- shortcut folders ------------------------------------------------------------------

class TCustomShellLinkGroup : public TInstallObject {
public:
    // Include and Processable.
    explicit TCustomShellLinkGroup(rtl::TComponent* Owner);

    int RegisteredType() const override { return ShellLinkGroupKind; }
    // The folder goes with its container.
    void ObjectRemoved(TInstallContainer* Obj) override;
    // Broadcasts nmLinkGroup, creates the folder with its parents, then
    // processes the shortcuts and folders inside.
    void DoInstall() override;
};

class TMainLinkGroup : public TCustomShellLinkGroup {
public:
    // A second one raises IEShellLinkGroup. Lives under the Programs menu
    // (psProgramMenu) in "\" + the product's name ("\MainFolderName" without
    // an install driver); becomes CurrentMainLinkGroup.
    explicit TMainLinkGroup(rtl::TComponent* Owner);
    ~TMainLinkGroup() override;
    // Always the Programs menu: the argument is ignored.
    void SetDestDirType(TCustomPathSpecifier* Value) override;
};

// --- shortcuts --------------------------------------------------------------------------

class TCustomInstallShellLink : public TInstallObject {
public:
    // Include and Processable, mtAutoDetect; joins ShellLinkList. On a form
    // or data module, makes sure a psObjectLink specifier exists.
    explicit TCustomInstallShellLink(rtl::TComponent* Owner);
    ~TCustomInstallShellLink() override;

    bool COMInitialized() const noexcept { return comInitialized_; }
    TMethodType Method() const noexcept { return method_; }
    void SetMethod(TMethodType Value) noexcept { method_ = Value; }
    std::uint16_t HotKey() const noexcept { return hotKey_; }
    void SetHotKey(std::uint16_t Value) noexcept { hotKey_ = Value; }
    const std::string& Parameters() const noexcept { return parameters_; }
    void SetParameters(std::string_view Value) { parameters_ = std::string(Value); }

    // The shortcut's file name with ".LNK" or ".URL"; outside loading a name
    // without either extension takes the previous name's extension, or
    // ".LNK"; a ".URL" name drops ObjectLink.
    const std::string& LinkName() const noexcept { return linkName_; }
    virtual void SetLinkName(std::string_view Value);
    // The target: a path, an address, or a text after ObjectLocationType's
    // folder. While LinkName is blank (or only ".LNK") the location names
    // the shortcut: an "http://" or "ftp://" address gives the rest of the
    // address + ".URL", a path gives its file name + ".LNK".
    const std::string& ObjectLocation() const noexcept { return objectLocation_; }
    virtual void SetObjectLocation(std::string_view Value);
    TCustomPathSpecifier* ObjectLocationType() const noexcept { return objectLocationType_; }
    // Validated for this shortcut first; psObjectLink empties ObjectLocation.
    virtual void SetObjectLocationType(TCustomPathSpecifier* Value);
    // The install object the shortcut points to. Setting one makes the
    // location psObjectLink, names the shortcut after the object (a file's
    // DestName with ".lnk", a file group's GroupName + ".lnk", else its Name
    // + ".lnk") and, when the shortcut has no container, puts it in the
    // object. nullptr clears the location type too.
    TInstallContainer* ObjectLink() const noexcept { return objectLink_; }
    virtual void SetObjectLink(TInstallContainer* Value);

    int RegisteredType() const override { return ShellLinkKind; }
    // The shortcut frees itself when its ObjectLink or its Container goes.
    void ObjectRemoved(TInstallContainer* Obj) override;
    void DoInstall() override;
    // Appends LinkFilePath to Key's "Files" entries.
    void RecordUninstall(const std::string& Key) override;
    void Notification(rtl::TComponent* Component, rtl::TOperation Operation) override;

    // CoInitialize once for this shortcut (a refusal raises IEInstallShellLink).
    virtual void InitializeCOM();
    // The three ways of making the shortcut.
    virtual void InstallViaProgramManager();
    virtual void InstallViaShellLink();
    virtual void InstallInternetShortcut();
    // The target's path: ObjectLocationType's folder followed by
    // ObjectLocation, or ObjectLocation less one trailing backslash.
    virtual std::string GetObjectPath() const;

    // The destination folder, a backslash, LinkName.
    std::string LinkFilePath() const;
    bool IsInternetShortcut() const;

private:
    // Raises IEInstallShellLink for a LinkName that would leave the folder.
    void CheckLinkName() const;

    bool comInitialized_ = false;
    TMethodType method_ = mtAutoDetect;
    std::uint16_t hotKey_ = 0;
    std::string linkName_;
    TInstallContainer* objectLink_ = nullptr;
    std::string objectLocation_;
    TCustomPathSpecifier* objectLocationType_ = nullptr;
    std::string parameters_;
};

class TInstallShellLink : public TCustomInstallShellLink {
public:
    using TCustomInstallShellLink::TCustomInstallShellLink;
};

class TInstallMainLink : public TCustomInstallShellLink {
public:
    // Needs CurrentMainLinkGroup (else IEInstallShellLink): goes into it,
    // with the destination psContainerDestDir; joins MainLinkList.
    explicit TInstallMainLink(rtl::TComponent* Owner);
    ~TInstallMainLink() override;
    // Only CurrentMainLinkGroup (else IEInstallShellLink).
    void SetContainer(TInstallContainer* Value) override;
    // Always psContainerDestDir: the argument is ignored.
    void SetDestDirType(TCustomPathSpecifier* Value) override;
};

// --- the path specifier ------------------------------------------------------------------

class TpsObjectLink : public TStandardPathSpecifier {
public:
    explicit TpsObjectLink(rtl::TComponent* Owner);
    // Only for a shortcut with an ObjectLink (else IEPathSpecifier).
    void Validate(const rtl::TComponent* Component) const override;
    std::string GetDescription() const override;
    // An install file's full destination path, another object's destination
    // folder; one trailing backslash removed.
    std::string GetPath(const rtl::TComponent* Component) const override;
};

}  // namespace kit
