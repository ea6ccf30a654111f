// The setup build (-b): BUILD.INF, the order of the build's steps, the
// compress pass with the build marks, and the lists of a net distribution.
#include <windows.h>

#include <vector>

#include "kit/FileListRecord.h"
#include "kit/KitState.h"
#include "kit/NetDownloadCheck.h"
#include "kit/archive/SelfExtractTrailer.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/ScopeExit.h"
#include "rtl/Streams.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "vcl/Application.h"
#include "vcl/MessageDialog.h"

namespace kit {

namespace {

// The same name under which ReadFileList downloads the server's file list.
constexpr const char* FileListName = "filelist.lst";

// The compress options of each distribution type.
TCompressOptions BuildCompressOptions(TDistributeType Type)
{
    // Every type relocates archives, builds and includes excluded files. Web builds also force
    // files onto the net, traditional-net adds nothing more, and dtTraditional falls through to
    // forcing net files local.
    switch (Type) {
    case dtWeb:
        return coRelocateArchives | coBuild | coForceFilesNet | coIncludeExcluded;
    case dtTraditionalNet:
        return coRelocateArchives | coBuild | coIncludeExcluded;
    case dtTraditional:
        break;
    }
    return coRelocateArchives | coBuild | coForceNetFilesLocal | coIncludeExcluded;
}

void DeleteQuietly(const std::string& Path) noexcept
{
    // Being noexcept, nothing may escape: an exception leaving here would call std::terminate, so
    // every failure is swallowed on these cleanup paths.
    try {
        rtl::DeleteFile(Path);
    } catch (...) {}
}

// A setup.exe that does not end with a trailer is the loader alone or half
// of a self-extracting setup: nobody can run it as a setup, so a failed
// build does not leave it behind.
void RemoveSetupWithoutTrailer(const std::string& SetupExe) noexcept
{
    // Any error while checking, including an unreadable file, leaves the file in place.
    try {
        if (!rtl::FileExists(SetupExe))
            return;
        bool complete = false;
        {
            // The stream is closed in its own scope before DeleteFile runs, so the file is no
            // longer held open when it is deleted.
            rtl::TFileStream file(SetupExe, rtl::fmOpenRead | rtl::fmShareDenyNone);
            complete = ReadSelfExtractTrailer(file).has_value();
        }
        if (!complete)
            rtl::DeleteFile(SetupExe);
    } catch (...) {}
}

// Every net archive this build's folder holds for an install object of the
// program, named as the installer downloads it (the object's name with
// ".1"), and the file list.
std::vector<TDigestSource> NetFilesOfBuild(const std::string& BuildFolder, const std::string& FileListPath)
{
    std::vector<TDigestSource> files;
    // Objects without a net location, or whose archive is not on disk, are skipped; the file list
    // is always appended last. For example, "Core" with net folder "srv\pub" contributes
    // BuildFolder\srv\pub\Core.1.
    for (int i = 0; InstallContainerList && i < InstallContainerList->Count(); ++i) {
        const auto* object = dynamic_cast<const TFileRelated*>(InstallContainerList->GetItem(i));
        if (!object)
            continue;
        std::string folder;
        try {
            folder = object->GetNetArchiveDir();
        } catch (const IEFileRel_NoNetLocation&) {
            continue;
        }
        const std::string name = object->Name() + ".1";
        const std::string path = BuildFolder + "\\" + folder + "\\" + name;
        if (rtl::FileExists(path))
            files.push_back({name, path});
    }
    files.push_back({FileListName, FileListPath});
    return files;
}

}  // namespace

// A replaceable static hook that ends the process after a failed BUILD.INF build.
TCustomInstall::TEndFailedCommand TCustomInstall::EndFailedCommand = &TCustomInstall::ExitProcessWith;

void TCustomInstall::ExitProcessWith(unsigned ExitCode) { ExitProcess(ExitCode); }

// --- BUILD.INF -------------------------------------------------------------------------------

void TCustomInstall::BuildFromBuildInf()
{
    // Builds a stand-alone self-extracting setup from the running executable into the folder named
    // by BUILD.INF.
    BuildFromBuildInfWith(
        [this](const std::string& BuildDir) { BuildSetup(vcl::Application->ExeName(), BuildDir, true); });
}

void TCustomInstall::BuildFromBuildInfWith(const std::function<void(const std::string& BuildDir)>& Build)
{
    bool failed = false;
    try {
        // BUILD.INF is looked up beside the running program; only its first line, read as
        // Windows-1252, is used as the build folder.
        const std::string buildInf = rtl::ExtractFilePath(vcl::Application->ExeName()) + "BUILD.INF";
        if (!rtl::FileExists(buildInf))
            throw IEInstall(
                "Need to have a BUILD.INF file in this directory with the first line specifying the build directory");
        rtl::TStringList lines;
        lines.LoadFromFile(buildInf, rtl::cpWindows1252);
        if (lines.Count() == 0)
            throw IEInstall("Must be 1 line in BUILD.INF. This line should specify the build directory");
        Build(lines[0]);
    } catch (const std::exception& E) {
        failed = true;
        vcl::ShowMessage(E.what());
    }
    // Shutdown is requested in either case, and a failure also ends the process with exit code 1
    // through EndFailedCommand.
    vcl::Application->Terminate();
    if (failed)
        EndFailedCommand(1);
}

// --- the build -----------------------------------------------------------------------------------

void TCustomInstall::CheckSetupArchiveSize() const
{
    // SETUP.1 holds the setup program, each presetup file and, for a net build with the loader,
    // one more entry. With a limit of 8 in a net loader build, at most 6 presetup files fit, which
    // is the number the message reports.
    const int extra = IsNetBuild() && useLoadingProgram_ ? 1 : 0;
    const int files = 1 + presetupFiles_->Count() + extra;
    if (files > MaxSetupArchiveFiles)
        throw IEInstall(fmt,
                        "Sorry... You can only have %d files in the PresetupFiles property of the TInstall, and it "
                        "has %d. The loader unpacks at most %d files from SETUP.1, the setup program among them",
                        {MaxSetupArchiveFiles - 1 - extra, presetupFiles_->Count(), MaxSetupArchiveFiles});
}

void TCustomInstall::BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, bool StandAlone)
{
    // Both checks run before anything is copied into the build folder.
    if (StandAlone && !useLoadingProgram_)
        throw IEInstall("Cannot build a stand alone executable if the UseLoadingProgram property of the TInstall "
                        "is set to False");
    CheckSetupArchiveSize();
    const std::string folder = AppendBackslash(BuildDir);
    const std::string setupExe = folder + "setup.exe";
    const std::string setup1 = folder + "setup.1";
    const std::string files1 = folder + "files.1";

    // A net build with the loader writes setup.1 last, with the digest list.
    setupArchiveDeferred_ = IsNetBuild() && useLoadingProgram_;
    digestListPath_.clear();
    loaderWrittenByBuild_ = false;
    // The build flags are reset when BuildSetup leaves, normally or through an exception, so no
    // later call sees this build's state.
    rtl::ScopeExit endOfBuild([this]() noexcept {
        setupArchiveDeferred_ = false;
        digestListPath_.clear();
        loaderWrittenByBuild_ = false;
    });
    try {
        CopySetupProgram(BuildDir, SetupProgram);

        // While compressing, the install's own archive settings are swapped for a plain files.1
        // path in the build folder. They are restored on success and on failure alike, so the
        // component's settings survive the build.
        const TArchiveSettings saved = ArchiveSettings();
        TArchiveSettings intoFiles1 = saved;
        intoFiles1.ArchiveFileType = nullptr;
        intoFiles1.ArchiveFile = files1;
        RestoreArchiveSettings(intoFiles1);
        try {
            Compress(BuildCompressOptions(distributeType_));
            // The file list is written while files.1 is still the archive file, because
            // WriteFileList derives its folder from ArchiveFile().
            if (IsNetBuild())
                WriteFileList();
        } catch (...) {
            RestoreArchiveSettings(saved);
            throw;
        }
        RestoreArchiveSettings(saved);

        if (IsNetBuild()) {
            // This is the same folder WriteFileList used: files.1's folder plus the net archive
            // directory. setup.1 is written only after the digest list exists, and the deferred
            // flag is cleared first.
            const std::string listFolder = StripBackslash(rtl::ExtractFilePath(files1)) + "\\" + GetNetArchiveDir();
            digestListPath_ = WriteDigestList(
                StripBackslash(folder), NetFilesOfBuild(StripBackslash(folder), listFolder + "\\" + FileListName));
            if (setupArchiveDeferred_) {
                setupArchiveDeferred_ = false;
                WriteSetupArchiveForBuild(BuildDir, SetupProgram);
            }
        }
        // The self-extracting setup.exe is assembled last, from setup.1 and files.1.
        if (StandAlone)
            CreateSelfExtractingExe(setupExe, setup1, files1);
    } catch (...) {
        // The self-extracting writer puts a loader it fails on back as it
        // was; one that this build copied goes. A caller's own stays.
        if (StandAlone && loaderWrittenByBuild_)
            RemoveSetupWithoutTrailer(setupExe);
        throw;
    }
}

void TCustomInstall::Compress(TCompressOptions Options)
{
    // Every install file's mark is reset to 0 before compressing; WriteFileList then lists only
    // the files whose mark is 1 or 2 afterwards.
    for (int i = 0; InstallFileList && i < InstallFileList->Count(); ++i)
        InstallFileList->GetItem(i)->SetCompressedInBuild(0);
    TFileContainer::Compress(Options);
}

void TCustomInstall::WriteFileList()
{
    const std::string folder = StripBackslash(rtl::ExtractFilePath(ArchiveFile())) + "\\" + GetNetArchiveDir();
    // Creates the net archive folder if it does not exist.
    rtl::ForceDirectories(folder);
    const std::string path = folder + "\\" + FileListName;

    std::vector<const TCustomInstallFile*> listed;
    for (int i = 0; InstallFileList && i < InstallFileList->Count(); ++i) {
        const TCustomInstallFile* file = InstallFileList->GetItem(i);
        if (file->CompressedInBuild() == 1 || file->CompressedInBuild() == 2)
            listed.push_back(file);
    }
    try {
        rtl::TFileStream out(path, rtl::fmCreate);
        // The count comes first, then one encoded record per listed file, which is the layout
        // ReadFileList reads back.
        out.WriteInt32(static_cast<std::int32_t>(listed.size()));
        for (const TCustomInstallFile* file : listed)
            out.WriteBuffer(FileListRecordOf(*file).Encode());
        out.Flush();
    } catch (...) {
        // A list that does not hold every file would mislead the installer.
        DeleteQuietly(path);
        throw;
    }
}

}  // namespace kit
