// Destruction: whatever order the objects of a script go in, no list keeps a
// reference to a destroyed object (the native build runs this under
// AddressSanitizer, which reports any use of one).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "InstallTestObjects.h"
#include "kit/KitState.h"
#include "kit/cmp_TPathSpecifier.h"
#include "rtl/DataModule.h"

namespace {

using namespace kittest;

// D (the driver) holds G, X (a dialog) and L; G holds F1 and F2. F2 has a
// destination type of its own, the others their container's.
struct TScript {
    rtl::TDataModule module;
    std::array<TTestObject*, 6> objects{};
    kit::TCustomPathSpecifier* own = nullptr;
    std::map<const TTestObject*, const TTestObject*> containerOf;

    TScript()
    {
        auto* d = new TStandInDriver(&module, "D");
        auto* g = new TTestGroup(&module, "G");
        auto* f1 = new TTestFile(&module, "F1");
        auto* f2 = new TTestFile(&module, "F2");
        auto* x = new TRecordingDialog(&module, "X");
        auto* l = new TTestLinkGroup(&module, "L");
        objects = {d, g, f1, f2, x, l};
        for (TTestObject* o : std::initializer_list<TTestObject*>{g, x, l}) {
            o->SetContainer(d);
            containerOf[o] = d;
        }
        for (TTestObject* o : std::initializer_list<TTestObject*>{f1, f2}) {
            o->SetContainer(g);
            containerOf[o] = g;
        }
        own = new kit::TCustomPathSpecifier(&module);
        own->OnGetPath = [](const rtl::TComponent*, std::string& path) { path = "C:\\Own"; };
        f2->SetDestDirType(own);
    }
};

TEST(KitInstallDestruction, AnyOrderLeavesNoReferenceToAGoneObject)
{
    const int baseline = kit::InstallContainerList->Count();
    std::array<int, 6> order{0, 1, 2, 3, 4, 5};
    int permutations = 0;
    do {
        TScript script;
        std::set<const TTestObject*> alive(script.objects.begin(), script.objects.end());
        for (int index : order) {
            TTestObject* victim = script.objects[static_cast<std::size_t>(index)];
            alive.erase(victim);
            delete victim;

            ASSERT_EQ(kit::InstallContainerList->Count(), baseline + static_cast<int>(alive.size()));
            for (const TTestObject* o : alive) {
                for (int i = 0; i < o->ChildCount(); ++i) {
                    const auto* child = static_cast<const TTestObject*>(o->Child(i));
                    ASSERT_TRUE(alive.count(child)) << o->Name() << " keeps a gone child";
                    EXPECT_EQ(child->Container(), o);
                }
                const TTestObject* original = script.containerOf.count(o) ? script.containerOf.at(o) : nullptr;
                if (original && alive.count(original)) {
                    EXPECT_EQ(o->Container(), original) << o->Name();
                    continue;
                }
                // Its container went without freeing it: it is left without one,
                // and a destination that was the container's goes with it.
                EXPECT_EQ(o->Container(), nullptr) << o->Name();
                EXPECT_EQ(o->DestDirType() != nullptr, o->Name() == "F2") << o->Name();
                EXPECT_NO_THROW(o->GetDestPath()) << o->Name();
            }
        }
        EXPECT_EQ(kit::CurrentInstall, nullptr);
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 720);
}

TEST(KitInstallDestruction, OwnerFreesTheWholeScript)
{
    const int baseline = kit::InstallContainerList->Count();
    {
        TScript script;
        // Later objects are freed first: the children go before their containers.
    }
    {
        TScript script;
        // The driver goes first, while every other object still names it.
        delete script.objects[0];
    }
    EXPECT_EQ(kit::InstallContainerList->Count(), baseline);
    EXPECT_EQ(kit::AllPathSpecifiers->Count(), 0);
    EXPECT_EQ(kit::StandardPathSpecifiers->Count(), 0);
    EXPECT_EQ(kit::CurrentInstall, nullptr);
}

TEST(KitInstallDestruction, ARemovedSpecifierLeavesEveryDestination)
{
    TScript script;
    rtl::TDataModule other;
    auto* foreign = new kit::TpsWindow(&other);  // a specifier of another owner
    script.objects[0]->SetDestDirType(foreign);

    delete kit::StandardPathSpecifiers->FindByClass<kit::TpsContainerDestDir>();
    for (const TTestObject* o : script.objects) {
        if (o->Name() != "F2" && o->Name() != "D") {
            EXPECT_EQ(o->DestDirType(), nullptr) << o->Name();
        }
    }

    delete script.own;
    EXPECT_EQ(script.objects[3]->DestDirType(), nullptr);

    EXPECT_EQ(script.objects[0]->DestDirType(), foreign);
    other.DestroyComponents();
    EXPECT_EQ(script.objects[0]->DestDirType(), nullptr);
}

TEST(KitInstallDestruction, FreeChildrenOfFreesOnlyThatClassLastFirst)
{
    TScript script;
    auto* group = script.objects[1];
    auto* extra = new TTestLink(&script.module, "S");
    extra->SetContainer(group);
    group->FreeChildrenOf<TTestFile>();
    EXPECT_EQ(ChildList(*group), "S:0");
    EXPECT_EQ(script.module.FindComponent("F1"), nullptr);
    EXPECT_EQ(script.module.FindComponent("F2"), nullptr);
    EXPECT_EQ(extra->Container(), group);
}

}  // namespace
