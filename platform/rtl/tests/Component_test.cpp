// TComponent: ownership, destruction order, notifications, names and the
// loading bracket.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rtl/Component.h"
#include "rtl/Exception.h"

namespace {

// Records what happens to it in a shared log.
class Probe : public rtl::TComponent {
public:
    Probe(rtl::TComponent* owner, std::string id, std::vector<std::string>& log)
        : TComponent(owner), id_(std::move(id)), log_(log)
    {}
    ~Probe() override { log_.push_back("free " + id_); }

    void Loaded() override
    {
        TComponent::Loaded();
        log_.push_back("loaded " + id_);
    }
    void Notification(rtl::TComponent* c, rtl::TOperation op) override
    {
        TComponent::Notification(c, op);
        auto* p = dynamic_cast<Probe*>(c);
        std::string what = p ? p->id_ : std::string("?");
        if (op == rtl::TOperation::opRemove) {
            log_.push_back(id_ + " hears remove " + what);
            if (c == ref)
                ref = nullptr;
        }
    }

    rtl::TComponent* ref = nullptr;  // a reference the notification keeps valid

private:
    std::string id_;
    std::vector<std::string>& log_;
};

}  // namespace

TEST(Component, OwnerFreesChildrenInReverseOrder)
{
    std::vector<std::string> log;
    auto form = std::make_unique<rtl::TComponent>(nullptr);
    new Probe(form.get(), "a", log);
    new Probe(form.get(), "b", log);
    auto* c = new Probe(form.get(), "c", log);
    new Probe(c, "c1", log);  // owned by c, freed with c
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(2), c);
    EXPECT_EQ(c->Owner(), form.get());
    EXPECT_EQ(c->ComponentIndex(), 2);
    EXPECT_THROW(form->Components(3), rtl::EListError);
    log.clear();
    form.reset();
    // Last first; c's child goes with c.
    // Every owned component hears of the removal, the removed one included.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a hears remove c", "b hears remove c", "c1 hears remove c", "c hears remove c",
                                        "free c", "c1 hears remove c1", "free c1", "a hears remove b",
                                        "b hears remove b", "free b", "a hears remove a", "free a"}))
        << ::testing::PrintToString(log);
}

TEST(Component, EarlyDeleteLeavesTheOwnerAndNotifiesSiblings)
{
    std::vector<std::string> log;
    rtl::TComponent form(nullptr);
    auto* a = new Probe(&form, "a", log);
    auto* b = new Probe(&form, "b", log);
    a->ref = b;
    delete b;
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(a->ref, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"free b", "a hears remove ?"}));

    // Releasing without freeing: the caller owns it afterwards.
    form.RemoveComponent(a);
    EXPECT_EQ(a->Owner(), nullptr);
    EXPECT_EQ(form.ComponentCount(), 0);
    std::unique_ptr<Probe> keep(a);
}

TEST(Component, FreeNotificationAcrossOwners)
{
    std::vector<std::string> log;
    auto form1 = std::make_unique<rtl::TComponent>(nullptr);
    auto form2 = std::make_unique<rtl::TComponent>(nullptr);
    auto* shared = new Probe(form1.get(), "shared", log);
    auto* user = new Probe(form2.get(), "user", log);
    user->ref = shared;
    shared->FreeNotification(user);
    form1.reset();
    EXPECT_EQ(user->ref, nullptr);

    // Destroying the listener first leaves no dangling link behind.
    auto* other = new Probe(nullptr, "other", log);
    other->FreeNotification(user);
    form2.reset();
    delete other;  // must not call the freed "user"
    SUCCEED();
}

TEST(Component, LoadedOnceInCreationOrder)
{
    std::vector<std::string> log;
    Probe form(nullptr, "form", log);
    form.BeginLoading();
    auto* a = new Probe(&form, "a", log);
    new Probe(&form, "b", log);
    EXPECT_TRUE(a->HasState(rtl::csLoading));
    form.EndLoading();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded form", "loaded a", "loaded b"}));
    EXPECT_FALSE(a->HasState(rtl::csLoading));
    EXPECT_FALSE(form.HasState(rtl::csLoading));
    form.EndLoading();  // nothing is loading any more
    EXPECT_EQ(log.size(), 3u);
    // Created after loading: not loading.
    auto* late = new Probe(&form, "late", log);
    EXPECT_EQ(late->ComponentState(), 0u);
}

TEST(Component, NamesAreUniqueWithinTheOwner)
{
    rtl::TComponent form(nullptr);
    auto* a = new rtl::TComponent(&form);
    auto* b = new rtl::TComponent(&form);
    a->SetName("MainTranslator");
    EXPECT_THROW(b->SetName("maintranslator"), rtl::EComponentError);
    EXPECT_THROW(b->SetName("1st"), rtl::EComponentError);
    EXPECT_THROW(b->SetName("has space"), rtl::EComponentError);
    b->SetName("MainTranslator1");
    EXPECT_EQ(form.FindComponent("MAINTRANSLATOR1"), b);
    EXPECT_EQ(form.FindComponent("nothing"), nullptr);
    a->SetName("");
    b->SetName("");  // empty names may repeat
    a->SetTag(42);
    EXPECT_EQ(a->Tag(), 42);

    // Moving a component to an owner that already has its name is refused.
    rtl::TComponent other(nullptr);
    auto* c = new rtl::TComponent(&other);
    c->SetName("Dup");
    b->SetName("Dup");
    EXPECT_THROW(form.InsertComponent(c), rtl::EComponentError);
    EXPECT_EQ(c->Owner(), &other);
    EXPECT_THROW(c->InsertComponent(&other), rtl::EComponentError);  // would own its owner
}

TEST(Component, DestroyingStateIsVisibleToHandlers)
{
    // The first child hears of the later ones going while the owner is destroyed.
    struct Watcher : rtl::TComponent {
        Watcher(rtl::TComponent* owner, int& seen) : TComponent(owner), seen_(seen) {}
        void Notification(rtl::TComponent* c, rtl::TOperation op) override
        {
            TComponent::Notification(c, op);
            if (op == rtl::TOperation::opRemove && c != this && Owner()->HasState(rtl::csDestroying))
                ++seen_;
        }
        int& seen_;
    };
    int seen = 0;
    {
        rtl::TComponent form(nullptr);
        new Watcher(&form, seen);
        new rtl::TComponent(&form);
        new rtl::TComponent(&form);
        EXPECT_FALSE(form.HasState(rtl::csDestroying));
    }
    EXPECT_EQ(seen, 2);
}
