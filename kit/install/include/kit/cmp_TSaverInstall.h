// The install driver as the screensaver maker and the setup engine carry it.
//
//   TSaverInstall   TCustomInstall with these differences:
//     - DestDir starts empty, so an install object goes into its
//       destination base itself;
//     - the build takes a title and stores Title + " Screen Saver" (at most
//       80 characters) as the trailer's SaverTitle; -b uses "SaverName";
//     - the build fetches no loader: "setup.exe" must already be in the build
//       folder (the maker writes its own);
//     - the build may name the files it reads from one folder as lying in
//       another (SetRecordedFolder): the maker builds in a folder of the
//       user's own, and its setups look for their files in the shared
//       build folder;
//     - the install run has no reboot phase: it ends with the good ending
//       whatever Reboot and the deferred files say, registers no restart
//       command and never reboots. When files were deferred or Reboot was
//       set, the user is told that Windows must be restarted
//       (RestartNeededMessage) before the good ending.
// Windows only.
#pragma once

#include <string>

#include "kit/archive/FileHeaders.h"
#include "kit/cmp_TInstall.h"

namespace kit {

class TSaverInstall : public TCustomInstall {
public:
    // Shown before the good ending when files wait for the next start of
    // Windows or Reboot was set.
    static constexpr const char* RestartNeededMessage =
        "The installation is complete, but some of its changes take effect only when Windows is restarted. "
        "Please restart Windows.";

    explicit TSaverInstall(rtl::TComponent* Owner);

    void BuildFromBuildInf() override;
    // The standard build with an empty title.
    void BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, bool StandAlone) override;
    void BuildSetup(const std::string& SetupProgram, const std::string& BuildDir, const std::string& Title,
                    bool StandAlone);
    void CopySetupProgram(const std::string& BuildDir, const std::string& SetupProgram) override;
    void CreateSelfExtractingExe(const std::string& SetupExe, const std::string& Setup1,
                                 const std::string& Files1) override;
    void Process() override;

    // The title the next self-extracting writer stores (set by BuildSetup).
    const std::string& Title() const noexcept { return title_; }

    // Where the build's archives record the files it reads (TRecordedFolder:
    // a file read from Folder as lying in RecordedAs); by default each as it
    // lies. The kit's compressor, which packs every file of a build, records
    // them so while BuildSetup runs.
    const TRecordedFolder& RecordedFolder() const noexcept { return recordedFolder_; }
    void SetRecordedFolder(TRecordedFolder Value) noexcept { recordedFolder_ = std::move(Value); }

private:
    std::string title_;
    TRecordedFolder recordedFolder_;
};

}  // namespace kit
