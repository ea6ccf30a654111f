// The maker's and the setup engine's install driver.
#include "kit/cmp_TSaverInstall.h"

#include "kit/KitState.h"
#include "kit/TranslateText.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/exceptions_Tarvel.h"
#include "rtl/ScopeExit.h"
#include "vcl/Application.h"
#include "vcl/MessageDialog.h"

#include <utility>

namespace kit {

TSaverInstall::TSaverInstall(rtl::TComponent* Owner) : TCustomInstall(Owner) { SetDestDir(""); }

void TSaverInstall::BuildFromBuildInf()
{
    BuildFromBuildInfWith(
        [this](const std::string& BuildDir) { BuildSetup(vcl::Application->ExeName(), BuildDir, "SaverName", true); });
}

void TSaverInstall::BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, bool StandAlone)
{
    BuildSetup(SetupProgram, BuildDir, std::string(), StandAlone);
}

void TSaverInstall::BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, const std::string& Title,
                               bool StandAlone)
{
    title_ = Title;
    // Every archive of the build is packed by the kit's one compressor.
    TRecordedFolder before;
    if (ArchiveCompressor) {
        before = ArchiveCompressor->RecordedFolder();
        ArchiveCompressor->SetRecordedFolder(recordedFolder_);
    }
    rtl::ScopeExit restore([&before]() noexcept {
        if (ArchiveCompressor)
            ArchiveCompressor->SetRecordedFolder(std::move(before));
    });
    TCustomInstall::BuildSetup(SetupProgram, BuildDir, StandAlone);
}

void TSaverInstall::CopySetupProgram(const std::string& BuildDir, const std::string& SetupProgram)
{
    // The caller has put its own loader into the build folder already.
    if (UseLoadingProgram())
        WriteSetupArchiveForBuild(BuildDir, SetupProgram);
    else
        TCustomInstall::CopySetupProgram(BuildDir, SetupProgram);
}

void TSaverInstall::CreateSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1,
                                            const std::string& Files1)
{
    WriteSelfExtractingExe(SetupExe, Setup1, Files1, title_ + " Screen Saver");
}

void TSaverInstall::Process()
{
    RunInstallSteps();
    // Files replaced at the next start of Windows (or a file that asked for a
    // reboot) take effect only then: the user is told, since this run never
    // restarts Windows itself.
    if (UnfinishedCount() > 0 || Reboot())
        vcl::MessageDlg(TranslateText(RestartNeededMessage), vcl::mtInformation, vcl::mbOK);
    EndGoodRun();
}

}  // namespace kit
