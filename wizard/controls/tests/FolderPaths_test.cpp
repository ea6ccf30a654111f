// The folder browser's path rules, on a made-up set of existing folders.
#include <wizard/FolderPaths.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace wizard;

TEST(NearestExistingFolder, CutsAtBackslashesUntilAFolderExists)
{
    const std::set<std::string, std::less<>> folders{"C:", "C:\\", "D:\\Data\\", "D:\\Data", "D:", "\\\\srv\\share"};
    const TFolderExists exists = [&](std::string_view path) { return folders.contains(path); };
    struct Case {
        const char* path;
        const char* nearest;
        const char* selected;
    };
    const Case cases[] = {
        {"C:\\Missing\\Deeper", "C:", "C:\\"},
        {"D:\\Data\\", "D:\\Data\\", "D:\\Data"},
        {"D:\\Data\\New\\", "D:\\Data", "D:\\Data"},
        {"\\\\srv\\share\\a\\b", "\\\\srv\\share", "\\\\srv\\share"},
        {"", "", ""},
        {"   ", "", ""},
        {"Nothing", "", ""},
        {"E:\\x", "", ""},
    };
    for (const Case& c : cases) {
        const std::string nearest = NearestExistingFolder(c.path, exists);
        EXPECT_EQ(nearest, c.nearest) << c.path;
        if (!nearest.empty()) {
            EXPECT_EQ(SelectionPath(nearest), c.selected) << c.path;
        }
    }
    EXPECT_EQ(SelectionPath("C:\\"), "C:\\");
}

TEST(FolderPathRules, OnlyAbsolutePathsAndPlainNamesPass)
{
    for (const char* path : {"C:\\", "c:\\Programs\\Lumora", "Z:/tmp", "\\\\server\\share", "\\\\server\\share\\dir\\"})
        EXPECT_TRUE(IsAbsoluteFolderPath(path)) << path;
    for (const char* path : {"", "lumora", "Programs\\Lumora", "C:", "C:Programs", "\\Programs", "\\\\", "\\\\server",
                             "\\\\server\\", "\\\\\\share", "1:\\x", ".\\x", "..\\x"})
        EXPECT_FALSE(IsAbsoluteFolderPath(path)) << path;

    for (const char* name : {"New Folder", "a.b", "Lumora 2.0", "ü"})
        EXPECT_TRUE(IsPlainFolderName(name)) << name;
    for (const char* name :
         {"", "  ", ".", "..", "a\\b", "a/b", "C:", "..\\x", "a..b", "x?", "x*", "<x>", "a|b", "\"q\"", "tab\there"})
        EXPECT_FALSE(IsPlainFolderName(name)) << name;
}
