// Path specifiers: components that name a well-known place on the machine.
// An install object stores a relative text and a specifier; its absolute path
// is the specifier's expansion followed by the text, computed on the machine
// where the code runs, each time it is needed.
//
//   TCustomPathSpecifier        the base: Validate, GetDescription, GetUserDescription, GetPath
//   TStandardPathSpecifier      the base of the fourteen standard specifiers
//   TpsBDEDLL … TpsWindow       the standard specifiers (component names psBDEDLL … psWindow)
//   TPathSpecifierClass         a specifier class as a value (ClassOf<T>())
//   StandardSpecifierClasses    the standard classes in creation order
//   TPathSpecifierList, TStandardPathSpecList
//   AllPathSpecifiers           every specifier alive
//   StandardPathSpecifiers      every standard specifier alive
//   EnsurePathSpecifier
//
// The folder specifiers come back without a trailing backslash, so the
// relative texts that follow them start with one ("\MyApplication").
#pragma once

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "rtl/ClassName.h"
#include "rtl/Component.h"
#include "rtl/Event.h"

namespace kit {

class TCustomPathSpecifier;

// A specifier class as a value: its name, the instance test (the class or a
// class derived from it) and its constructor.
struct TPathSpecifierClassInfo {
    std::string ClassName;
    bool (*IsInstance)(const TCustomPathSpecifier& Specifier);
    TCustomPathSpecifier* (*Construct)(rtl::TComponent* Owner);
};
using TPathSpecifierClass = const TPathSpecifierClassInfo*;

// Asked by the base GetPath: Path comes in empty and goes out as the expansion.
using TGetPathEvent = rtl::Event<const rtl::TComponent*, std::string&>;

class TCustomPathSpecifier : public rtl::TComponent {
public:
    // Joins AllPathSpecifiers (when the list exists).
    explicit TCustomPathSpecifier(rtl::TComponent* Owner);
    ~TCustomPathSpecifier() override;

    // The component name the kit gives a standard specifier it creates; the
    // specifier's name in its messages.
    const std::string& SpecifierName() const noexcept { return specifierName_; }

    // For specifiers written by a user of the kit: the base GetPath asks it.
    TGetPathEvent OnGetPath;

    // Raises when Component cannot use this specifier; the base accepts all.
    virtual void Validate(const rtl::TComponent* Component) const;
    // One line for design tools; the base gives "Unspecified".
    virtual std::string GetDescription() const;
    // The description for one component; the base gives GetDescription.
    virtual std::string GetUserDescription(const rtl::TComponent* Component) const;
    // The expansion for Component; the base gives what OnGetPath sets, or "".
    virtual std::string GetPath(const rtl::TComponent* Component) const;

protected:
    void SetSpecifierName(std::string Name) { specifierName_ = std::move(Name); }

private:
    std::string specifierName_;
};

class TStandardPathSpecifier : public TCustomPathSpecifier {
public:
    // Joins StandardPathSpecifiers as well (when the list exists).
    explicit TStandardPathSpecifier(rtl::TComponent* Owner);
    ~TStandardPathSpecifier() override;
};

// --- the standard specifiers ---------------------------------------------------
// Each constructor sets the SpecifierName given beside its class.

// psBDEDLL: the database engine's folder: "DLLPath" of DatabaseEngineKey under
// HKEY_LOCAL_MACHINE up to its first ";", else the Program Files folder
// followed by DatabaseEngineFolder. No trailing backslash is removed.
class TpsBDEDLL : public TStandardPathSpecifier {
public:
    static constexpr const char* DatabaseEngineKey = "\\SOFTWARE\\Lumora\\Database Engine";
    static constexpr const char* DatabaseEngineFolder = "Database Engine";
    explicit TpsBDEDLL(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psCommonFiles: the Common Files folder.
class TpsCommonFiles : public TStandardPathSpecifier {
public:
    explicit TpsCommonFiles(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psContainerArchiveFile: the archive file of the component's container. The
// component must be an install object whose container lives in an archive.
class TpsContainerArchiveFile : public TStandardPathSpecifier {
public:
    explicit TpsContainerArchiveFile(rtl::TComponent* Owner);
    void Validate(const rtl::TComponent* Component) const override;
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psContainerDestDir: the destination of the component's container. The
// component must be an install object with a container.
class TpsContainerDestDir : public TStandardPathSpecifier {
public:
    explicit TpsContainerDestDir(rtl::TComponent* Owner);
    void Validate(const rtl::TComponent* Component) const override;
    std::string GetDescription() const override;
    // "Path of the <%s> group" with the container's group name (its Name when
    // it has none); GetDescription when the component cannot use the specifier.
    std::string GetUserDescription(const rtl::TComponent* Component) const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psDesktopMenu: the Desktop folder.
// The four shell-folder specifiers (psDesktopMenu, psProgramMenu, psStartMenu,
// psStartupMenu) name the folders all users share when the program's install
// driver installs for all of them (TInstallDriver::AllUsersShellFolders), the
// running user's otherwise.
class TpsDesktopMenu : public TStandardPathSpecifier {
public:
    explicit TpsDesktopMenu(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psInstallSource: the folder the setup was started from (the driver's SourceDir).
class TpsInstallSource : public TStandardPathSpecifier {
public:
    explicit TpsInstallSource(rtl::TComponent* Owner);
    void Validate(const rtl::TComponent* Component) const override;
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psMainInstall: the install driver's destination; not for the driver itself.
class TpsMainInstall : public TStandardPathSpecifier {
public:
    explicit TpsMainInstall(rtl::TComponent* Owner);
    void Validate(const rtl::TComponent* Component) const override;
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psProgramFiles: the Program Files folder.
class TpsProgramFiles : public TStandardPathSpecifier {
public:
    explicit TpsProgramFiles(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psProgramMenu: the Programs folder of the Start Menu.
class TpsProgramMenu : public TStandardPathSpecifier {
public:
    explicit TpsProgramMenu(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psStartMenu: the Start Menu folder.
class TpsStartMenu : public TStandardPathSpecifier {
public:
    explicit TpsStartMenu(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psStartupMenu: the Startup folder.
class TpsStartupMenu : public TStandardPathSpecifier {
public:
    explicit TpsStartupMenu(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psSystem: the Windows system folder.
class TpsSystem : public TStandardPathSpecifier {
public:
    explicit TpsSystem(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psMainArchiveFile: the main archive, a file: the source folder followed by
// the -e text when -e was given, else by "files.1".
class TpsMainArchiveFile : public TStandardPathSpecifier {
public:
    explicit TpsMainArchiveFile(rtl::TComponent* Owner);
    void Validate(const rtl::TComponent* Component) const override;
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// psWindow: the Windows folder.
class TpsWindow : public TStandardPathSpecifier {
public:
    explicit TpsWindow(rtl::TComponent* Owner);
    std::string GetDescription() const override;
    std::string GetPath(const rtl::TComponent* Component) const override;
};

// --- classes as values -----------------------------------------------------------

template <class T>
TPathSpecifierClass ClassOf()
{
    static_assert(std::is_base_of_v<TCustomPathSpecifier, T>);
    static const TPathSpecifierClassInfo info{
        rtl::ClassNameOf<T>(), [](const TCustomPathSpecifier& s) { return dynamic_cast<const T*>(&s) != nullptr; },
        [](rtl::TComponent* owner) -> TCustomPathSpecifier* { return new T(owner); }};  // owned by `owner`
    return &info;
}

// The fourteen standard classes, in the order in which the kit creates them.
const std::array<TPathSpecifierClass, 14>& StandardSpecifierClasses();

// --- the lists ---------------------------------------------------------------------

// A list of specifiers it does not own.
class TPathSpecifierList {
public:
    virtual ~TPathSpecifierList() = default;

    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Index outside the list raises rtl::EListError.
    TCustomPathSpecifier* Items(int Index) const;
    // Appends Specifier; no specifier raises IEPathSpecifierList.
    void Add(TCustomPathSpecifier* Specifier);
    void Remove(const TCustomPathSpecifier* Specifier) noexcept;

    // The first item that is of Class or derives from it; raises
    // IEPathSpecifier "Could not find the path specifier" when none is.
    virtual TCustomPathSpecifier* FindByClass(TPathSpecifierClass Class) const;
    template <class T>
    T* FindByClass() const
    {
        return static_cast<T*>(FindByClass(ClassOf<T>()));
    }

    // On Owner, EnsurePathSpecifier for each of StandardSpecifierClasses in
    // order; nothing for no owner.
    void CreateStandardSpecifiers(rtl::TComponent* Owner, bool OnlyIfMissing) const;

private:
    std::vector<TCustomPathSpecifier*> items_;
};

class TStandardPathSpecList : public TPathSpecifierList {};

// Created when the program starts, freed (and set to nullptr) when it ends.
extern TPathSpecifierList* AllPathSpecifiers;
extern TStandardPathSpecList* StandardPathSpecifiers;

// With OnlyIfMissing, a specifier of Class (or derived from it) anywhere in
// AllPathSpecifiers is enough: nothing is created. Otherwise a new specifier
// of Class owned by Owner, named after its SpecifierName; a name that Owner
// already holds raises the component's error and leaves nothing behind.
void EnsurePathSpecifier(TPathSpecifierClass Class, rtl::TComponent* Owner, bool OnlyIfMissing);

// The standard specifier of Class: the first in StandardPathSpecifiers, else
// a new one on Owner (EnsurePathSpecifier). Without Owner and without one of
// that class it raises "Could not find the path specifier".
TCustomPathSpecifier* StandardSpecifier(TPathSpecifierClass Class, rtl::TComponent* Owner);

}  // namespace kit
