// Path specifiers apart from the machine's folders: the standard set and its
// lists, the specifiers that follow from the install driver and from an
// object's container, and what each refuses.
#include "kit/cmp_TPathSpecifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "InstallTestObjects.h"
#include "kit/MetaPath.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"

namespace {

using namespace kittest;
using kit::ClassOf;

// The fourteen standard specifier names, in the order the first container creates them on its
// module. Entry i must match StandardSpecifierClasses()[i], whose class name is "T" followed by
// the name.
const char* const kStandardNames[] = {
    "psBDEDLL",        "psCommonFiles", "psContainerArchiveFile", "psContainerDestDir", "psDesktopMenu",
    "psInstallSource", "psMainInstall", "psProgramFiles",         "psProgramMenu",      "psStartMenu",
    "psStartupMenu",   "psSystem",      "psMainArchiveFile",      "psWindow",
};

// Collects only the path specifiers among the owner's components, in component order, so both the
// set and the creation order are checked.
std::vector<std::string> SpecifierNamesOn(const rtl::TComponent& owner)
{
    std::vector<std::string> names;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (dynamic_cast<const kit::TCustomPathSpecifier*>(owner.Components(i)))
            names.push_back(owner.Components(i)->Name());
    return names;
}

TEST(KitPathSpecifierLists, FirstContainerOnAModuleCreatesTheStandardSetOnce)
{
    // The global list must be empty on entry, so no earlier code in the process may have left a
    // container on a form or data module alive.
    ASSERT_EQ(kit::AllPathSpecifiers->Count(), 0);
    const std::vector<std::string> expected(std::begin(kStandardNames), std::end(kStandardNames));
    {
        rtl::TDataModule first;
        TTestGroup a(&first, "A");
        EXPECT_EQ(SpecifierNamesOn(first), expected);
        // Both global lists hold the same fourteen specifiers once the first container exists.
        EXPECT_EQ(kit::AllPathSpecifiers->Count(), 14);
        EXPECT_EQ(kit::StandardPathSpecifiers->Count(), 14);
        for (std::size_t i = 0; i < 14; ++i)
            EXPECT_EQ(kit::StandardSpecifierClasses()[i]->ClassName, std::string("T").append(kStandardNames[i]));

        // Neither a second container, nor one on another module, makes a second set.
        TTestGroup b(&first, "B");
        rtl::TDataModule second;
        TTestGroup c(&second, "C");
        // Only the module that got the first container owns specifiers. The second module's
        // container relies on the existing set.
        EXPECT_TRUE(SpecifierNamesOn(second).empty());
        // An owner that is neither a form nor a data module gets none either.
        rtl::TComponent plain(nullptr);
        TTestGroup d(&plain, "D");
        // Four containers on three owners still leave exactly fourteen specifiers.
        EXPECT_EQ(kit::AllPathSpecifiers->Count(), 14);

        // The first standard specifier created is the first found.
        EXPECT_EQ(kit::StandardPathSpecifiers->FindByClass(ClassOf<kit::TStandardPathSpecifier>())->Name(), "psBDEDLL");
        EXPECT_EQ(kit::AllPathSpecifiers->FindByClass<kit::TpsSystem>()->Name(), "psSystem");
    }
    // With the first module gone, the next container creates them again.
    EXPECT_EQ(kit::AllPathSpecifiers->Count(), 0);
    // Destroying the first module also took its specifiers out of the global lists, so a new
    // container on another module creates a full fresh set there.
    rtl::TDataModule third;
    TTestGroup e(&third, "E");
    EXPECT_EQ(SpecifierNamesOn(third), expected);
}

TEST(KitPathSpecifierLists, RefusalsLeaveNothingBehind)
{
    rtl::TDataModule module;
    // A plain component already holding the name psSystem makes creating the real specifier fail
    // with EComponentError.
    rtl::TComponent squatter(&module);
    squatter.SetName("psSystem");
    const int before = kit::AllPathSpecifiers->Count();
    EXPECT_THROW(kit::EnsurePathSpecifier(ClassOf<kit::TpsSystem>(), &module, true), rtl::EComponentError);
    // The failed creation must not leave a half-built specifier in the global list or on the
    // module, whose only component stays the squatter.
    EXPECT_EQ(kit::AllPathSpecifiers->Count(), before);
    EXPECT_EQ(module.ComponentCount(), 1);

    try {
        // FindByClass throws IEPathSpecifier, rather than returning null, when no specifier of
        // that class is listed.
        kit::StandardPathSpecifiers->FindByClass<kit::TpsWindow>();
        ADD_FAILURE() << "found a specifier that does not exist";
    } catch (const kit::IEPathSpecifier& e) {
        EXPECT_EQ(e.Message(), "Could not find the path specifier");
    }
    try {
        // Add refuses a null pointer with its own exception type and message.
        kit::AllPathSpecifiers->Add(nullptr);
        ADD_FAILURE() << "added no specifier";
    } catch (const kit::IEPathSpecifierList& e) {
        EXPECT_EQ(e.Message(), "Tried to add a nil object to the path specifier list");
    }
}

// The specifiers that refuse a component, each with its message, before and
// while expanding.
TEST(KitPathSpecifiers, ValidationMessages)
{
    rtl::TDataModule module;
    // The module owns every object created with new here and deletes them when the test ends.
    auto* driver = new TStandInDriver(&module, "Install1");
    auto* plainGroup = new TTestGroup(&module, "Group1");
    auto* file = new TTestFile(&module, "File1");
    auto* loose = new TTestFile(&module, "Loose1");
    rtl::TComponent other(&module);
    other.SetName("Other1");
    plainGroup->SetContainer(driver);
    file->SetContainer(plainGroup);

    struct TCase {
        kit::TPathSpecifierClass specifier;
        const rtl::TComponent* component;
        // Chooses whether CurrentInstall is the driver or null for the case, which decides what
        // the driver-based specifiers can see.
        bool withDriver;
        const char* message;  // nullptr: accepted
    };
    // psContainerDestDir needs an install object with a container, and psContainerArchiveFile also
    // needs that container to be file-related, which the plain test group is not. The driver-based
    // specifiers refuse when there is no CurrentInstall, and psMainInstall also refuses the driver
    // itself. psSystem accepts even a plain component with no driver.
    const TCase cases[] = {
        {ClassOf<kit::TpsContainerDestDir>(), &other, true,
         "Other1 must be a TInstallObject to use the psContainerDestDir path specifier"},
        {ClassOf<kit::TpsContainerDestDir>(), loose, true,
         "Cannot use ddContainerDestDir for Loose1 unless you assign a Container"},
        {ClassOf<kit::TpsContainerDestDir>(), file, true, nullptr},
        {ClassOf<kit::TpsContainerArchiveFile>(), &other, true,
         "Other1 must be a TInstallObject to use the psContainerArchiveFile path specifier"},
        {ClassOf<kit::TpsContainerArchiveFile>(), loose, true,
         "Cannot use ddContainerArchiveFile for Loose1 unless you assign a Container"},
        {ClassOf<kit::TpsContainerArchiveFile>(), file, true,
         "Cannot use the ddContainerArchiveFile path specifier for File1 because the Container is not a TFileRelated "
         "descendant"},
        {ClassOf<kit::TpsInstallSource>(), file, false,
         "There is no TInstall component so the path specifier could not be expanded for File1"},
        {ClassOf<kit::TpsMainInstall>(), file, false,
         "There is no TInstall component so the path specifier could not be expanded for File1"},
        {ClassOf<kit::TpsMainArchiveFile>(), file, false,
         "There is no TInstall component so the path specifier could not be expanded for File1"},
        {ClassOf<kit::TpsMainInstall>(), driver, true,
         "Cannot use the ddMainInstallDir path specifier for a TInstall component"},
        {ClassOf<kit::TpsMainInstall>(), file, true, nullptr},
        {ClassOf<kit::TpsInstallSource>(), driver, true, nullptr},
        {ClassOf<kit::TpsSystem>(), &other, false, nullptr},
    };
    // Runs an action and returns the message of any IException it throws, or "" if none is thrown,
    // so accepted and refused cases are compared the same way.
    const auto messageOf = [](const std::function<void()>& action) -> std::string {
        try {
            action();
            return "";
        } catch (const kit::IException& e) {
            return e.Message();
        }
    };
    for (const TCase& c : cases) {
        const kit::TCustomPathSpecifier* specifier = kit::StandardPathSpecifiers->FindByClass(c.specifier);
        kit::CurrentInstall = c.withDriver ? driver : nullptr;
        const std::string expected = c.message ? c.message : "";
        EXPECT_EQ(messageOf([&] { specifier->Validate(c.component); }), expected)
            << specifier->Name() << " for " << c.component->Name();
        // For a refused component, GetPath must fail with the same message as Validate. Accepted
        // cases only go through Validate.
        if (c.message) {
            EXPECT_EQ(messageOf([&] { (void)specifier->GetPath(c.component); }), expected) << specifier->Name();
        }
    }
    kit::CurrentInstall = driver;
}

TEST(KitPathSpecifiers, MainArchiveFile)
{
    rtl::TDataModule module;
    TStandInDriver driver(&module, "Install1");
    auto* archive = kit::StandardPathSpecifiers->FindByClass<kit::TpsMainArchiveFile>();
    const struct {
        const char* sourceDir;
        std::optional<std::string> selfExtract;
        const char* expected;
    } cases[] = {
        {"C:\\Src", std::nullopt, "C:\\Src\\files.1"},
        {"C:\\Src", "Setup.exe", "C:\\Src\\Setup.exe"},
        {"C:\\Src\\", "Setup.exe", "C:\\Src\\Setup.exe"},
        {"", std::nullopt, "files.1"},
    };
    for (const auto& c : cases) {
        driver.sourceDir = c.sourceDir;
        driver.selfExtractName = c.selfExtract;
        EXPECT_EQ(archive->GetPath(&driver), c.expected) << c.sourceDir;
    }
    // A self-extract name that is present but empty or only spaces is refused with the usage
    // message, rather than being treated as absent.
    for (const char* blank : {"", "  "}) {
        driver.selfExtractName = blank;
        try {
            (void)archive->GetPath(&driver);
            ADD_FAILURE() << "a blank -e text was used";
        } catch (const kit::IEInstall& e) {
            EXPECT_EQ(e.Message(), "You forgot to pass in the name of the self-extracting executable. Usage example: "
                                   "\"-eSetup.exe\"");
        }
    }
}

TEST(KitPathSpecifiers, DestinationsFollowTheDriverAndTheContainer)
{
    rtl::TDataModule module;
    TStandInDriver driver(&module, "Install1");
    // Trailing backslashes are dropped from results, so the destination "C:\\Lumora\\" comes back
    // as "C:\\Lumora" and "D:\\Setup\\" as "D:\\Setup".
    driver.SetDestDir("C:\\Lumora\\");
    driver.sourceDir = "D:\\Setup\\";
    auto* group = new TTestArchiveGroup(&module, "Group1", "C:\\Build\\files.1", "Main");
    auto* file = new TTestFile(&module, "File1");
    group->SetContainer(&driver);
    file->SetContainer(group);

    // A new container makes the object's destination the container's own.
    ASSERT_EQ(group->DestDirType()->Name(), "psContainerDestDir");
    EXPECT_EQ(file->GetDestPath(), "C:\\Lumora");
    // Relative folders stack. The group's "\\Data" under "C:\\Lumora" gives "C:\\Lumora\\Data",
    // and the file's "\\Bin\\" then adds "\\Bin" with its trailing backslash dropped.
    group->SetDestDir("\\Data");
    EXPECT_EQ(file->GetDestPath(), "C:\\Lumora\\Data");
    file->SetDestDir("\\Bin\\");
    EXPECT_EQ(file->GetDestPath(), "C:\\Lumora\\Data\\Bin");

    const auto& specifiers = *kit::StandardPathSpecifiers;
    EXPECT_EQ(specifiers.FindByClass<kit::TpsMainInstall>()->GetPath(file), "C:\\Lumora");
    EXPECT_EQ(specifiers.FindByClass<kit::TpsInstallSource>()->GetPath(file), "D:\\Setup");
    // The container's archive is the path given to TTestArchiveGroup, unchanged.
    EXPECT_EQ(specifiers.FindByClass<kit::TpsContainerArchiveFile>()->GetPath(file), "C:\\Build\\files.1");
    EXPECT_EQ(specifiers.FindByClass<kit::TpsContainerDestDir>()->GetPath(file), "C:\\Lumora\\Data");

    // Leaving every container drops a destination that was the container's.
    file->SetContainer(nullptr);
    EXPECT_EQ(file->DestDirType(), nullptr);
    // With no specifier, the destination is the file's own DestDir alone: "\\Bin\\" becomes
    // "\\Bin".
    EXPECT_EQ(file->GetDestPath(), "\\Bin");

    // %i of a meta path is the driver's destination.
    struct TNoFolders : kit::TMetaFolders {
        std::string Folder(char) override { return {}; }
    } noFolders;
    // %i takes the driver's destination "C:\\Lumora" even though no component is passed.
    EXPECT_EQ(kit::ExpandMetaPathWith("%i\\Help", nullptr, noFolders), "C:\\Lumora\\Help");
}

TEST(KitPathSpecifiers, SettingADestinationTypeValidatesOutsideLoading)
{
    rtl::TDataModule module;
    TTestFile file(&module, "File1");
    auto* containerDest = kit::StandardPathSpecifiers->FindByClass<kit::TpsContainerDestDir>();
    auto* system = kit::StandardPathSpecifiers->FindByClass<kit::TpsSystem>();
    // TpsSystem is accepted for a file without a container, while psContainerDestDir is refused
    // for the same file.
    file.SetDestDirType(system);
    EXPECT_THROW(file.SetDestDirType(containerDest), kit::IEPathSpecifier);
    EXPECT_EQ(file.DestDirType(), system);  // a refused specifier leaves it unchanged

    // Once loading has begun the setter stores the specifier without validating, so a saved form
    // loads even before its container is assigned.
    file.BeginLoading();
    file.SetDestDirType(containerDest);  // a form's value is stored as it was saved
    EXPECT_EQ(file.DestDirType(), containerDest);
}

TEST(KitPathSpecifiers, Descriptions)
{
    rtl::TDataModule module;
    auto* main = new TTestArchiveGroup(&module, "Group1", "", "Main");
    auto* plain = new TTestGroup(&module, "Group2");
    auto* inMain = new TTestFile(&module, "File1");
    auto* inPlain = new TTestFile(&module, "File2");
    auto* loose = new TTestFile(&module, "File3");
    inMain->SetContainer(main);
    inPlain->SetContainer(plain);
    const auto* containerDest = kit::StandardPathSpecifiers->FindByClass<kit::TpsContainerDestDir>();
    // A group's description uses the text "Main" given to TTestArchiveGroup, not its component
    // name Group1. A plain group uses its name, and an object with no container gets the generic
    // wording.
    EXPECT_EQ(containerDest->GetUserDescription(inMain), "Path of the <Main> group");
    EXPECT_EQ(containerDest->GetUserDescription(inPlain), "Path of the <Group2> group");
    EXPECT_EQ(containerDest->GetUserDescription(loose), "Path of the group (container)");
    EXPECT_EQ(kit::StandardPathSpecifiers->FindByClass<kit::TpsSystem>()->GetUserDescription(loose),
              "Path of system directory");

    // The base asks its event, and describes itself as unspecified.
    kit::TCustomPathSpecifier custom(&module);
    // With no OnGetPath handler the base gives an empty path. Once a handler is set, the path is
    // whatever the handler writes.
    EXPECT_EQ(custom.GetPath(loose), "");
    custom.OnGetPath = [](const rtl::TComponent* c, std::string& path) { path = "X:\\" + c->Name(); };
    EXPECT_EQ(custom.GetPath(loose), "X:\\File3");
    EXPECT_EQ(custom.GetDescription(), "Unspecified");
    EXPECT_EQ(kit::StandardPathSpecifiers->Count(), 14);  // the base is no standard specifier
}

}  // namespace
