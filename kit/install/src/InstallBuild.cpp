// The setup build (-b) and the copy of a self-extracting setup onto floppy
// disks (-f).
#include "kit/cmp_TInstall.h"

#include "kit/exceptions_Tarvel.h"

namespace kit {

void TCustomInstall::BuildFromBuildInf() { throw IEInstall("This setup program cannot build its distributable files"); }

void TCustomInstall::BuildSetup(const std::string&, const std::string&, bool)
{
    throw IEInstall("This setup program cannot build its distributable files");
}

void TCustomInstall::CopySetupProgram(const std::string&, const std::string&)
{
    throw IEInstall("This setup program cannot build its distributable files");
}

void TCustomInstall::WriteSetupArchive(const std::string&, const std::string&)
{
    throw IEInstall("This setup program cannot build its distributable files");
}

void TCustomInstall::Compress(TCompressOptions Options) { TFileContainer::Compress(Options); }

void TCustomInstall::WriteFileList() { throw IEInstall("This setup program cannot build its distributable files"); }

void TCustomInstall::CreateSelfExtractingExe(const std::string&, const std::string&, const std::string&)
{
    throw IEInstall("This setup program cannot build its distributable files");
}

void TCustomInstall::TransferToFloppies(const std::string&)
{
    throw IEInstall("This setup program cannot copy itself to floppy disks");
}

void TCustomInstall::FloppyNewDisk(int, std::string&) {}

void TCustomInstall::FloppyStatus() {}

}  // namespace kit
