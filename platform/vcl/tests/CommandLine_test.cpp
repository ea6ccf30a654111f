// ParamCount/ParamStr: the command line split as the programs always split it.
#include <vcl/Application.h>
#include <vcl/CommandLine.h>

#include <gtest/gtest.h>

using namespace vcl;

TEST(CommandLineTest, SplitsLikeTheProgramsRunTimeLibrary)
{
    struct Case {
        const char* line;
        std::vector<std::string> params;  // after the program name
    };
    const Case cases[] = {
        {R"(prog -s"C:\My Dir")", {R"(-sC:\My Dir)"}},
        {R"(prog "a b" c)", {"a b", "c"}},
        {"prog a\tb  \t c", {"a", "b", "c"}},
        {R"(prog a "" b)", {"a", "b"}},  // empty quotes stand for nothing
        {R"(prog "" "")", {}},
        {R"(prog C:\path\ "x\"y)", {R"(C:\path\)", R"(x\y)"}},  // no backslash escapes
        {R"(prog a"b c"d e)", {"ab cd", "e"}},                  // quotes anywhere inside a parameter
        {R"(prog "unterminated arg)", {"unterminated arg"}},
        {R"("C:\Program Files\prog.exe" -e file.smf)", {"-e", "file.smf"}},
        {"prog", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto all = SplitCommandLine(c.line);
        std::vector<std::string> tail(all.empty() ? all.begin() : all.begin() + 1, all.end());
        EXPECT_EQ(tail, c.params);
        SetCommandLineForTests(std::string(c.line));
        EXPECT_EQ(ParamCount(), static_cast<int>(c.params.size()));
        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(ParamStr(static_cast<int>(i) + 1), c.params[i]);
        EXPECT_EQ(ParamStr(static_cast<int>(c.params.size()) + 1), "");
    }
    SetCommandLineForTests(std::nullopt);
}

TEST(CommandLineTest, ParamStrZeroIsTheProgramsFullPath)
{
    SetCommandLineForTests(std::string("short -x"));
    std::string exe = ParamStr(0);
    EXPECT_EQ(exe, Application->ExeName());
    EXPECT_NE(exe.find(":\\"), std::string::npos);
    EXPECT_NE(exe.find("vcl_tests.exe"), std::string::npos);
    SetCommandLineForTests(std::nullopt);
    // The real command line of this test process: gtest's filter is a parameter.
    bool sawFilter = false;
    for (int i = 1; i <= ParamCount(); ++i)
        sawFilter |= ParamStr(i).rfind("--gtest", 0) == 0;
    EXPECT_TRUE(sawFilter || ParamCount() == 0);
}
