/*
 * Tests the kit's registry routines: the mapping between root handles and root indexes, and string
 * and integer writes and reads under the root that an index picks. It also covers the exception a
 * failed write raises, deleting key trees and adding RunOnce values. Key paths are written with a
 * leading backslash. RawString and RawKeyExists read through the Win32 API directly, so each check
 * of where a value landed does not rely on the kit's own reads. Every test removes what it wrote.
 */
#include "kit/routines_Registry.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/exceptions_Tarvel.h"
#include "rtl/Unicode.h"

namespace {

// Every test works below its own key, so tests running side by side never
// meet, and removes it again.
const std::string kBase = "\\Software\\LumoraKitTest\\";

// Raw reads, to check where a routine really wrote.
std::optional<std::wstring> RawString(HKEY root, const std::string& key, const char* name)
{
    // RegGetValueW wants a subkey relative to the root, so one leading backslash is dropped if
    // present.
    const std::wstring path = rtl::Utf8ToWide(key[0] == '\\' ? key.substr(1) : key);
    // The buffer holds 512 wide characters, and size is in bytes. A longer value makes the call
    // fail, which comes back as nullopt.
    wchar_t data[512];
    DWORD size = sizeof data, type = 0;
    if (RegGetValueW(root, path.c_str(), rtl::Utf8ToWide(name).c_str(), RRF_RT_ANY, &type, data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // RRF_RT_ANY accepts any value type, so anything that is not REG_SZ is rejected here, after
    // the read.
    if (type != REG_SZ)
        return std::nullopt;
    return std::wstring(data);
}

bool RawKeyExists(HKEY root, const std::string& key)
{
    HKEY h;
    // Unlike RawString, this helper always drops the first character, so the key must begin with a
    // backslash.
    if (RegOpenKeyExW(root, rtl::Utf8ToWide(key.substr(1)).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

TEST(KitRoutinesRegistry, RootIndexTable)
{
    // The array is in index order 0 to 5, and that order is the mapping that RootIndexOfKey and
    // SetRegistryRoot must both follow.
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER,
                          HKEY_DYN_DATA,     HKEY_LOCAL_MACHINE,  HKEY_USERS};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kit::RootIndexOfKey(roots[i], -1), i);
        vcl::TRegistry registry;
        kit::SetRegistryRoot(registry, i);
        EXPECT_EQ(registry.RootKey(), roots[i]) << i;
    }
    // A handle that is not in the table, null included, gives back the supplied default unchanged.
    EXPECT_EQ(kit::RootIndexOfKey(HKEY_PERFORMANCE_DATA, 7), 7);
    EXPECT_EQ(kit::RootIndexOfKey(nullptr, -1), -1);
    for (int other : {-1, 6, 100}) {
        vcl::TRegistry registry;
        // Any index outside 0 to 5, negative ones included, selects HKEY_CURRENT_USER.
        kit::SetRegistryRoot(registry, other);
        EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER) << other;
    }
}

TEST(KitRoutinesRegistry, WritesLandUnderTheRootOfTheirIndex)
{
    // Under HKEY_USERS the test key goes below the existing .DEFAULT key, and under
    // HKEY_CLASSES_ROOT it sits directly under the root.
    const struct {
        int index;
        HKEY root;
        std::string key;
    } cases[] = {
        {0, HKEY_CLASSES_ROOT, "\\LumoraKitTest.Roots"},
        {1, HKEY_CURRENT_CONFIG, kBase + "Roots"},
        {2, HKEY_CURRENT_USER, kBase + "Roots"},
        {4, HKEY_LOCAL_MACHINE, kBase + "Roots"},
        {5, HKEY_USERS, "\\.DEFAULT" + kBase + "Roots"},
        {9, HKEY_CURRENT_USER, kBase + "RootsOther"},  // any other index: HKEY_CURRENT_USER
    };
    for (const auto& c : cases) {
        kit::RegWriteString(c.index, c.key, "Text", "value " + std::to_string(c.index));
        EXPECT_EQ(RawString(c.root, c.key, "Text"), rtl::Utf8ToWide("value " + std::to_string(c.index))) << c.index;
        EXPECT_EQ(kit::RegReadString(c.index, c.key, "Text", "default"), "value " + std::to_string(c.index));
        kit::RegDeleteKeyTree(c.index, c.key);
        EXPECT_FALSE(RawKeyExists(c.root, c.key)) << c.index;
    }
    // Deleting each Roots key leaves its LumoraKitTest parent behind, so the parents under roots
    // 1, 4 and 5 are removed here.
    kit::RegDeleteKeyTree(1, "\\Software\\LumoraKitTest");
    kit::RegDeleteKeyTree(4, "\\Software\\LumoraKitTest");
    kit::RegDeleteKeyTree(5, "\\.DEFAULT\\Software\\LumoraKitTest");
}

TEST(KitRoutinesRegistry, ReadsFallBackToTheDefault)
{
    const std::string key = kBase + "Reads";
    // The UTF-8 bytes of "café" must come back unchanged after passing through the wide registry
    // string.
    kit::RegWriteString(2, key, "Text", "caf\xC3\xA9");
    kit::RegWriteInteger(2, key, "Number", -5);
    kit::RegWriteString(2, key, "Empty", "");
    const struct {
        std::string key;
        const char* ident;
        const char* text;
        std::int32_t number;
    } cases[] = {
        {key, "Text", "caf\xC3\xA9", 77},
        {key.substr(1), "Text", "caf\xC3\xA9", 77},  // no leading backslash: the same key
        {key, "Number", "default", -5},              // an integer is no text
        {key, "Empty", "", 77},
        {key, "Missing", "default", 77},
        {kBase + "NoSuchKey", "Text", "default", 77},
    };
    for (const auto& c : cases) {
        // Each ident is read both as text and as a number. A value of the other type gives the
        // default, while an empty string is a value and gives "".
        EXPECT_EQ(kit::RegReadString(2, c.key, c.ident, "default"), c.text) << c.ident;
        EXPECT_EQ(kit::RegReadInteger(2, c.key, c.ident, 77), c.number) << c.ident;
    }
    kit::RegDeleteKeyTree(2, key);
}

TEST(KitRoutinesRegistry, AFailedWriteRaisesWithTheKeyInTheMessage)
{
    // A key name beyond the registry's 255 characters cannot be created.
    const std::string key = kBase + std::string(300, 'k');
    try {
        kit::RegWriteString(2, key, "Ident", "Value");
        ADD_FAILURE() << "no exception";
    } catch (const kit::EIRCannotWriteValue& e) {
        // A failed string write names the key, the ident and the value. A failed integer write,
        // checked below, carries only the key.
        EXPECT_EQ(e.Message(), "Cannot install into registry. Key: " + key + " Ident: Ident Value Value");
    }
    try {
        kit::RegWriteInteger(2, key, "Ident", 1);
        ADD_FAILURE() << "no exception";
    } catch (const kit::EIRCannotWriteValue& e) {
        EXPECT_EQ(e.Message(), key);
    }
}

TEST(KitRoutinesRegistry, DeleteKeyTreeRemovesNestedKeys)
{
    const std::string root = kBase + "Tree";
    // Nested subkeys and a value on the tree's root check that the delete goes all the way down.
    // TreeSibling begins with "Tree", which shows that the delete does not work by name prefix.
    for (const char* sub : {"\\a\\b\\c", "\\a\\d", "\\e"})
        kit::RegWriteString(2, root + sub, "v", "x");
    kit::RegWriteInteger(2, root, "n", 1);
    kit::RegWriteString(2, kBase + "TreeSibling", "v", "stays");
    kit::RegDeleteKeyTree(2, root);
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, root));
    EXPECT_EQ(kit::RegReadString(2, kBase + "TreeSibling", "v", ""), "stays");

    // Missing keys and an empty path (the whole root) are left alone.
    kit::RegDeleteKeyTree(2, root);
    // Both "" and "\" name the root itself and are ignored, as is a key that is already gone.
    kit::RegDeleteKeyTree(2, "");
    kit::RegDeleteKeyTree(2, "\\");
    EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER, "\\Software"));
    kit::RegDeleteKeyTree(2, kBase + "TreeSibling");
}

TEST(KitRoutinesRegistry, AddRunOnceValueNamesAndReplaces)
{
    const std::string name = "LumoraKitTestRun";
    // RunOnceKey is read under HKEY_LOCAL_MACHINE, where AddRunOnceValue writes.
    const char* key = kit::RunOnceKey;
    auto cleanup = [&] {
        HKEY h;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, rtl::Utf8ToWide(std::string(key).substr(1)).c_str(), 0, KEY_SET_VALUE,
                          &h) == ERROR_SUCCESS) {
            for (const char* suffix : {"", "1", "2", "3"})
                RegDeleteValueW(h, rtl::Utf8ToWide(name + suffix).c_str());
            RegCloseKey(h);
        }
    };
    // The cleanup runs before the test as well, so values left by an earlier run, under the base
    // name or suffixes 1 to 3, do not shift the numbering.
    cleanup();
    // With true, a name already in use gets the first free number as a suffix, giving name, name1
    // and name2. The quoted path with spaces is stored exactly as given.
    ASSERT_TRUE(kit::AddRunOnceValue(name, "first.exe", true));
    ASSERT_TRUE(kit::AddRunOnceValue(name, "second.exe", true));
    ASSERT_TRUE(kit::AddRunOnceValue(name, "\"C:\\Temp Dir\\third.bat\"", true));
    EXPECT_EQ(RawString(HKEY_LOCAL_MACHINE, key, name.c_str()), L"first.exe");
    EXPECT_EQ(RawString(HKEY_LOCAL_MACHINE, key, (name + "1").c_str()), L"second.exe");
    EXPECT_EQ(RawString(HKEY_LOCAL_MACHINE, key, (name + "2").c_str()), L"\"C:\\Temp Dir\\third.bat\"");
    // With false, the value under the base name is overwritten and no name3 appears.
    ASSERT_TRUE(kit::AddRunOnceValue(name, "replaced.exe", false));
    EXPECT_EQ(RawString(HKEY_LOCAL_MACHINE, key, name.c_str()), L"replaced.exe");
    EXPECT_FALSE(RawString(HKEY_LOCAL_MACHINE, key, (name + "3").c_str()).has_value());
    cleanup();
}

}  // namespace
