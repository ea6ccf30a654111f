#include "FileTestObjects.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>

#include "kit/NotificationCodes.h"
#include "kit/NotificationParameters.h"
#include "rtl/FileUtils.h"

namespace kittest {

TFileDriver::TFileDriver(rtl::TComponent* Owner, const char* Name) : kit::TFileContainer(Owner)
{
    SetName(Name);
    kit::CurrentInstall = this;
}

TFileDriver::~TFileDriver()
{
    // Its files go while the driver is still the program's driver.
    FreeFiles();
    if (kit::CurrentInstall == this)
        kit::CurrentInstall = nullptr;
}

void TFileDriver::DoInformationEventControl(kit::TInstallContainer* Sender, kit::TNotificationCode Code,
                                            rtl::TObject* Param)
{
    if (reports)
        reports->push_back(kit::NotificationCodeName(Code));
    kit::TFileContainer::DoInformationEventControl(Sender, Code, Param);
}

TLoggingFile::TLoggingFile(rtl::TComponent* Owner, const char* Name, TFileLog* Log)
    : kit::TInstallFile(Owner), log_(Log)
{
    SetName(Name);
}

void TLoggingFile::Write(const std::string& Line) const
{
    if (log_)
        log_->push_back(Line);
}

void TLoggingFile::RegisterActiveX()
{
    Write("activex " + GetFullDestPath());
    if (activeXFailure)
        throw rtl::Exception(*activeXFailure);
}

void TLoggingFile::Compress()
{
    if (onCompress)
        onCompress(*this);
    else
        kit::TInstallFile::Compress();
}

void TLoggingFile::ReadInfoFromFile()
{
    if (!onCompress)
        kit::TInstallFile::ReadInfoFromFile();
}

kit::TInUseOutcome TLoggingFile::MoveNewCopyIn(const std::string& DestFolder, const std::string& Name,
                                               const std::string& TempName)
{
    if (!destinationInUse)
        return kit::TInstallFile::MoveNewCopyIn(DestFolder, Name, TempName);
    const std::string full = kit::AppendBackslash(DestFolder) + Name;
    Write("in use " + full);
    return {true, TempName, {}, {}};
}

TStatusDialog::TStatusDialog(rtl::TComponent* Owner, const char* Name, TFileLog* Log)
    : kit::TInstallObject(Owner), log_(Log)
{
    SetName(Name);
}

void TStatusDialog::Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param)
{
    std::string line = Name() + " <- " + kit::NotificationCodeName(Code) + " from " + (Sender ? Sender->Name() : "-");
    if (const auto* status = dynamic_cast<const kit::TFileStatusParameter*>(Param))
        line += ' ' + std::to_string(status->TotalPercentDone) + '%';
    if (log_)
        log_->push_back(line);
}

TScratchFolder::TScratchFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Short: an archive keeps at most 100 characters of a source path.
    char name[32];
    std::snprintf(name, sizeof name, "lf%lu_%08zx", static_cast<unsigned long>(GetCurrentProcessId()),
                  std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name()) & 0xffffffffu);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TScratchFolder::~TScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TScratchFolder::Text(const std::string& Below) const
{
    const std::string folder = path_.string();
    return Below.empty() ? folder : folder + "\\" + Below;
}

std::string TScratchFolder::Write(const std::string& Name, const std::string& Content) const
{
    const std::string path = Text(Name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << Content;
    return path;
}

std::string ReadFile(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kittest

namespace kittest {

TFileLog Collapsed(TFileLog Log)
{
    Log.erase(std::unique(Log.begin(), Log.end()), Log.end());
    return Log;
}

}  // namespace kittest
