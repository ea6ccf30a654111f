// The command line of a kit program.
//
//   TSwitch                  the seven switches, in the order b f d e r s c
//   TSwitches                the set of switches given
//   TParameterContentArray   the text that followed each switch
//   TInstallParameters       both, as ParseInstallParameters found them
//   ParseInstallParameters   the parameters after the program's name
//
// Portable: the Windows side hands in the parameters, split as every program
// of this system splits its command line (quotes removed anywhere inside a
// parameter, so the loader's  "-sC:\Temp"  and  -s"C:\Temp"  both arrive as
// -sC:\Temp).
#pragma once

#include <array>
#include <bitset>
#include <span>
#include <string>

namespace kit {

enum TSwitch : int {
    swBuild = 0,        // -b  build from BUILD.INF and close
    swFloppies = 1,     // -f  copy the self-extracting setup to floppy disks and close
    swDebug = 2,        // -d  started from the development environment: no cleanup
    swSelfExtract = 3,  // -e  the self-extracting setup's file name (in the -s folder)
    swResume = 4,       // -r  finish the installation after a reboot
    swSource = 5,       // -s  the folder the setup came from (from the loader: its copy of the setup file)
    swCleanup = 6,      // -c  delete the unpacked setup program at the end
};
inline constexpr int SwitchCount = 7;

using TSwitches = std::bitset<SwitchCount>;
using TParameterContentArray = std::array<std::string, SwitchCount>;

struct TInstallParameters {
    TSwitches Switches;
    TParameterContentArray SwitchTexts;

    bool Has(TSwitch Switch) const { return Switches.test(Switch); }
    const std::string& Text(TSwitch Switch) const { return SwitchTexts[Switch]; }
};

// The switch named by a letter (either case), or -1 for any other letter.
int SwitchOfLetter(char Letter) noexcept;

// Reads every parameter in order. Each must be at least two characters, start
// with "-" and have a switch letter second; the rest of it is that switch's
// text (a later repetition replaces an earlier text). Any other parameter
// raises IException "Invalid parameter <%s>. Valid command line parameters
// are: ..." with the parameter.
TInstallParameters ParseInstallParameters(std::span<const std::string> Parameters);

}  // namespace kit
