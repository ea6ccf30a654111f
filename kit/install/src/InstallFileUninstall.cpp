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



void TCustomInstallFile::RecordFileEntry(const std::string& Key) { RecordUninstallFileEntry(Key, GetFullDestPath()); }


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
