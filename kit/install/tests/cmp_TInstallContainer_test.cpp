// The install object tree: where children go, how Order moves them, which
// install types include an object, and what the tree refuses.
#include "kit/cmp_TInstallContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "InstallTestObjects.h"
#include "kit/KitState.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/DataModule.h"

namespace {

using namespace kittest;
using kit::TInstallTypeSet;

// One child to add: its class (by kind, or the class named TInstallBDE), its
// name and the Order it was stored with (-1: none).
struct TAdd {
    // Kinds sort by number, lowest first: 1000 groups, 2000 files, 7000, 8000 shortcuts, 9000;
    // kind 0 makes the class TInstallBDE, which sorts ahead of every kind.
    int kind;  // 0: TInstallBDE
    const char* name;
    int order = -1;
};

std::unique_ptr<TTestObject> Make(rtl::TComponent* owner, const TAdd& add)
{
    if (add.kind == 0)
        return std::make_unique<TInstallBDE>(owner, add.name);
    return std::make_unique<TTestObject>(owner, add.name, add.kind, nullptr);
}

// An object read from a form arrives with its stored Order and is added to
// its container while it is still loading.
void AddTo(kit::TInstallContainer& container, TTestObject& object, int order)
{
    // An Order of -1 stands for a newly made object, which the container places by its own rule.
    if (order == -1) {
        object.SetContainer(&container);
        return;
    }
    // The Order is set while the object is loading, so it is kept as stored rather than moving the
    // object, and the object joins the container before loading ends.
    object.BeginLoading();
    object.SetOrder(order);
    object.SetContainer(&container);
    object.EndLoading();
}

// ChildList shows each child as Name:Order in child sequence; Orders count from 0 within each
// kind. In the fourth case F0 to F2 hold 0 to 2, A with Order 3 goes after them at 3, then B with
// Order 3 goes before A, so A moves to 4. In the sixth case Order 7 is past the two files and
// becomes 2.
TEST(KitInstallContainer, ChildrenAreSortedByKindThenOrder)
{
    const struct {
        const char* what;
        bool containerLoading;
        std::vector<TAdd> adds;
        const char* expected;
    } cases[] = {
        {"a new file without Order goes after the files, before the shortcuts",
         false,
         {{1000, "G1"}, {2000, "F1", 0}, {8000, "S1"}, {2000, "New"}},
         "G1:0 F1:0 New:1 S1:0"},
        {"a new group without Order goes after the group, before the first file",
         false,
         {{1000, "G1"}, {2000, "F1", 0}, {8000, "S1"}, {1000, "New"}},
         "G1:0 New:1 F1:0 S1:0"},
        {"kinds keep their sequence whatever order they come in",
         false,
         {{9000, "D1"}, {8000, "S1"}, {7000, "L1"}, {2000, "F1"}, {1000, "G1"}},
         "G1:0 F1:0 L1:0 S1:0 D1:0"},
        {"an equal Order goes before the one that holds it: the later of two files with Order 3 stands first",
         false,
         {{2000, "F0"}, {2000, "F1"}, {2000, "F2"}, {2000, "A", 3}, {2000, "B", 3}},
         "F0:0 F1:1 F2:2 B:3 A:4"},
        {"Order 0 goes first of its kind",
         false,
         {{1000, "G1"}, {2000, "F1"}, {2000, "F2"}, {2000, "New", 0}},
         "G1:0 New:0 F1:1 F2:2"},
        {"an Order beyond the last of its kind goes last of its kind",
         false,
         {{2000, "F1"}, {2000, "F2"}, {8000, "S1"}, {2000, "New", 7}},
         "F1:0 F2:1 New:2 S1:0"},
        {"the class TInstallBDE goes first of all", false, {{1000, "G1"}, {2000, "F1"}, {0, "Bde"}}, "Bde:0 G1:0 F1:0"},
        {"a loading container keeps creation order and the stored Orders",
         true,
         {{2000, "F1"}, {1000, "G1"}, {2000, "F2"}, {2000, "F3"}},
         "G1:-1 F1:-1 F2:-1 F3:-1"},
        {"a loading container does not renumber: two stored Orders 3, the later first",
         true,
         {{2000, "A", 3}, {2000, "B", 3}},
         "B:3 A:3"},
    };
    for (const auto& c : cases) {
        rtl::TDataModule module;
        TTestGroup container(&module, "Container");
        // A loading container still groups children by kind, since G1 stands first, but assigns no
        // Orders, so objects without a stored Order keep -1.
        if (c.containerLoading)
            container.BeginLoading();
        std::vector<std::unique_ptr<TTestObject>> objects;
        for (const TAdd& add : c.adds) {
            objects.push_back(Make(&module, add));
            AddTo(container, *objects.back(), add.order);
        }
        EXPECT_EQ(ChildList(container), c.expected) << c.what;
        objects.clear();  // before the container: children may go in any order
    }
}

TEST(KitInstallContainer, SettingOrderMovesTheObjectWithinItsKind)
{
    rtl::TDataModule module;
    TTestGroup container(&module, "Container");
    TTestFile f1(&module, "F1"), f2(&module, "F2"), f3(&module, "F3");
    TTestLink s1(&module, "S1");
    for (TTestObject* o : std::initializer_list<TTestObject*>{&f1, &f2, &f3, &s1})
        o->SetContainer(&container);

    // Order 5 is past the last of three files, so F1 becomes the last file with Order 2, and F2
    // and F3 move down to 0 and 1; the shortcut keeps its own count.
    f1.SetOrder(5);
    EXPECT_EQ(ChildList(container), "F2:0 F3:1 F1:2 S1:0");
    EXPECT_EQ(f1.Order(), 2);

    f1.SetOrder(0);
    EXPECT_EQ(ChildList(container), "F1:0 F2:1 F3:2 S1:0");

    // F3 moves from 2 to 1 and F2 is pushed from 1 to 2.
    f3.SetOrder(1);
    EXPECT_EQ(ChildList(container), "F1:0 F3:1 F2:2 S1:0");

    // Without a container the value is dropped.
    TTestFile loose(&module, "Loose");
    loose.SetOrder(4);
    EXPECT_EQ(loose.Order(), -1);
}

TEST(KitInstallContainer, MovingAnObjectBetweenContainers)
{
    rtl::TDataModule module;
    TTestGroup a(&module, "A"), b(&module, "B");
    TTestFile f(&module, "F"), g(&module, "G");
    f.SetContainer(&a);
    g.SetContainer(&a);
    // Joining B takes F out of A, and G is renumbered from 1 to 0.
    f.SetContainer(&b);
    EXPECT_EQ(ChildList(a), "G:0");
    EXPECT_EQ(ChildList(b), "F:0");
    EXPECT_EQ(f.Container(), &b);
    f.SetContainer(nullptr);
    EXPECT_EQ(ChildList(b), "");
    EXPECT_EQ(f.Container(), nullptr);
}

// itAlways never shares the set with another type. An empty set becomes {itAlways}; adding
// itAlways to a set that lacked it leaves only itAlways; a set that held itAlways and is given
// other types as well loses itAlways.
TEST(KitInstallContainer, InstallTypesSetterKeepsAlwaysAlone)
{
    using kit::itAlways, kit::itCompact, kit::itCustom, kit::itDefault, kit::itFull;
    const struct {
        TInstallTypeSet present, assigned, expected;
    } cases[] = {
        {{itAlways}, {}, {itAlways}},
        {{itFull}, {}, {itAlways}},
        {{itFull}, {itFull, itAlways}, {itAlways}},
        {{itAlways}, {itAlways, itFull}, {itFull}},
        {{itAlways}, {itAlways}, {itAlways}},
        {{itAlways}, {itAlways, itFull, itCompact}, {itFull, itCompact}},
        {{itFull}, {itCompact, itDefault}, {itCompact, itDefault}},
        {{itFull, itCompact}, {itFull, itCompact, itAlways}, {itAlways}},
        {{itAlways}, {itCustom}, {itCustom}},
    };
    for (const auto& c : cases) {
        TTestFile file(nullptr, "F");
        file.SetInstallTypes(c.present);
        file.SetInstallTypes(c.present);  // the same set again changes nothing
        ASSERT_EQ(file.InstallTypes(), c.present);
        file.SetInstallTypes(c.assigned);
        EXPECT_EQ(file.InstallTypes().Byte(), c.expected.Byte())
            << int(c.present.Byte()) << " <- " << int(c.assigned.Byte());
    }

    // A form stores what it holds; reading it back changes nothing.
    TTestFile loading(nullptr, "L");
    // While loading, the set is kept as given: 0x09 is itFull (bit 0) together with itAlways (bit
    // 3).
    loading.BeginLoading();
    loading.SetInstallTypes({itFull, itAlways});
    EXPECT_EQ(loading.InstallTypes().Byte(), 0x09);
}

TEST(KitInstallContainer, InstallTypeSetIsOneByteBitPerOrdinal)
{
    EXPECT_EQ(TInstallTypeSet{kit::itAlways}.Byte(), 8);
    EXPECT_EQ((TInstallTypeSet{kit::itFull, kit::itCustom}.Byte()), 0x11);
    // Only the five low bits stand for types, so 0xFF comes back as 0x1F.
    EXPECT_EQ(TInstallTypeSet::FromByte(0xFF).Byte(), 0x1F);
    TTestFile file(nullptr, "F");
    // A new object starts with {itAlways}, and itAlways is also its selected type.
    EXPECT_EQ(file.InstallTypes().Byte(), 8);
    EXPECT_EQ(file.SelectedInstallType(), kit::itAlways);
}

// An object with Include false is never included. Otherwise it is included when its types hold
// itAlways or the selected type, or when the selected type is itCustom or itAlways; {itDefault}
// with itFull selected is therefore left out.
TEST(KitInstallContainer, IsIncluded)
{
    using kit::itAlways, kit::itCompact, kit::itCustom, kit::itDefault, kit::itFull;
    const struct {
        bool include;
        TInstallTypeSet types;
        kit::TInstallType selected;
        bool expected;
    } cases[] = {
        {true, {itAlways}, itCompact, true}, {true, {itFull}, itCompact, false},
        {true, {itFull}, itFull, true},      {true, {itFull}, itCustom, true},
        {true, {itFull}, itAlways, true},    {true, {itFull, itCompact}, itCompact, true},
        {true, {itDefault}, itFull, false},  {false, {itAlways}, itAlways, false},
        {false, {itFull}, itCustom, false},
    };
    for (const auto& c : cases) {
        TTestFile file(nullptr, "F");
        file.SetInstallTypes(c.types);
        file.SetInclude(c.include);
        file.SetSelectedInstallType(c.selected);
        EXPECT_EQ(file.IsIncluded(), c.expected) << c.include << " " << int(c.types.Byte()) << " " << int(c.selected);
    }
}

TEST(KitInstallContainer, SelectedInstallTypeReachesTheWholeTree)
{
    rtl::TDataModule module;
    TStandInDriver driver(&module, "Install1");
    TTestGroup group(&module, "G");
    TTestFile file(&module, "F");
    TRecordingDialog dialog(&module, "D");
    group.SetContainer(&driver);
    file.SetContainer(&group);
    dialog.SetContainer(&driver);
    // The type is set on the driver only; the nested group, the file inside it and the dialog all
    // report it.
    driver.SetSelectedInstallType(kit::itCompact);
    for (const kit::TInstallContainer* o :
         std::initializer_list<const kit::TInstallContainer*>{&driver, &group, &file, &dialog})
        EXPECT_EQ(o->SelectedInstallType(), kit::itCompact) << o->Name();
}

TEST(KitInstallContainer, LookupsByClassAndPosition)
{
    rtl::TDataModule module;
    TTestGroup container(&module, "Container");
    TTestGroup g1(&module, "G1");
    TTestFile f1(&module, "F1"), f2(&module, "F2");
    // The dialog is not held by the test; FreeChildrenOf frees it, which is why the module can no
    // longer find it afterwards.
    auto* d1 = new TRecordingDialog(&module, "D1");  // owned by the module
    for (TTestObject* o : std::initializer_list<TTestObject*>{d1, &f2, &g1, &f1})
        o->SetContainer(&container);

    // Child(0) is G1 because groups sort ahead of files. Comp<T>(i) counts only children of class
    // T in child sequence, so F2, added before F1, is index 0, and the dialog is the last of the
    // four. Only G1 counts as a container.
    EXPECT_EQ(container.ChildCount(), 4);
    EXPECT_EQ(container.Child(0), &g1);
    EXPECT_EQ(container.Comp<TTestFile>(0), &f2);
    EXPECT_EQ(container.Comp<TTestFile>(1), &f1);
    EXPECT_EQ(container.Comp<TTestObject>(3), d1);
    EXPECT_EQ(container.CountOf<TTestFile>(), 2);
    EXPECT_EQ(container.CountOf<kit::TInstallObject>(), 4);
    EXPECT_EQ(container.ContainerCount(), 1);
    EXPECT_EQ(container.GetContainer(0), &g1);

    container.FreeChildrenOf<TRecordingDialog>();
    EXPECT_EQ(ChildList(container), "G1:0 F2:0 F1:1");
    EXPECT_EQ(module.FindComponent("D1"), nullptr);
}

// Every refusal of the tree, with its message.
TEST(KitInstallContainer, RefusalsAndTheirMessages)
{
    rtl::TDataModule module;
    TTestGroup outer(&module, "Outer"), inner(&module, "Inner");
    TTestFile file(&module, "File1");
    inner.SetContainer(&outer);
    file.SetContainer(&inner);
    // A base install object without a registered type, which AddObject must refuse.
    kit::TInstallObject kindless(&module);  // no RegisteredType of its own
    kindless.SetName("Kindless");

    const struct {
        const char* what;
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"no object", [&] { outer.AddObject(nullptr); }, "Cannot add a blank base helper component to Outer"},
        {"itself", [&] { inner.AddObject(&inner); }, "Circular reference"},
        {"its own container", [&] { inner.AddObject(&outer); }, "Circular reference"},
        {"an ancestor further up", [&] { file.AddObject(&outer); }, "Circular reference"},
        {"an ancestor through SetContainer", [&] { outer.SetContainer(&file); }, "Circular reference"},
        {"a class without kind", [&] { outer.AddObject(&kindless); }, "Class must declare a registered type"},
        {"Comp beyond the matches", [&] { inner.Comp<TTestFile>(1); },
         "Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer component. The "
         "parameters are probably reversed. Index: 1, ComponentType: TTestFile"},
        {"Comp of a class without children", [&] { outer.Comp<TRecordingDialog>(0); },
         "Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer component. The "
         "parameters are probably reversed. Index: 0, ComponentType: TRecordingDialog"},
        {"Child beyond the list", [&] { outer.Child(1); },
         "Tried to reference a helper component in the following component: Outer. The following index was used: 1"},
        {"Child before the list", [&] { outer.Child(-1); },
         "Tried to reference a helper component in the following component: Outer. The following index was used: -1"},
        {"container list without object", [&] { kit::InstallContainerList->Add(nullptr); },
         "Cannot add a blank entry to the TInstallContainerList object"},
        {"file list without object", [&] { kit::InstallFileList->Add(nullptr); },
         "Cannot add a blank entry to the TCustomInstallFileList object"},
    };
    // Each action must raise a kit::IException whose message matches its text exactly; an action
    // that raises nothing is recorded as a failure, and the loop moves on to the next case.
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const kit::IException& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    // Nothing moved.
    EXPECT_EQ(ChildList(outer), "Inner:0");
    EXPECT_EQ(ChildList(inner), "File1:0");
    EXPECT_EQ(outer.Container(), nullptr);
    EXPECT_EQ(file.ChildCount(), 0);
}

TEST(KitInstallContainer, KitWideStateAtStart)
{
    // These hold the kit-wide values as they stand before any test changes them.
    EXPECT_TRUE(kit::RaiseRegistrationErrors);
    EXPECT_TRUE(kit::InstanceKeyPath.empty());
    ASSERT_NE(kit::ArchiveCompressor, nullptr);
    EXPECT_EQ(kit::ArchiveCompressor->Owner(), nullptr);
    EXPECT_EQ(kit::ProtocolRootNames[kit::ipFTP], "FTP Root directory");
    EXPECT_EQ(kit::ProtocolRootNames[kit::ipHTTP], "HTTP Root directory");
    EXPECT_EQ(kit::RegistrationRetryList->Count(), 0);

    // The count is read first, because other objects may already be listed. Each new object is
    // appended to the kit-wide list in creation order and leaves it again when it is destroyed.
    const int before = kit::InstallContainerList->Count();
    {
        TTestFile a(nullptr, "A"), b(nullptr, "B");
        ASSERT_EQ(kit::InstallContainerList->Count(), before + 2);
        EXPECT_EQ(kit::InstallContainerList->GetItem(before), &a);
        EXPECT_EQ(kit::InstallContainerList->GetItem(before + 1), &b);
    }
    EXPECT_EQ(kit::InstallContainerList->Count(), before);
}

TEST(KitInstallContainer, NoDriverMeansNoDistributionAndNoRun)
{
    ASSERT_EQ(kit::CurrentInstall, nullptr);
    // With no current install, the distribution type falls back to dtTraditionalNet and no run
    // counts as going on.
    EXPECT_EQ(kit::CurrentDistributeType(), kit::dtTraditionalNet);
    EXPECT_FALSE(kit::IsInstallRunning());
    EXPECT_FALSE(kit::IsDesigning(nullptr));

    TStandInDriver driver(nullptr, "Install1");
    // After the driver is made, the kit-wide lookups below follow the driver's fields.
    driver.distributeType = kit::dtWeb;
    driver.running = true;
    EXPECT_EQ(kit::CurrentDistributeType(), kit::dtWeb);
    EXPECT_TRUE(kit::IsInstallRunning());
    EXPECT_FALSE(kit::IsDesigning(&driver));
}

}  // namespace
