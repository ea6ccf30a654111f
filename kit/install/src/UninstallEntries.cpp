/*
 * Reads and extends a product's uninstall record under HKEY_LOCAL_MACHINE. ReadUninstallLists
 * gathers the uninstaller path and the string values of every list subkey the layout recognizes,
 * and the three Record functions each append one numbered entry to the ActiveX, folders or files
 * list. Each list subkey keeps its own count in its Entries value, and a new entry takes the
 * number after it.
 */
#include "kit/UninstallEntries.h"

#include <windows.h>

#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Registry.h"
#include "rtl/StrUtils.h"
#include "vcl/Registry.h"

namespace kit {

namespace {

namespace layout = uninstall_layout;

constexpr int MachineRoot = 4;  // HKEY_LOCAL_MACHINE

// The next entry number of the subkey: its "Entries" plus one. An "Entries"
// that is not a number raises EConvertError.
int NextEntry(const std::string& Key) { return rtl::StrToInt(RegReadString(MachineRoot, Key, layout::EntriesValue, "0")) + 1; }

// A value of any type other than string or expandable string reads as empty, so a binary or
// numeric value never stops the listing.
std::string ReadText(vcl::TRegistry& Registry, const std::string& Name)
{
    const vcl::TRegDataType type = Registry.GetDataType(Name);
    return type == vcl::rdString || type == vcl::rdExpandString ? Registry.ReadString(Name) : std::string();
}

}  // namespace

TUninstallLists ReadUninstallLists(const std::string& Key)
{
    TUninstallLists lists;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // A key that cannot be opened gives empty lists, not an error.
    if (!registry.OpenKeyReadOnly(Key))
        return lists;
    lists.Uninstaller = layout::UninstallerPathOf(ReadText(registry, "UninstallString"));
    for (const std::string& name : registry.GetKeyNames()) {
        if (!layout::IsListSubkey(name))
            continue;
        layout::ListSubkey subkey{name, {}};
        vcl::TRegistry list(KEY_READ);
        list.SetRootKey(HKEY_LOCAL_MACHINE);
        // A list subkey that cannot be opened is still kept, with no values.
        if (list.OpenKeyReadOnly(Key + "\\" + name))
            for (const std::string& value : list.GetValueNames())
                subkey.Values.emplace_back(value, ReadText(list, value));
        lists.Subkeys.push_back(std::move(subkey));
    }
    return lists;
}

void RecordUninstallServerEntry(const std::string& Key, const std::string& Path, bool ProgramServer)
{
    const std::string subkey = Key + "\\" + std::string(layout::ActiveXSubkey);
    // The entry is written before Entries, so the count never names an entry that is missing: with
    // Entries "4" this writes entry 5, then Entries "5".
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
        // Only the entry write is guarded; a failure writing the count raises instead of moving on
        // to the next subkey.
        RegWriteString(MachineRoot, subkey, layout::EntriesValue, std::to_string(entry));
        return;
    }
    throw EIRCannotWriteValue("Cannot record the file %s for its removal: none of the keys %s\\Files to Files%d "
                              "can be written",
                              {Path, Key, MaxUninstallFileKeys - 1});
}

}  // namespace kit
