// The uninstaller: started through a product's UninstallString, it removes
// what the installation recorded under the product's uninstall key. The
// command line is described in uninstaller/Arguments.h. Exit codes:
//   0  removed (or --list)          2  refused: no product named, no such key,
//                                      a key whose UninstallString names another program,
//                                      another setup runs, or the setup lock cannot be had
//   1  removed, some items left     3  the user answered No
#include "MachineRecords.h"
#include "PlanApplier.h"
#include "uninstaller/Arguments.h"
#include "uninstaller/RemovalPlan.h"

#include <kit/ComStartup.h>
#include <kit/RunRecord.h>
#include <kit/SetupRunningText.h>
#include <kit/routines_API.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <vcl/ComSecurity.h>
#include <vcl/DllSearch.h>
#include <vcl/MessageDialog.h>
#include <vcl/SetupLock.h>

#include <windows.h>

namespace {

using namespace uninstaller;

constexpr int kRemoved = 0;
constexpr int kItemsLeft = 1;
constexpr int kRefused = 2;
constexpr int kDeclined = 3;

// One product name a line on standard output, or in a message when there is
// no standard output (started from the desktop).
int ListProducts()
{
    std::string text;
    for (const auto& product : InstalledProducts())
        text += product + "\r\n";
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (output && output != INVALID_HANDLE_VALUE &&
        WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return kRemoved;
    vcl::ShowMessage(text);
    return kRemoved;
}

// What setups that were killed left: their temporary files and folders,
// their records, and the list a loader wrote for a setup program that never
// ran to its end (no setup is under way: the lock is this program's).
void RemoveKilledSetupsLeftovers()
{
    kit::SweepKilledRun(OwnProgramPath());
    if (const std::string list = SetupListIn(kit::GetSystemDir()); !list.empty())
        rtl::DeleteFile(list);
}

int Remove(const Arguments& args)
{
    // One setup at a time on the machine: while a setup runs (its loader is
    // unpacking it, its setup program is open) nothing is removed. Taking
    // the lock also keeps a setup program started meanwhile from installing.
    // A lock that cannot be had at all (a program of another account took
    // it) stops the removal as well: without the lock the sweep could take
    // what a running setup is using.
    vcl::TSetupLock lock;
    const vcl::TSetupLockOpen opened = lock.Open();
    if (opened != vcl::TSetupLockOpen::Made || lock.Take() != vcl::TSetupLockTake::Owned) {
        if (!args.Quiet)
            vcl::MessageDlg(opened == vcl::TSetupLockOpen::Blocked ? kit::SetupLockBlockedText : kit::SetupRunningText,
                            vcl::mtError, vcl::mbOK);
        return kRefused;
    }
    RemoveKilledSetupsLeftovers();

    const std::optional<RecordedKey> key = ReadProductKey(args.ProductName);
    if (!key) {
        if (!args.Quiet)
            vcl::MessageDlg("\"" + args.ProductName +
                                "\" is not installed on this computer: there is no uninstall information for it.",
                            vcl::mtError, vcl::mbOK);
        return kRefused;
    }
    const vcl::TDesktopAccount desktop = vcl::LookUpDesktopAccount();
    const MachineFacts facts = GatherFacts(args.ProductName, *key, desktop);
    if (!NamesThisUninstaller(*key, facts)) {
        if (!args.Quiet)
            vcl::MessageDlg("\"" + args.ProductName + "\" is removed by another program: " + key->UninstallString,
                            vcl::mtError, vcl::mbOK);
        return kRefused;
    }
    if (!args.Quiet &&
        vcl::MessageDlg("Are you sure you want to remove \"" + args.ProductName + "\" and all of its components?",
                        vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return kDeclined;

    const std::vector<Action> plan = PlanRemoval(*key, facts);
    TOwnFileRemoval ownFile;
    const std::vector<std::string> notRemoved = ApplyPlan(plan, args.ProductName, ownFile, desktop);
    if (!args.Quiet) {
        if (notRemoved.empty()) {
            vcl::MessageDlg("\"" + args.ProductName + "\" was removed from this computer.", vcl::mtInformation,
                            vcl::mbOK);
        } else {
            std::string text = "\"" + args.ProductName + "\" was removed, but these items could not be:";
            for (const auto& line : notRemoved)
                text += "\n" + line;
            vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK);
        }
    }
    // Last of all, once the user has read the outcome: the batch that deletes
    // this program's file waits only a bounded time for the program to end.
    if (!ownFile.Start())
        return kItemsLeft;
    return notRemoved.empty() ? kRemoved : kItemsLeft;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The uninstaller runs from the system folder, which it shares with
    // Windows's own libraries and with what installations put there. A
    // library it loads by name is looked for in that folder only: never in
    // the current directory or along PATH, which whoever starts it chooses.
    // The servers it unregisters are loaded by their full path.
    vcl::LimitDllSearchToSystemFolder();
    // The servers it unregisters run in this process with COM: the process's
    // COM security is set first (vcl/ComSecurity.h).
    kit::TComStartup com;
    vcl::SetElevatedComSecurity();
    const Arguments args = ParseArguments(rtl::WideToUtf8(GetCommandLineW()));
    try {
        switch (args.RunMode) {
        case Mode::List:
            return ListProducts();
        case Mode::Remove:
            return Remove(args);
        case Mode::Usage:
            break;
        }
        if (!args.Quiet)
            vcl::MessageDlg("Name the product to remove: uninstall.exe [/quiet] Product Name, or uninstall.exe --list "
                            "to see the installed products.",
                            vcl::mtInformation, vcl::mbOK);
    } catch (const std::exception& error) {
        if (!args.Quiet)
            vcl::MessageDlg(error.what(), vcl::mtError, vcl::mbOK);
    }
    return kRefused;
}
