// TMainForm: the steps of Create in the user's build folder, the copy of the
// built setup to the result file, the trailer check and the result folder
// shown.
#include <maker/FileMessages.h>
#include <maker/MainForm.h>
#include <maker/MakerResources.h>
#include <maker/SaverNames.h>
#include <maker/UserBuildFolder.h>

#include "SaverBuild.h"

#include <kit/routines_API.h>
#include <media/MediaFile.h>

#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Streams.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>
#include <vcl/KernelHandle.h>

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace maker {

namespace {

// Creates (or replaces) `path` with the program packed in the resource `resource`.
void WriteProgram(std::string_view resource, const std::string& path)
{
    const std::vector<std::uint8_t> bytes = UnpackedProgram(resource);
    rtl::TFileStream file(path, rtl::fmCreate);
    file.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace

void TMainForm::PrepareInstallFiles(std::string_view saverName, const std::string& folder)
{
    const std::string scr = std::string(saverName) + ".scr";
    const std::string smf = std::string(saverName) + ".smf";
    InstallFile->SetFileName(scr);
    InstallFile->SetDestName(scr);
    InstallFile->SetIncludeFromDir(folder);
    InstallFile3->SetFileName(smf);
    InstallFile3->SetDestName(smf);
    InstallFile3->SetIncludeFromDir(folder);
    UninstallEXE->SetFileName("\\uninstall.exe");
    UninstallEXE->SetDestName("\\uninstall.exe");
    UninstallEXE->SetIncludeFromDir(folder);
    // The setup's loader names the packed files as lying in the shared build
    // folder, and the setup engine looks for them there.
    lumInstall->SetRecordedFolder({folder, std::string(kWorkFolder)});
}

bool TMainForm::RemoveStaleBuildFiles(const std::string& folder, std::string_view saverName)
{
    for (const std::string& name : BuildOutputNames(saverName)) {
        const std::string path = folder + name;
        if (rtl::FileExists(path) && !DeleteFileW(rtl::Utf8ToWide(path).c_str()) &&
            GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
    }
    return true;
}

TUserBuildFolder TMainForm::OpenBuildFolder(std::string_view saverName)
{
    const std::string userSid = UserSidText();
    if (std::optional<TUserBuildFolder> own = TUserBuildFolder::OpenOwn(userSid, BuildFolderSystem))
        if (RemoveStaleBuildFiles(own->Path(), saverName))
            return std::move(*own);
    // Another user's folder of that name, a file or a link, or a file of an
    // earlier Create that stays (still open somewhere): a fresh folder.
    return TUserBuildFolder::MakeFresh(userSid, BuildFolderSystem);
}

void TMainForm::ExtractBuildPrograms(std::string_view saverName, const std::string& folder)
{
    WriteProgram("PROGRAM1", folder + std::string(saverName) + ".scr");
    WriteProgram("PROGRAM2", folder + "Setup.exe");
    WriteProgram("PROGRAM3", folder + "Instavo.exe");
    WriteProgram("PROGRAM5", folder + "UnInstall.exe");
}

void TMainForm::WriteMediaFile(std::string_view saverName, const project::ProjectData& project,
                               const std::string& folder)
{
    media::WriteMediaFile(folder + std::string(saverName) + ".smf", media::FillMediaSettings(project, saverName),
                          project.pictures, project.soundPath);
}

void TMainForm::BuildSaverSetup(std::string_view trimmedTitle, const std::string& folder)
{
    lumInstall->BuildSetup(folder + "INSTAVO.EXE", folder, std::string(trimmedTitle), true);
}

std::vector<std::string> TMainForm::ListWorkFolder(std::string_view folder)
{
    DeleteFileListBox->SetDirectory(folder);
    DeleteFileListBox->Update();
    const vcl::TControlItems& items = DeleteFileListBox->Items();
    return {items.begin(), items.end()};
}

void TMainForm::ClearWorkFolder(std::string_view folder, const std::vector<std::string>& wrote)
{
    DeleteFileListBox->SetDirectory(folder);
    DeleteFileListBox->Update();
    for (int i = 0; i < DeleteFileListBox->Items().Count(); ++i)
        for (const std::string& name : wrote)
            if (rtl::SameText(DeleteFileListBox->Items()[i], name))
                rtl::DeleteFile(DeleteFileListBox->FilePath(i));
    DeleteFileListBox->Update();
}

void MoveToResultFile(const std::string& source, const std::string& resultFile)
{
    // On the same drive both steps only rename; on another the first copies.
    const std::string temporary = rtl::TemporaryNameBeside(resultFile);
    auto move = [&](const std::string& from, const std::string& to, DWORD flags) {
        if (MoveFileExW(rtl::Utf8ToWide(from).c_str(), rtl::Utf8ToWide(to).c_str(), flags | MOVEFILE_WRITE_THROUGH))
            return;
        const DWORD error = GetLastError();
        // The user knows the result file and its folder, not the temporary name.
        const std::string folder = ResultFolderOf(resultFile);
        if (!rtl::DirectoryExists(folder))
            throw rtl::EFCreateError(ResultFolderMissingMessage(folder));
        throw rtl::EFCreateError(ResultNotWrittenMessage(resultFile, rtl::SystemErrorText(error)));
    };
    try {
        move(source, temporary, MOVEFILE_COPY_ALLOWED);
        move(temporary, resultFile, MOVEFILE_REPLACE_EXISTING);
    } catch (...) {
        rtl::DeleteFile(temporary);
        throw;
    }
}

std::optional<std::string> FolderWriteProblem(const std::string& folder)
{
    const std::string base = rtl::IncludeTrailingPathDelimiter(folder) + "~write-test";
    for (int attempt = 0;; ++attempt) {
        const std::string probe = base + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
        // Deleted when closed: nothing stays in the user's folder.
        const vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(probe).c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                                 nullptr));
        if (file)
            return std::nullopt;
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100)
            return rtl::SystemErrorText(error);
    }
}

bool TMainForm::HasSelfExtractTrailer(std::string_view chosenPath)
{
    const std::string resultFile = ResultFileOf(chosenPath);
    if (!rtl::FileExists(resultFile))
        return false;
    try {
        rtl::TFileStream file(resultFile, rtl::fmOpenRead | rtl::fmShareDenyNone);
        const std::int64_t size = file.Size();
        std::array<std::uint8_t, 136> tail{};
        if (size < static_cast<std::int64_t>(tail.size()))
            return false;
        file.Seek(size - static_cast<std::int64_t>(tail.size()), rtl::TSeekOrigin::soBeginning);
        if (file.Read(tail.data(), tail.size()) < tail.size())
            return false;
        return maker::HasSelfExtractTrailer(tail);
    } catch (const rtl::EFOpenError&) {
        return false;
    }
}

void TMainForm::ShowResultFolder(std::string_view folder)
{
    // Explorer by its full path, never one found in the current folder; the
    // folder quoted, so one with blanks or commas stays one argument.
    ShellLaunch(WindowHandle(), "open", kit::GetWindowsDir() + "\\explorer.exe", QuotedArgument(folder));
}

}  // namespace maker
