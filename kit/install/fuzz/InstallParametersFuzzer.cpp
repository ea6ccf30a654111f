// Feeds arbitrary parameters to the kit program's command-line reader and
// arbitrary entries to the Unfinished list's splitter. The reader either
// refuses a parameter with its message or keeps, for each switch, exactly the
// text behind the last parameter that named it; a split entry joins back to
// the entry it came from.
#include "kit/InstallParameters.h"
#include "kit/UnfinishedEntry.h"

#include "kit/exceptions_Tarvel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto entry = kit::SplitUnfinishedEntry(input)) {
        const std::string_view kindText = input.substr(entry->Text.size() + 1);
        if (input.substr(0, entry->Text.size()) != entry->Text || kindText.find(';') != std::string_view::npos)
            std::abort();
    }

    // Parameters separated by zero bytes.
    std::vector<std::string> parameters;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
        if (i == size || input[i] == '\0') {
            parameters.emplace_back(input.substr(start, i - start));
            start = i + 1;
        }
    kit::TInstallParameters parsed;
    try {
        parsed = kit::ParseInstallParameters(parameters);
    } catch (const kit::IException&) {
        return 0;
    }
    for (int sw = 0; sw < kit::SwitchCount; ++sw) {
        const std::string* last = nullptr;
        for (const std::string& p : parameters)
            if (kit::SwitchOfLetter(p[1]) == sw)
                last = &p;
        if (parsed.Switches.test(sw) != (last != nullptr) || (last && parsed.SwitchTexts[sw] != last->substr(2)))
            std::abort();
    }
    return 0;
}
