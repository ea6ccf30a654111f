// The kit-wide state of the install object tree, created before any form is
// built and freed after the forms are gone.
#include "kit/KitState.h"

#include <memory>

#include "kit/InstallDriver.h"
#include "kit/MetaPath.h"
#include "kit/UniqueIDs.h"
#include "kit/archive/TrvlCompress.h"
#include "kit/cmp_TInstallContainer.h"

namespace kit {

TInstallContainerList* InstallContainerList = nullptr;
TCustomInstallFileList* InstallFileList = nullptr;
TCustomInstallFileList* RegistrationRetryList = nullptr;
TTrvlCompress* ArchiveCompressor = nullptr;
bool RaiseRegistrationErrors = true;
std::string InstanceKeyPath;
rtl::TDateTime RunStartTime = 0;

const std::array<std::string_view, 2> ProtocolRootNames = {"FTP Root directory", "HTTP Root directory"};

namespace {

// The %i of a meta path is the driver's destination.
const TMetaPathObject* DriverForMetaPath() { return CurrentInstall ? &CurrentInstall->DriverObject() : nullptr; }

// Owns the state for the program's lifetime; the globals above only point
// into it, and are nullptr outside that span.
class TInstallUnit {
public:
    TInstallUnit()
    {
        UsedUniqueIDs.fill(false);
        UniqueIDsRebuilt = false;
        RaiseRegistrationErrors = true;
        RegistrationRetryList = retryList_.get();
        InstanceKeyPath.clear();
        RunStartTime = 0;
        InstallFileList = fileList_.get();
        ArchiveCompressor = compressor_.get();
        InstallContainerList = containerList_.get();
        CurrentInstallForMetaPath = &DriverForMetaPath;
    }

    ~TInstallUnit()
    {
        RegistrationRetryList = nullptr;
        retryList_.reset();
        InstallFileList = nullptr;
        fileList_.reset();
        ArchiveCompressor = nullptr;
        compressor_.reset();
        InstallContainerList = nullptr;
        containerList_.reset();
        InstanceKeyPath.clear();
    }

private:
    std::unique_ptr<TCustomInstallFileList> retryList_ = std::make_unique<TCustomInstallFileList>();
    std::unique_ptr<TCustomInstallFileList> fileList_ = std::make_unique<TCustomInstallFileList>();
    std::unique_ptr<TTrvlCompress> compressor_ = std::make_unique<TTrvlCompress>(nullptr);
    std::unique_ptr<TInstallContainerList> containerList_ = std::make_unique<TInstallContainerList>();
};

const TInstallUnit unit;

}  // namespace

}  // namespace kit
