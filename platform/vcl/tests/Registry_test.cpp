// TRegistry against the real registry of the test prefix, under a test key.
#include <vcl/Registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

using namespace vcl;

namespace {

constexpr char kTestKey[] = "\\Software\\LumoraTests\\Registry";

struct RegistryTest : ::testing::Test {
    void SetUp() override { TRegistry().DeleteKey(kTestKey); }
    void TearDown() override { TRegistry().DeleteKey(kTestKey); }

    // The raw value as the system stores it, read with the plain API.
    static std::vector<std::uint8_t> RawValue(const wchar_t* key, const wchar_t* name, DWORD& type)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
            return {};
        std::vector<std::uint8_t> data(256);
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = RegQueryValueExW(opened, name, nullptr, &type, data.data(), &size);
        RegCloseKey(opened);
        if (status != ERROR_SUCCESS)
            return {};
        data.resize(size);
        return data;
    }

    static void SetRawValue(const wchar_t* key, const wchar_t* name, DWORD type, const std::vector<std::uint8_t>& data)
    {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(opened, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        RegCloseKey(opened);
    }
};

constexpr wchar_t kRawKey[] = L"Software\\LumoraTests\\Registry";

}  // namespace

TEST_F(RegistryTest, ValuesAreStoredWithTheirSystemTypesAndBytes)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\LumoraTests\\Registry");
    reg.WriteString("Name", "Lumora \xC3\xA9t\xC3\xA9");  // non-ASCII survives
    reg.WriteInteger("Count", -2);
    reg.WriteFloat("Date", 45000.5);
    reg.WriteBool("Flag", true);
    reg.CloseKey();

    DWORD type = 0;
    auto bytes = RawValue(kRawKey, L"Date", type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // 45000.5 as an IEEE double, little-endian.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40}));
    bytes = RawValue(kRawKey, L"Count", type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    bytes = RawValue(kRawKey, L"Name", type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    ASSERT_TRUE(reg.OpenKeyReadOnly(kTestKey));
    EXPECT_EQ(reg.ReadString("Name"), "Lumora \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(reg.ReadInteger("Count"), -2);
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Date"), 45000.5);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(reg.GetDataType("Date"), rdBinary);
    EXPECT_EQ(reg.GetDataSize("Date"), 8);
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_FALSE(reg.ValueExists("Missing"));
    // A read-only key refuses writes with a clear error.
    try {
        reg.WriteString("Name", "x");
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Name'");
    }
}

// Dates are kept as floats: the 8 bytes of the IEEE double, little-endian,
// in a binary value, both ways.
TEST_F(RegistryTest, FloatsAreEightByteBinaryValues)
{
    const struct {
        double value;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {36526.75, {0x00, 0x00, 0x00, 0x00, 0xD8, 0xD5, 0xE1, 0x40}},  // 1 Jan 2000, 18:00
        {-1.25, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0xBF}},
        {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kTestKey, true));
        reg.WriteFloat("Written", c.value);
        reg.CloseKey();
        DWORD type = 0;
        EXPECT_EQ(RawValue(kRawKey, L"Written", type), c.bytes);
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

        SetRawValue(kRawKey, L"Stored", REG_BINARY, c.bytes);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kTestKey));
        EXPECT_EQ(reg.ReadFloat("Stored"), c.value);
    }
    // Binary data of another length is no float.
    SetRawValue(kRawKey, L"Short", REG_BINARY, {0x00, 0x00, 0xF4, 0xBF});
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kTestKey));
    EXPECT_THROW(reg.ReadFloat("Short"), ERegistryException);
}

// A text stored without its terminator, or with text after one, reads up to
// the first terminator.
TEST_F(RegistryTest, TextsEndAtTheirFirstTerminator)
{
    auto bytes = [](std::wstring_view text) {
        const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
        return std::vector<std::uint8_t>(first, first + text.size() * sizeof(wchar_t));
    };
    SetRawValue(kRawKey, L"Bare", REG_SZ, bytes(L"no end"));
    SetRawValue(kRawKey, L"Two", REG_SZ, bytes(std::wstring_view(L"first\0second\0", 14)));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kTestKey));
    EXPECT_EQ(reg.ReadString("Bare"), "no end");
    EXPECT_EQ(reg.ReadString("Two"), "first");
}

TEST_F(RegistryTest, WrongTypesAndMissingValuesRaiseClearErrors)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTestKey, true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* message;
    };
    for (const Case& c : {
             Case{"int from string", [&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
             Case{"float from int", [&] { reg.ReadFloat("Number"); }, "Invalid data type for 'Number'"},
             Case{"string from int", [&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
             Case{"missing int", [&] { reg.ReadInteger("Nothing"); }, "Failed to get data for 'Nothing'"},
             Case{"missing float", [&] { reg.ReadFloat("Nothing"); }, "Failed to get data for 'Nothing'"},
         }) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(RegistryTest, PathsWithAndWithoutLeadingBackslash)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\LumoraTests\\Registry\\A", true));
    // Relative to the open key.
    ASSERT_TRUE(reg.OpenKey("B", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\LumoraTests\\Registry\\A\\B");
    // Absolute from the root, whatever is open.
    ASSERT_TRUE(reg.OpenKey("\\Software\\LumoraTests\\Registry\\C", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\LumoraTests\\Registry\\C");
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists("\\Software\\LumoraTests\\Registry\\A\\B"));
    EXPECT_TRUE(reg.KeyExists("Software\\LumoraTests\\Registry\\A\\B"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\LumoraTests\\Registry\\Z"));
    EXPECT_FALSE(reg.OpenKey("\\Software\\LumoraTests\\Registry\\Z", false));
    EXPECT_EQ(reg.CurrentKey(), nullptr);
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubkeysAndNamesAreListed)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(std::string(kTestKey) + "\\Top\\Mid\\Leaf", true));
    reg.WriteString("v", "1");
    ASSERT_TRUE(reg.OpenKey(std::string(kTestKey) + "\\Top\\Other", true));
    reg.WriteInteger("a", 1);
    reg.WriteInteger("b", 2);
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(reg.DeleteValue("a"));
    EXPECT_FALSE(reg.DeleteValue("a"));
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"b"}));
    ASSERT_TRUE(reg.OpenKey(std::string(kTestKey) + "\\Top", false));
    auto names = reg.GetKeyNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Mid", "Other"}));
    EXPECT_TRUE(reg.HasSubKeys());
    reg.CloseKey();

    EXPECT_TRUE(reg.DeleteKey(std::string(kTestKey) + "\\Top"));
    EXPECT_FALSE(reg.KeyExists(std::string(kTestKey) + "\\Top\\Mid\\Leaf"));
    EXPECT_FALSE(reg.KeyExists(std::string(kTestKey) + "\\Top"));
    EXPECT_TRUE(reg.KeyExists(kTestKey));
    EXPECT_FALSE(reg.DeleteKey(std::string(kTestKey) + "\\Top"));
}

TEST_F(RegistryTest, OtherRootKeys)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
    EXPECT_FALSE(reg.ReadString("ProgramFilesDir").empty());
}
