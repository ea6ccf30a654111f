// The start of a test setup's script: a stand-in driver for the product and
// one file group "Program" whose archive is the build's files.1 and whose
// files go into one destination folder.
#pragma once

#include <kit/cmp_TFileContainer.h>
#include <rtl/DataModule.h>

#include <string>

#include "InstallTestObjects.h"

namespace uninstallertest {

struct TSetupScript {
    kittest::TStandInDriver* driver;
    kit::TInstallFileGroup* group;
};

// BuildFolder holds the archive; the objects belong to Module.
inline TSetupScript MakeSetupScript(rtl::TDataModule& Module, const std::string& Product,
                                    const std::string& BuildFolder, const std::string& DestDir)
{
    auto* driver = new kittest::TStandInDriver(&Module, "Setup");
    driver->productName = Product;
    driver->sourceDir = BuildFolder;
    driver->archivePath = BuildFolder + "\\files.1";
    auto* group = new kit::TInstallFileGroup(&Module);
    group->SetName("Program");
    group->SetContainer(driver);
    group->SetArchiveFileType(nullptr);
    group->SetArchiveFile(driver->archivePath);
    group->SetDestDir(DestDir);
    return {driver, group};
}

}  // namespace uninstallertest
