/*
 * Command-line parameters are turned into a set of switches, each with the text that follows its
 * letter.
 */
#include "kit/InstallParameters.h"

#include <string_view>

#include "kit/exceptions_Tarvel.h"

namespace kit {

int SwitchOfLetter(char Letter) noexcept
{
    // The letters in the order of TSwitch.
    constexpr std::string_view letters = "bfdersc";
    // Only ASCII capitals are folded, so 'D' and 'd' give the same switch.
    const char lower = Letter >= 'A' && Letter <= 'Z' ? static_cast<char>(Letter - 'A' + 'a') : Letter;
    const std::size_t index = letters.find(lower);
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

TInstallParameters ParseInstallParameters(std::span<const std::string> Parameters)
{
    TInstallParameters result;
    for (const std::string& parameter : Parameters) {
        // A parameter needs a dash and a known letter. For example, "-sC:\My Build" gives 's',
        // which is index 5, with the text "C:\My Build". A lone "-" or a word without a dash
        // throws.
        const int sw = parameter.size() >= 2 && parameter[0] == '-' ? SwitchOfLetter(parameter[1]) : -1;
        if (sw < 0)
            throw IException(fmt,
                             "Invalid parameter <%s>. Valid command line parameters are: -b (Build), -d (Debug), "
                             "-f (Transfer to floppies), -e (Called by self-extractor), -r (After reboot)",
                             {parameter});
        result.Switches.set(sw);
        // A switch given twice keeps the text of its last occurrence.
        result.SwitchTexts[sw] = parameter.substr(2);
    }
    return result;
}

}  // namespace kit
