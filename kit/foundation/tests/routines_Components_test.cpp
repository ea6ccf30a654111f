/*
 * Tests kit::SetUniqueName on components that share one owner. It gives a component the base name,
 * or the base name followed by the first number that no sibling holds, comparing names without
 * regard to case. It leaves alone a component that already holds the base name. A base that is no
 * valid name makes it throw EComponentError.
 */
#include "kit/routines_Components.h"

#include <gtest/gtest.h>

#include <memory>

#include "rtl/Exception.h"

namespace {

TEST(KitRoutinesComponents, SetUniqueNameTakesTheFirstFreeName)
{
    rtl::TComponent form(nullptr);
    auto* first = new rtl::TComponent(&form);
    first->SetName("MainTranslator");
    auto* second = new rtl::TComponent(&form);
    second->SetName("MainTranslator1");
    auto* third = new rtl::TComponent(&form);
    kit::SetUniqueName(*third, "MainTranslator");
    EXPECT_EQ(third->Name(), "MainTranslator2");

    // Names are unique regardless of case.
    auto* fourth = new rtl::TComponent(&form);
    kit::SetUniqueName(*fourth, "maintranslator");
    // The lower-case base matches MainTranslator, MainTranslator1 and MainTranslator2 without
    // regard to case, so 3 is the first free number, and the base keeps its own spelling.
    EXPECT_EQ(fourth->Name(), "maintranslator3");
}

TEST(KitRoutinesComponents, SetUniqueNameKeepsAComponentsOwnName)
{
    rtl::TComponent form(nullptr);
    auto* c = new rtl::TComponent(&form);
    c->SetName("MainTranslator");
    kit::SetUniqueName(*c, "MainTranslator");
    EXPECT_EQ(c->Name(), "MainTranslator");
}

TEST(KitRoutinesComponents, SetUniqueNameWithAnInvalidBaseFailsInsteadOfLooping)
{
    rtl::TComponent form(nullptr);
    auto* c = new rtl::TComponent(&form);
    // The space makes every numbered variant invalid as well.
    EXPECT_THROW(kit::SetUniqueName(*c, "Main Translator"), rtl::EComponentError);
}

}  // namespace
