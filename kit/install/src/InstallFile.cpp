// TCustomInstallFile: life, unique id, settings and paths.
#include "kit/InstallDriver.h"
#include "kit/KitState.h"
#include "kit/cmp_TInstallFile.h"
#include "kit/cmp_TPathSpecifier.h"
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_Strings.h"
#include "rtl/FileUtils.h"
#include "rtl/StrUtils.h"

namespace kit {

namespace {

// Folder and name joined with one backslash; this is the text FindFileBySource compares when
// looking for duplicates.
std::string SourcePathOf(const std::string& Folder, const std::string& FileName)
{
    return AppendBackslash(Folder) + FileName;
}

// True when Specifier is an instance of any listed class; a null specifier matches none.
bool IsOneOf(const TCustomPathSpecifier* Specifier, std::initializer_list<TPathSpecifierClass> Classes)
{
    if (!Specifier)
        return false;
    for (TPathSpecifierClass c : Classes)
        if (c->IsInstance(*Specifier))
            return true;
    return false;
}

}  // namespace

// --- life --------------------------------------------------------------------------------------

TCustomInstallFile::TCustomInstallFile(rtl::TComponent* Owner) : TFileRelated(Owner)
{
    // Every new file starts included and local; it joins the global file list only if that list
    // exists.
    SetInclude(true);
    SetNet(false);
    if (InstallFileList)
        InstallFileList->Add(this);
}

TCustomInstallFile::~TCustomInstallFile()
{
    // Announced before the file leaves the lists; the retry loop repeats Remove until it returns a
    // negative index, so every entry for this file goes.
    AnnounceRemoval();
    if (RegistrationRetryList)
        while (RegistrationRetryList->Remove(this) >= 0) {}
    if (InstallFileList)
        InstallFileList->Remove(this);
}

void TCustomInstallFile::SetStoredUniqueID(int ID)
{
    // During loading the stored id is kept as the read id; at any other time it is marked as
    // loaded straight away.
    if (IsLoading())
        SetReadUniqueID(ID);
    else
        SetLoadedUniqueID(ID);
}

void TCustomInstallFile::Loaded()
{
    TFileRelated::Loaded();
    // The first file read from a form clears the ids constructors handed
    // out; every file then marks the id its form stored (or its own).
    SetLoadedUniqueID(UniqueID());
}

// Only the first 20 characters are kept: a 25-character version string loses its last five.
void TCustomInstallFile::SetFileVersion(std::string_view Value) { fileVersion_ = std::string(Value.substr(0, 20)); }

// --- settings ------------------------------------------------------------------------------------

void TCustomInstallFile::SetActiveX(bool Value)
{
    // While loading, the raw value is stored so form values are not reworked; otherwise each
    // setter sends all current settings to ApplySettings with only its own value replaced.
    if (IsLoading()) {
        activeX_ = Value;
        return;
    }
    ApplySettings(Container(), includeFromDir_, fileName_, DestDir(), destName_, DestDirType(), fileType_, Value);
}

void TCustomInstallFile::SetDestName(std::string_view Value)
{
    if (IsLoading()) {
        destName_ = std::string(Value);
        return;
    }
    ApplySettings(Container(), includeFromDir_, fileName_, DestDir(), std::string(Value), DestDirType(), fileType_,
                  activeX_);
}

void TCustomInstallFile::SetFileName(std::string_view Value)
{
    if (IsLoading()) {
        fileName_ = std::string(Value);
        return;
    }
    ApplySettings(Container(), includeFromDir_, std::string(Value), DestDir(), destName_, DestDirType(), fileType_,
                  activeX_);
}

void TCustomInstallFile::SetFileType(TInstallFileType Value)
{
    if (IsLoading()) {
        fileType_ = Value;
        return;
    }
    ApplySettings(Container(), includeFromDir_, fileName_, DestDir(), destName_, DestDirType(), Value, activeX_);
}

void TCustomInstallFile::SetIncludeFromDir(std::string_view Value)
{
    if (IsLoading()) {
        includeFromDir_ = std::string(Value);
        return;
    }
    ApplySettings(Container(), std::string(Value), fileName_, DestDir(), destName_, DestDirType(), fileType_, activeX_);
}

void TCustomInstallFile::SetDestDir(std::string_view Value)
{
    if (IsLoading()) {
        TFileRelated::SetDestDir(Value);
        return;
    }
    ApplySettings(Container(), includeFromDir_, fileName_, std::string(Value), destName_, DestDirType(), fileType_,
                  activeX_);
}

void TCustomInstallFile::SetDestDirType(TCustomPathSpecifier* Value)
{
    if (IsLoading()) {
        TFileRelated::SetDestDirType(Value);
        return;
    }
    ApplySettings(Container(), includeFromDir_, fileName_, DestDir(), destName_, Value, fileType_, activeX_);
}

void TCustomInstallFile::SetContainer(TInstallContainer* Value)
{
    if (IsLoading()) {
        TFileRelated::SetContainer(Value);
        return;
    }
    ApplySettings(Value, includeFromDir_, fileName_, DestDir(), destName_, DestDirType(), fileType_, activeX_);
}

// Both checks that throw run before any field is stored, so a rejected change leaves the file
// exactly as it was.
void TCustomInstallFile::ApplySettings(TInstallContainer* NewContainer, std::string NewIncludeFromDir,
                                       std::string NewFileName, std::string NewDestDir, std::string NewDestName,
                                       TCustomPathSpecifier* NewDestDirType, TInstallFileType NewFileType,
                                       bool NewActiveX)
{
    const bool containerChanged = NewContainer != Container();
    const bool destDirTypeChanged = NewDestDirType != DestDirType();
    const bool fileNameChanged = !rtl::SameText(NewFileName, fileName_);
    const bool folderChanged = !rtl::SameText(NewIncludeFromDir, includeFromDir_);

    auto* fileContainer = dynamic_cast<TFileContainer*>(NewContainer);
    // A null container is allowed; any non-null one must be a TFileContainer.
    if (NewContainer && !fileContainer)
        throw IECustomInstallFile(fmt,
                                  "The following TInstallFile component %s requires the Container property to be a "
                                  "component descended from the TFileContainer component",
                                  {Name()});
    // Checked only when the container, name or folder changes; a match that is this file itself is
    // not counted as a duplicate.
    if (fileContainer && (containerChanged || fileNameChanged || folderChanged)) {
        const std::string source = SourcePathOf(NewIncludeFromDir, NewFileName);
        const TCustomInstallFile* other = fileContainer->FindFileBySource(source);
        if (other && other != this)
            throw IEfcDuplicateFile(fmt, "There is already a file with the name :%s", {source});
    }
    // A new non-blank name also becomes the destination name: renaming to a.dll sets destName to
    // a.dll.
    if (fileNameChanged && !rtl::Trim(NewFileName).empty())
        NewDestName = NewFileName;

    const std::string extension = rtl::UpperCase(rtl::ExtractFileExt(NewFileName));
    if (fileNameChanged || folderChanged) {
        registerAsHelp_ = extension == ".HLP" || extension == ".CNT";
        // The name alone decides here, and nothing is read from the source
        // folder: where a setup runs, that folder (the maker's work folder
        // among them) is one any user may make and fill. The version block
        // that marks a server registering itself is read from the copy the
        // run put in its place (FinishInstall).
        NewActiveX = extension == ".OCX";
    }
    // Only a switch from off to on forces the system-wide type; reapplying an ActiveX that is
    // already on keeps the current type.
    if (NewActiveX && !activeX_)
        NewFileType = iftSystemWideDLL;
    // Only four-character extensions are tested, so a shorter one such as .DL cannot match part of
    // an entry in the list.
    if (destDirTypeChanged && extension.size() == 4 &&
        std::string_view(".DLL,.OCX,.BLL,.EXE").find(extension) != std::string_view::npos) {
        if (IsOneOf(NewDestDirType, {ClassOf<TpsWindow>(), ClassOf<TpsBDEDLL>()}))
            overwriteMode_ = owVersionDate;
        else if (IsOneOf(NewDestDirType, {ClassOf<TpsSystem>()}))
            NewFileType = iftSystemWideDLL;
    }
    // Acts only on a change of type; the shared and system-wide types also turn on the shared DLL
    // count.
    if (NewFileType != fileType_) {
        switch (NewFileType) {
        case iftJustADLL:
        case iftApplicationSpecificDLL:
            overwriteMode_ = owVersionDate;
            break;
        case iftVendorSharedDLL:
        case iftSystemWideDLL:
            updateDLLCounter_ = true;
            overwriteMode_ = owVersionDate;
            break;
        case iftNormal:
            break;
        }
    }

    // Stored before the switch so that, for the three DLL types, StoreDestDirType below replaces
    // the specifier chosen here.
    TFileRelated::SetDestDirType(NewDestDirType);
    TFileRelated::SetContainer(NewContainer);

    switch (NewFileType) {
    case iftApplicationSpecificDLL:
        // Application-specific DLLs go to \System under the main install folder, vendor-shared
        // ones to \System under common files, and system-wide ones straight into the system
        // folder.
        NewDestDir = "\\System";
        StoreDestDirType(StandardSpecifier(ClassOf<TpsMainInstall>(), Owner()));
        break;
    case iftVendorSharedDLL:
        NewDestDir = "\\System";
        StoreDestDirType(StandardSpecifier(ClassOf<TpsCommonFiles>(), Owner()));
        break;
    case iftSystemWideDLL:
        NewDestDir.clear();
        StoreDestDirType(StandardSpecifier(ClassOf<TpsSystem>(), Owner()));
        break;
    default:
        break;
    }

    includeFromDir_ = std::move(NewIncludeFromDir);
    fileName_ = std::move(NewFileName);
    TFileRelated::SetDestDir(NewDestDir);
    destName_ = std::move(NewDestName);
    fileType_ = NewFileType;
    activeX_ = NewActiveX;
}

// --- paths ------------------------------------------------------------------------------------------

std::string TCustomInstallFile::GetSourcePath() const { return SourcePathOf(includeFromDir_, fileName_); }

std::string TCustomInstallFile::GetFullDestPath() const { return AppendBackslash(GetDestPath()) + destName_; }

bool TCustomInstallFile::NeedsOwnArchive() const
{
    // A net location or any version- or date-based overwrite mode makes the file need an archive
    // of its own.
    return NetLocation() || overwriteMode_ == owVersion || overwriteMode_ == owDate || overwriteMode_ == owVersionDate;
}

std::string TCustomInstallFile::GetArchivePath() const
{
    const TDistributeType distribution = CurrentDistributeType();
    // Net paths apply only during the install pass, and then only for web distribution or a
    // traditional net build with Net set.
    const bool netInstall =
        state_ == ifsInstall && (distribution == dtWeb || (distribution == dtTraditionalNet && Net()));
    if (netInstall) {
        // A blank own-archive name falls back to FindLocalFile; otherwise the container's local
        // archive is used, and failing both, the base path.
        if (NeedsOwnArchive() && HasLocalArchive())
            return rtl::Trim(LocalArchive()).empty() ? FindLocalFile() : LocalArchive();
        if (const auto* container = dynamic_cast<const TFileContainer*>(Container());
            container && container->HasLocalArchive())
            return container->GetLocalArchivePath();
    }
    return TFileRelated::GetArchivePath();
}

FileListRecord FileListRecordOf(const TCustomInstallFile& File)
{
    FileListRecord record;
    record.FileSize = File.FileSize();
    record.FileDate = File.FileDate();
    record.Name = File.Name();
    record.FileVersion = File.FileVersion();
    return record;
}

// --- TUninstallEXE --------------------------------------------------------------------------------

TUninstallEXE::TUninstallEXE(rtl::TComponent* Owner) : TCustomInstallFile(Owner) { SetNet(true); }

}  // namespace kit
