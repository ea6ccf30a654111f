// The uninstall entries of install files and of the uninstaller, under the
// product's uninstall key, in the layout the uninstaller reads
// (kit/UninstallLayout.h).
#include "kit/InstallDriver.h"
#include "kit/UninstallLayout.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Registry.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

namespace kit {

namespace {

namespace layout = uninstall_layout;

constexpr int MachineRoot = 4;  // HKEY_LOCAL_MACHINE

// The next entry number of the subkey: its "Entries" plus one. An "Entries"
// that is not a number raises EConvertError.
int NextEntry(const std::string& Key) { return rtl::StrToInt(RegReadString(MachineRoot, Key, layout::EntriesValue, "0")) + 1; }

}  // namespace

void TCustomInstallFile::RecordUninstall(const std::string& Key)
{
    if (activeX_)
        RecordActiveXEntry(Key);
    else
        RecordFileEntry(Key);
}

void TCustomInstallFile::RecordActiveXEntry(const std::string& Key)
{
    RecordUninstallServerEntry(Key, GetFullDestPath(), layout::IsProgramServer(fileName_));
}

void RecordUninstallServerEntry(const std::string& Key, const std::string& Path, bool ProgramServer)
{
    const std::string subkey = Key + "\\" + std::string(layout::ActiveXSubkey);
    const int entry = NextEntry(subkey);
    RegWriteString(MachineRoot, subkey, layout::EntryValue(entry), layout::ActiveXEntry(Path, ProgramServer));
    RegWriteString(MachineRoot, subkey, layout::EntriesValue, std::to_string(entry));
}

void RecordUninstallFolderEntry(const std::string& Key, const std::string& Folder)
{
    const std::string subkey = Key + "\\" + std::string(layout::FoldersSubkey);
    const int entry = NextEntry(subkey);
    RegWriteString(MachineRoot, subkey, layout::FolderValue(entry), Folder);
    RegWriteString(MachineRoot, subkey, layout::EntriesValue, std::to_string(entry));
}

void TCustomInstallFile::RecordFileEntry(const std::string& Key) { RecordUninstallFileEntry(Key, GetFullDestPath()); }

void RecordUninstallFileEntry(const std::string& Key, const std::string& Path)
{
    // A subkey whose count cannot be read or written is passed over; a
    // machine where none can be written ends the search instead of trying on.
    for (int k = 0; k < MaxUninstallFileKeys; ++k) {
        const std::string subkey = Key + "\\" + layout::FilesSubkey(k);
        int entry = 0;
        try {
            entry = NextEntry(subkey);
            RegWriteString(MachineRoot, subkey, layout::EntryValue(entry), Path);
        } catch (const std::exception&) {
            continue;
        }
        RegWriteString(MachineRoot, subkey, layout::EntriesValue, std::to_string(entry));
        return;
    }
    throw EIRCannotWriteValue("Cannot record the file %s for its removal: none of the keys %s\\Files to Files%d "
                              "can be written",
                              {Path, Key, MaxUninstallFileKeys - 1});
}

void TUninstallEXE::RecordUninstall(const std::string& Key)
{
    if (!CurrentInstall)
        throw IEUninstallEXE(fmt,
                             "%s could not write information about the uninstall to the registry because there was "
                             "no TInstall component",
                             {Name()});
    const std::string product = CurrentInstall->ProductName();
    RegWriteString(MachineRoot, Key, "DisplayName", product);
    // Both in quotes: the system splits the command at blanks, and the
    // uninstaller takes the name between the quotes exactly as it stands.
    std::string command(1, '"');
    command += GetFullDestPath();
    command += "\" \"";
    command += product;
    command += '"';
    RegWriteString(MachineRoot, Key, "UninstallString", command);
}

}  // namespace kit
