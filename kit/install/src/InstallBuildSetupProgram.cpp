// The setup build's first step: setup.1 (the setup program and its presetup
// files) and the loader in front of it, or a plain copy of the setup program.
#include <windows.h>

#include <memory>

#include "kit/TarvelInfo.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"
#include "rtl/Unicode.h"

namespace kit {

namespace {

constexpr const char* LoaderProgramName = "TarvelLoadProgram.exe";

bool CopyReplacing(const std::string& From, const std::string& To)
{
    return CopyFileW(rtl::Utf8ToWide(From).c_str(), rtl::Utf8ToWide(To).c_str(), FALSE) != 0;
}

// The kit's folder, or the message that names the kit's registry key.
std::string KitDirectoryForBuild()
{
    std::string folder;
    try {
        folder = TarvelInfo::GetKitDirectory(true);
    } catch (const IENoTarvelPath&) {}
    if (folder.empty())
        throw IEInstall(fmt,
                        "The HKEY_LOCAL_MACHINE | %s key in the registry is either missing or points to an invalid "
                        "Tarvel directory",
                        {"\\Software\\Quenby\\T32V35"});
    return folder;
}

// Adds Path to Archive through a free-standing install file, which goes (and
// gives its unique id back) as soon as it has compressed itself.
void PackIntoSetupArchive(const std::string& Archive, const std::string& Path, TlzhCommand Command)
{
    const std::unique_ptr<TCustomInstallFile> file = std::make_unique<TInstallFile>(nullptr);
    file->SetFileName(rtl::ExtractFileName(Path));
    file->SetIncludeFromDir(StripBackslash(rtl::ExtractFilePath(Path)));
    file->SetNet(false);
    file->SetAddToArchive(Command);
    file->SetArchiveFileType(nullptr);
    file->SetArchiveFile(Archive);
    file->Compress();
}

}  // namespace

void TCustomInstall::CopySetupProgram(const std::string& BuildDir, const std::string& SetupProgram)
{
    const std::string folder = AppendBackslash(BuildDir);
    if (useLoadingProgram_) {
        WriteSetupArchiveForBuild(BuildDir, SetupProgram);
        const std::string loader = AppendBackslash(KitDirectoryForBuild()) + LoaderProgramName;
        if (!rtl::FileExists(loader))
            throw IEInstall(fmt, "The loader program %s was not found", {loader});
        const std::string target = folder + "setup.exe";
        // A net build writes setup.1 later: the folder may not exist yet.
        rtl::ForceDirectories(StripBackslash(BuildDir));
        loaderWrittenByBuild_ = true;
        if (!CopyReplacing(loader, target))
            throw IEInstall(fmt, "Cannot copy the loading program from %s to %s", {loader, target});
        return;
    }
    rtl::ForceDirectories(StripBackslash(BuildDir));
    const std::string target = folder + rtl::ExtractFileName(SetupProgram);
    if (!CopyReplacing(SetupProgram, target))
        throw IEInstall(fmt, "Cannot copy the installation application from %s to %s", {SetupProgram, target});
}

void TCustomInstall::WriteSetupArchiveForBuild(const std::string& BuildDir, const std::string& SetupProgram)
{
    if (setupArchiveDeferred_)
        return;
    try {
        WriteSetupArchive(BuildDir, SetupProgram);
    } catch (const EtrcDiskFull&) {
        throw IEInstall(
            "The disk that you have specified has been determined to be either too full or is corrupt while trying "
            "to copy the SETUP.1 archive file. You should probably clear all files off of the drive. Minimally, you "
            "should leave enough space on the drive for the SETUP.1 archive file.");
    }
}

void TCustomInstall::WriteSetupArchive(const std::string& BuildDir, const std::string& SetupProgram)
{
    if (rtl::Trim(SetupProgram).empty())
        throw IEInstall("Cannot create setup file. Executable is blank");
    if (!rtl::FileExists(SetupProgram))
        throw IEInstall(fmt, "TInstall: Cannot find the executable file %s", {SetupProgram});
    CheckSetupArchiveSize();

    // The loader starts the first file of setup.1: the setup program.
    const std::string archive = AppendBackslash(BuildDir) + "setup.1";
    PackIntoSetupArchive(archive, SetupProgram, lzcOverwrite);
    for (int i = 0; i < presetupFiles_->Count(); ++i)
        PackIntoSetupArchive(archive, (*presetupFiles_)[i], lzcOnlyAdd);
    if (!digestListPath_.empty())
        PackIntoSetupArchive(archive, digestListPath_, lzcOnlyAdd);
}

}  // namespace kit
