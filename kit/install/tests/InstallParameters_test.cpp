// The command line of a kit program: what each parameter sets, the lines the
// loader really starts setup programs with, and the parameters refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/InstallParameters.h"
#include "kit/exceptions_Tarvel.h"
#include "vcl/CommandLineSplit.h"

namespace {

using kit::TSwitch;

// The parameters after the program's name, split as the program splits them.
kit::TInstallParameters ParseLine(const std::string& commandLine)
{
    std::vector<std::string> parameters = vcl::SplitCommandLine(commandLine);
    parameters.erase(parameters.begin());
    return kit::ParseInstallParameters(parameters);
}

// "b=...|e=..." for every switch set, in the order b f d e r s c.
std::string Describe(const kit::TInstallParameters& parsed)
{
    static const char letters[] = "bfdersc";
    std::string text;
    for (int i = 0; i < kit::SwitchCount; ++i) {
        if (!parsed.Switches.test(i))
            continue;
        if (!text.empty())
            text += '|';
        text += std::string(1, letters[i]) + "=" + parsed.SwitchTexts[i];
    }
    return text;
}

struct TLineCase {
    const char* commandLine;
    const char* expected;
};

class InstallParametersLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(InstallParametersLine, GivesTheSwitchesAndTheirTexts)
{
    EXPECT_EQ(Describe(ParseLine(GetParam().commandLine)), GetParam().expected) << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InstallParametersLine,
    ::testing::Values(TLineCase{R"("C:\T\tvl1A\setup.exe")", ""},
                      // The loader's three lines: floppy transfer, self-extracting, separate setup.1.
                      TLineCase{R"("C:\Temp\tvl1A\setup.exe" -c -f "-eLumora Setup.exe" -s"C:\My Downloads")",
                                R"(f=|e=Lumora Setup.exe|s=C:\My Downloads|c=)"},
                      TLineCase{R"("C:\Temp\tvl1A\setup.exe" -c "-eLumora Setup.exe" "-sC:\My Downloads")",
                                R"(e=Lumora Setup.exe|s=C:\My Downloads|c=)"},
                      TLineCase{R"("C:\Temp\tvl1A\setup.exe" -c "-sC:\My Downloads")", R"(s=C:\My Downloads|c=)"},
                      // The restart command after a reboot.
                      TLineCase{R"("C:\Temp\tvl1A\setup.exe" -r "-eSetup.exe" "-sD:\" -c)",
                                R"(e=Setup.exe|r=|s=D:\|c=)"},
                      // Quotes anywhere inside a parameter; upper case; a later text replaces an earlier one.
                      TLineCase{R"(p -s"C:\A"\B -S"C:\Last one")", R"(s=C:\Last one)"},
                      TLineCase{R"(p -B -F -R -D -C)", R"(b=|f=|d=|r=|c=)"},
                      TLineCase{R"(p -dxyz -bnot-used)", R"(b=not-used|d=xyz)"}));

TEST(InstallParameters, RefusesAnyOtherParameterWithItsText)
{
    for (const char* parameter : {"-", "s", "-x", "/s", "--s", "x-s", "-1"}) {
        try {
            kit::ParseInstallParameters(std::vector<std::string>{"-c", parameter});
            ADD_FAILURE() << parameter << " was accepted";
        } catch (const kit::IException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Invalid parameter <" + std::string(parameter) +
                          ">. Valid command line parameters are: -b (Build), -d (Debug), -f (Transfer to floppies), "
                          "-e (Called by self-extractor), -r (After reboot)");
        }
    }
}

}  // namespace
