/*
 * Turns named specifiers into folder paths. Each specifier joins AllPathSpecifiers, and standard
 * ones also join StandardPathSpecifiers; both lists live as long as the file-scope unit object. A
 * folder specifier asks the system for a shell folder, a container specifier asks the object's
 * container, and a driver specifier asks CurrentInstall; Validate runs first and throws when that
 * source is missing. StandardSpecifier returns the first live specifier of a class, or creates one
 * under the given owner, named after the specifier.
 */
#include "kit/cmp_TPathSpecifier.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "SystemPlaces.h"
#include "kit/InstallDriver.h"
#include "kit/cmp_TInstallContainer.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/StrUtils.h"

namespace kit {

TPathSpecifierList* AllPathSpecifiers = nullptr;
TStandardPathSpecList* StandardPathSpecifiers = nullptr;

namespace {

// Owns the two lists for the program's lifetime.
class TPathSpecifierUnit {
public:
    // The globals are set when the unit object is built and nulled when it is destroyed; the code
    // in this file tests them for null before using them.
    TPathSpecifierUnit()
    {
        AllPathSpecifiers = all_.get();
        StandardPathSpecifiers = standard_.get();
    }
    ~TPathSpecifierUnit()
    {
        AllPathSpecifiers = nullptr;
        StandardPathSpecifiers = nullptr;
    }

private:
    std::unique_ptr<TPathSpecifierList> all_ = std::make_unique<TPathSpecifierList>();
    std::unique_ptr<TStandardPathSpecList> standard_ = std::make_unique<TStandardPathSpecList>();
};

const TPathSpecifierUnit unit;

constexpr int kLocalMachine = 4;

// A null component gives an empty name, so error messages can still be built.
std::string NameOf(const rtl::TComponent* Component) { return Component ? Component->Name() : std::string(); }

const TInstallObject* AsInstallObject(const rtl::TComponent* Component)
{
    return dynamic_cast<const TInstallObject*>(Component);
}

// The component must be an install object to use the container specifiers.
const TInstallObject& RequireInstallObject(const rtl::TComponent* Component, const std::string& SpecifierName)
{
    const TInstallObject* object = AsInstallObject(Component);
    if (!object)
        throw IEPathSpecifier(fmt, "%s must be a %s to use the %s path specifier",
                              {NameOf(Component), "TInstallObject", SpecifierName});
    return *object;
}

TInstallDriver& RequireDriver(const rtl::TComponent* Component)
{
    if (!CurrentInstall)
        throw IEPathSpecifier(fmt, "There is no TInstall component so the path specifier could not be expanded for %s",
                              {NameOf(Component)});
    return *CurrentInstall;
}

// The folder is returned without its trailing backslash.
std::string FolderPath(places::TFolder Which) { return StripBackslash(places::Folder(Which)); }

// A shell folder of the running user, or the one all users share when the
// program's install driver installs for all of them.
std::string ShellFolderPath(places::TFolder OfTheUser, places::TFolder OfAllUsers)
{
    // With no driver, the running user's folder is used.
    return FolderPath(CurrentInstall && CurrentInstall->AllUsersShellFolders() ? OfAllUsers : OfTheUser);
}

}  // namespace

// --- TCustomPathSpecifier -------------------------------------------------------------

TCustomPathSpecifier::TCustomPathSpecifier(rtl::TComponent* Owner) : rtl::TComponent(Owner)
{
    // Registration is skipped while the list does not exist, such as after the unit object is
    // destroyed.
    if (AllPathSpecifiers)
        AllPathSpecifiers->Add(this);
}

TCustomPathSpecifier::~TCustomPathSpecifier()
{
    if (AllPathSpecifiers)
        AllPathSpecifiers->Remove(this);
}

// The base accepts every component; the container and driver specifiers throw from Validate when a
// component cannot use them.
void TCustomPathSpecifier::Validate(const rtl::TComponent*) const {}

std::string TCustomPathSpecifier::GetDescription() const { return "Unspecified"; }

std::string TCustomPathSpecifier::GetUserDescription(const rtl::TComponent*) const { return GetDescription(); }

std::string TCustomPathSpecifier::GetPath(const rtl::TComponent* Component) const
{
    // The base path is whatever OnGetPath writes into an empty string.
    std::string path;
    OnGetPath(Component, path);
    return path;
}

TStandardPathSpecifier::TStandardPathSpecifier(rtl::TComponent* Owner) : TCustomPathSpecifier(Owner)
{
    // Standard specifiers also join the list that StandardSpecifier searches.
    if (StandardPathSpecifiers)
        StandardPathSpecifiers->Add(this);
}

TStandardPathSpecifier::~TStandardPathSpecifier()
{
    if (StandardPathSpecifiers)
        StandardPathSpecifiers->Remove(this);
}

// --- the folder specifiers ----------------------------------------------------------------

TpsBDEDLL::TpsBDEDLL(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner) { SetSpecifierName("psBDEDLL"); }
std::string TpsBDEDLL::GetDescription() const { return "Path of the database engine's DLL directory"; }
// The registry value comes first; if it is empty, the program files folder joined with
// DatabaseEngineFolder is used. Only the text before the first semicolon is kept, so A;B gives A,
// and a value with no semicolon is kept whole.
std::string TpsBDEDLL::GetPath(const rtl::TComponent*) const
{
    std::string path = places::ReadRegistryString(kLocalMachine, DatabaseEngineKey, "DLLPath");
    if (path.empty())
        path = AppendBackslash(places::Folder(places::TFolder::ProgramFiles)) + DatabaseEngineFolder;
    return path.substr(0, path.find(';'));
}

TpsCommonFiles::TpsCommonFiles(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psCommonFiles");
}
std::string TpsCommonFiles::GetDescription() const
{
    return "Path of the common files directory under the program files directory";
}
std::string TpsCommonFiles::GetPath(const rtl::TComponent*) const { return FolderPath(places::TFolder::CommonFiles); }

TpsDesktopMenu::TpsDesktopMenu(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psDesktopMenu");
}
std::string TpsDesktopMenu::GetDescription() const { return "Path of the Desktop"; }
std::string TpsDesktopMenu::GetPath(const rtl::TComponent*) const
{
    return ShellFolderPath(places::TFolder::Desktop, places::TFolder::CommonDesktop);
}

TpsProgramFiles::TpsProgramFiles(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psProgramFiles");
}
std::string TpsProgramFiles::GetDescription() const { return "Path of the program files directory"; }
std::string TpsProgramFiles::GetPath(const rtl::TComponent*) const { return FolderPath(places::TFolder::ProgramFiles); }

TpsProgramMenu::TpsProgramMenu(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psProgramMenu");
}
std::string TpsProgramMenu::GetDescription() const { return "Path of the Programs folder under the Start Menu"; }
std::string TpsProgramMenu::GetPath(const rtl::TComponent*) const
{
    return ShellFolderPath(places::TFolder::Programs, places::TFolder::CommonPrograms);
}

TpsStartMenu::TpsStartMenu(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner) { SetSpecifierName("psStartMenu"); }
std::string TpsStartMenu::GetDescription() const { return "Path of Start Menu"; }
std::string TpsStartMenu::GetPath(const rtl::TComponent*) const
{
    return ShellFolderPath(places::TFolder::StartMenu, places::TFolder::CommonStartMenu);
}

TpsStartupMenu::TpsStartupMenu(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psStartupMenu");
}
std::string TpsStartupMenu::GetDescription() const
{
    return "Path of the Startup folder in the Programs folder under the Start Menu";
}
std::string TpsStartupMenu::GetPath(const rtl::TComponent*) const
{
    return ShellFolderPath(places::TFolder::Startup, places::TFolder::CommonStartup);
}

TpsSystem::TpsSystem(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner) { SetSpecifierName("psSystem"); }
std::string TpsSystem::GetDescription() const { return "Path of system directory"; }
std::string TpsSystem::GetPath(const rtl::TComponent*) const { return FolderPath(places::TFolder::System); }

TpsWindow::TpsWindow(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner) { SetSpecifierName("psWindow"); }
std::string TpsWindow::GetDescription() const { return "Path of the Windows directory"; }
std::string TpsWindow::GetPath(const rtl::TComponent*) const { return FolderPath(places::TFolder::Windows); }

// --- the container specifiers ---------------------------------------------------------------

TpsContainerArchiveFile::TpsContainerArchiveFile(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psContainerArchiveFile");
}

void TpsContainerArchiveFile::Validate(const rtl::TComponent* Component) const
{
    // Throws unless the component is an install object whose container is a TArchiveLocated.
    const TInstallObject& object = RequireInstallObject(Component, SpecifierName());
    if (!object.Container())
        throw IEPathSpecifier(fmt, "Cannot use ddContainerArchiveFile for %s unless you assign a Container",
                              {object.Name()});
    if (!dynamic_cast<const TArchiveLocated*>(object.Container()))
        throw IEPathSpecifier(fmt,
                              "Cannot use the ddContainerArchiveFile path specifier for %s because the Container is "
                              "not a TFileRelated descendant",
                              {object.Name()});
}

std::string TpsContainerArchiveFile::GetDescription() const { return "Path to the archive file of the container"; }

std::string TpsContainerArchiveFile::GetPath(const rtl::TComponent* Component) const
{
    // Validate has proven both casts, so the reference cast cannot throw.
    Validate(Component);
    return StripBackslash(
        dynamic_cast<const TArchiveLocated&>(*AsInstallObject(Component)->Container()).GetArchivePath());
}

TpsContainerDestDir::TpsContainerDestDir(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psContainerDestDir");
}

void TpsContainerDestDir::Validate(const rtl::TComponent* Component) const
{
    // Only a container is required here, of any kind.
    const TInstallObject& object = RequireInstallObject(Component, SpecifierName());
    if (!object.Container())
        throw IEPathSpecifier(fmt, "Cannot use ddContainerDestDir for %s unless you assign a Container",
                              {object.Name()});
}

std::string TpsContainerDestDir::GetDescription() const { return "Path of the group (container)"; }

std::string TpsContainerDestDir::GetUserDescription(const rtl::TComponent* Component) const
{
    // Names the container's group when it is a TGroupNamed, or else its component name; any
    // exception, a Validate failure included, falls back to the generic text.
    try {
        Validate(Component);
        const TInstallContainer* container = AsInstallObject(Component)->Container();
        const auto* group = dynamic_cast<const TGroupNamed*>(container);
        return rtl::Format("Path of the <%s> group", {group ? group->GroupName() : container->Name()});
    } catch (const std::exception&) {
        return GetDescription();
    }
}

std::string TpsContainerDestDir::GetPath(const rtl::TComponent* Component) const
{
    Validate(Component);
    // The container's own GetDestPath is used, so the path nests through each container's
    // destination up to one with a folder specifier.
    return StripBackslash(AsInstallObject(Component)->Container()->GetDestPath());
}

// --- the driver specifiers --------------------------------------------------------------------

TpsInstallSource::TpsInstallSource(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psInstallSource");
}
// Passes whenever a driver exists; the component itself is not checked.
void TpsInstallSource::Validate(const rtl::TComponent* Component) const { RequireDriver(Component); }
std::string TpsInstallSource::GetDescription() const { return "Path from which the user ran the install"; }
std::string TpsInstallSource::GetPath(const rtl::TComponent* Component) const
{
    // Validate ensures CurrentInstall is set before it is read.
    Validate(Component);
    return StripBackslash(CurrentInstall->SourceDir());
}

TpsMainInstall::TpsMainInstall(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psMainInstall");
}

void TpsMainInstall::Validate(const rtl::TComponent* Component) const
{
    TInstallDriver& driver = RequireDriver(Component);
    // The driver's own destination cannot be built on itself.
    if (Component && Component == &driver.DriverObject())
        throw IEPathSpecifier("Cannot use the ddMainInstallDir path specifier for a TInstall component");
}

std::string TpsMainInstall::GetDescription() const { return "Path of the destination directory of the TInstall"; }

std::string TpsMainInstall::GetPath(const rtl::TComponent* Component) const
{
    Validate(Component);
    // Resolves against the driver's own destination, which is why Validate refuses the driver
    // itself.
    return StripBackslash(CurrentInstall->DriverObject().GetDestPath());
}

TpsMainArchiveFile::TpsMainArchiveFile(rtl::TComponent* Owner) : TStandardPathSpecifier(Owner)
{
    SetSpecifierName("psMainArchiveFile");
}

void TpsMainArchiveFile::Validate(const rtl::TComponent* Component) const { RequireDriver(Component); }

std::string TpsMainArchiveFile::GetDescription() const
{
    return "Archive containing most or all non-internet installation files";
}

std::string TpsMainArchiveFile::GetPath(const rtl::TComponent* Component) const
{
    Validate(Component);
    const std::string folder = AppendBackslash(CurrentInstall->SourceDir());
    // With no self-extract name, the archive is files.1 in the source folder; a name that is given
    // but blank throws, and any other name is joined to the folder.
    const std::optional<std::string> selfExtract = CurrentInstall->SelfExtractName();
    if (!selfExtract)
        return folder + "files.1";
    if (rtl::Trim(*selfExtract).empty())
        throw IEInstall("You forgot to pass in the name of the self-extracting executable. Usage example: "
                        "\"-eSetup.exe\"");
    return folder + *selfExtract;
}

// --- classes and lists ---------------------------------------------------------------------------

const std::array<TPathSpecifierClass, 14>& StandardSpecifierClasses()
{
    // Fourteen classes in a fixed order, which CreateStandardSpecifiers follows when it builds
    // them.
    static const std::array<TPathSpecifierClass, 14> classes = {
        ClassOf<TpsBDEDLL>(),           ClassOf<TpsCommonFiles>(),  ClassOf<TpsContainerArchiveFile>(),
        ClassOf<TpsContainerDestDir>(), ClassOf<TpsDesktopMenu>(),  ClassOf<TpsInstallSource>(),
        ClassOf<TpsMainInstall>(),      ClassOf<TpsProgramFiles>(), ClassOf<TpsProgramMenu>(),
        ClassOf<TpsStartMenu>(),        ClassOf<TpsStartupMenu>(),  ClassOf<TpsSystem>(),
        ClassOf<TpsMainArchiveFile>(),  ClassOf<TpsWindow>(),
    };
    return classes;
}

TCustomPathSpecifier* TPathSpecifierList::Items(int Index) const
{
    // Bounds-checked: a bad index throws EListError carrying that index.
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (%d)", {Index});
    return items_[static_cast<std::size_t>(Index)];
}

void TPathSpecifierList::Add(TCustomPathSpecifier* Specifier)
{
    // Null is refused, so the lookups can dereference every entry for IsInstance.
    if (!Specifier)
        throw IEPathSpecifierList("Tried to add a nil object to the path specifier list");
    items_.push_back(Specifier);
}

void TPathSpecifierList::Remove(const TCustomPathSpecifier* Specifier) noexcept
{
    if (const auto it = std::find(items_.begin(), items_.end(), Specifier); it != items_.end())
        items_.erase(it);
}

// Returns the first matching entry in registration order; finding none throws.
TCustomPathSpecifier* TPathSpecifierList::FindByClass(TPathSpecifierClass Class) const
{
    for (TCustomPathSpecifier* specifier : items_)
        if (Class->IsInstance(*specifier))
            return specifier;
    throw IEPathSpecifier("Could not find the path specifier");
}

void TPathSpecifierList::CreateStandardSpecifiers(rtl::TComponent* Owner, bool OnlyIfMissing) const
{
    // With no owner nothing is built; otherwise each standard class is ensured in turn.
    if (!Owner)
        return;
    for (TPathSpecifierClass specifierClass : StandardSpecifierClasses())
        EnsurePathSpecifier(specifierClass, Owner, OnlyIfMissing);
}

void EnsurePathSpecifier(TPathSpecifierClass Class, rtl::TComponent* Owner, bool OnlyIfMissing)
{
    // With OnlyIfMissing, an existing instance of the class under any owner is enough, and no
    // second copy is made.
    if (OnlyIfMissing && AllPathSpecifiers)
        for (int i = 0; i < AllPathSpecifiers->Count(); ++i)
            if (Class->IsInstance(*AllPathSpecifiers->Items(i)))
                return;
    // Without an owner nothing would free the new specifier.
    if (!Owner)
        throw IEPathSpecifier("Could not find the path specifier");
    // The constructors put the new specifier in the lists before it is named after its
    // SpecifierName.
    TCustomPathSpecifier* specifier = Class->Construct(Owner);
    try {
        specifier->SetName(specifier->SpecifierName());
    } catch (...) {
        delete specifier;  // still unnamed: it leaves its owner and the lists
        throw;
    }
}

TCustomPathSpecifier* StandardSpecifier(TPathSpecifierClass Class, rtl::TComponent* Owner)
{
    if (!StandardPathSpecifiers)
        throw IEPathSpecifier("Could not find the path specifier");
    // A registered instance of the class is returned before any is built.
    for (int i = 0; i < StandardPathSpecifiers->Count(); ++i)
        if (Class->IsInstance(*StandardPathSpecifiers->Items(i)))
            return StandardPathSpecifiers->Items(i);
    // OnlyIfMissing is false here, so an instance found only in AllPathSpecifiers does not stop a
    // new one being built.
    EnsurePathSpecifier(Class, Owner, false);
    // The constructor has just added the new specifier to StandardPathSpecifiers, so FindByClass
    // finds it.
    return StandardPathSpecifiers->FindByClass(Class);
}

}  // namespace kit
