// The maker's and the setup engine's install driver.
#include "kit/cmp_TSaverInstall.h"

#include "kit/exceptions_Tarvel.h"

namespace kit {

TSaverInstall::TSaverInstall(rtl::TComponent* Owner) : TCustomInstall(Owner) { SetDestDir(""); }

void TSaverInstall::BuildFromBuildInf() { TCustomInstall::BuildFromBuildInf(); }

void TSaverInstall::BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, bool StandAlone)
{
    BuildSetup(SetupProgram, BuildDir, std::string(), StandAlone);
}

void TSaverInstall::BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, const std::string& Title,
                               bool StandAlone)
{
    title_ = Title;
    TCustomInstall::BuildSetup(SetupProgram, BuildDir, StandAlone);
}

void TSaverInstall::CopySetupProgram(const std::string& BuildDir, const std::string& SetupProgram)
{
    TCustomInstall::CopySetupProgram(BuildDir, SetupProgram);
}

void TSaverInstall::CreateSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1,
                                            const std::string& Files1)
{
    TCustomInstall::CreateSelfExtractingExe(SetupExe, Setup1, Files1);
}

void TSaverInstall::Process()
{
    RunInstallSteps();
    EndGoodRun();
}

}  // namespace kit
