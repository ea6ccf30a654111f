// Makes a group with items through the system's own Program Manager
// service: progman_probe GROUP TARGET ITEM... (each item a shortcut to
// TARGET, as a setup program makes them: the group created for each item).
// Exit code 0 when every command was accepted; otherwise the error is
// printed and the exit code is 1. The service may start after this program,
// so the link is tried for a while.
#include "kit/cmp_TProgramManager.h"

#include "rtl/FileUtils.h"
#include "rtl/Unicode.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fputs("usage: progman_probe GROUP TARGET ITEM...\n", stderr);
        return 2;
    }
    const std::string group = rtl::WideToUtf8(argv[1]);
    const std::string target = rtl::WideToUtf8(argv[2]);
    kit::TProgramManager& pm = kit::ProgramManager();
    for (int attempt = 0;; ++attempt) {
        try {
            pm.OpenLink();
            break;
        } catch (const kit::EAIPMCannotOpen& e) {
            if (attempt == 60) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
            Sleep(250);
        }
    }
    try {
        for (int i = 3; i < argc; ++i) {
            const std::string item = rtl::WideToUtf8(argv[i]);
            pm.CreateGroup(group);
            if (pm.FindItem(item) > 0)
                pm.ReplaceItem(item);
            pm.AddItem("\"" + target + "\" ", item, "", 0, "\"" + rtl::ExtractFileDir(target) + "\"", "");
            std::printf("group %s, item %s\n", pm.Group.c_str(), item.c_str());
        }
    } catch (const kit::EAIPMError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
