// The restriction of the library search: a library beside the program,
// loaded by its name alone, is found before the restriction and not after;
// the system's own libraries are still found.
#include "vcl/DllSearch.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// fixture_plain_library.dll lies in the build's bin folder, beside this test
// program.
constexpr const wchar_t* kBeside = L"fixture_plain_library.dll";

TEST(DllSearch, LibrariesByNameComeFromTheSystemFolderOnly)
{
    HMODULE before = LoadLibraryW(kBeside);
    ASSERT_NE(before, nullptr) << "the library beside the program is not found at all";
    FreeLibrary(before);
    ASSERT_EQ(GetModuleHandleW(kBeside), nullptr);

    vcl::LimitDllSearchToSystemFolder();

    HMODULE after = LoadLibraryW(kBeside);
    EXPECT_EQ(after, nullptr) << "a library beside the program was loaded by its name";
    if (after)
        FreeLibrary(after);
    HMODULE system = LoadLibraryW(L"wininet.dll");
    EXPECT_NE(system, nullptr);
    if (system)
        FreeLibrary(system);
}

}  // namespace
