// The state an installation keeps in the registry, and the reboot cycle.
//
//   TInstallState          the install driver's state operations; the driver
//                          (TCustomInstall) derives from it
//   RequestReboot          seam: the last step of a reboot (ExitWindowsEx)
//   InstanceRootKey, TarvelKey, RunOnceValueName
//
// Registry layout, all under HKEY_LOCAL_MACHINE:
//   \SOFTWARE\Tarvel\Install\Install<n>   one instance key per setup program file:
//       "Path"          string   the program file that last ran with the key
//       "LastRunDate"   float64  RunStartTime at the last match or creation
//       "CreationDate"  float64  the program file's last-write time (local, 2 s steps)
//       "Size"          int32    the program file's size
//       "SelfExtract"   string   only with -e: the self-extracting setup's path
//       "Language"      int32    the translator's language, saved before a reboot
//       Unfinished\     one string value per entry: name = text, data = kind
//       <object>\"LocalFile"     a downloaded net archive, deleted with the key
//   \Software\Microsoft\Windows\CurrentVersion\RunOnce
//       "TarvelUnfinished" (or the first free TarvelUnfinished1, 2, ...)  the restart command
//
// Float values are 8-byte binary values (vcl::TRegistry::WriteFloat).
// Windows only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/InstallDriver.h"
#include "kit/InstallParameters.h"
#include "kit/LanguageTable.h"
#include "rtl/Event.h"
#include "rtl/StringList.h"

namespace kit {

inline constexpr const char* InstanceRootKey = "\\SOFTWARE\\Tarvel\\Install";
inline constexpr const char* TarvelKey = "\\Software\\Tarvel";
inline constexpr const char* RunOnceValueName = "TarvelUnfinished";

// Asks Windows to restart; false when it refuses. RebootWindows calls it
// after enabling the shutdown privilege. It starts at ExitWindowsForReboot;
// tests point it at a recorder, so no test ever restarts the machine.
using TRebootRequest = bool (*)();
extern TRebootRequest RequestReboot;
bool ExitWindowsForReboot();

class TInstallState : public TInstallDriver {
public:
    // --- the command line ----------------------------------------------------------
    TSwitches Switches;
    TParameterContentArray SwitchTexts;
    bool HasSwitch(TSwitch Switch) const { return Switches.test(Switch); }

    // Replaces OnFailedReboot's message; the sender is the driver's object.
    rtl::TNotifyEvent OnFailedReboot;

    // --- attributes -------------------------------------------------------------------
    bool Running() const override { return running_; }
    // Entries added to the Unfinished list since the run started.
    int UnfinishedCount() const noexcept { return unfinishedCount_; }
    // The -e text, when -e was given.
    std::optional<std::string> SelfExtractName() const override;

    // --- operations ------------------------------------------------------------------
    // Reads the program's command line into Switches and SwitchTexts (both
    // cleared first); an invalid parameter raises IException.
    virtual void ParseParameters();

    // The instance key of the program file: the key whose "CreationDate" is
    // within 1e-7 day of the file's last-write time and whose "Size" is the
    // file's size (its "Path" and "LastRunDate" are refreshed), else, with
    // CreateIfMissing, a new "Install<n>" with the lowest free n. Empty when
    // none is found or made, or when the registry refuses. Without
    // CreateIfMissing nothing is ever created.
    virtual std::string RegisterInstance(bool CreateIfMissing);
    // Deletes the instance key (and the downloads its subkeys name), then
    // "\SOFTWARE\Tarvel\Install" and "\Software\Tarvel" when that leaves them
    // empty. Failures end it silently; InstanceKeyPath keeps its text.
    virtual void RemoveInstanceKey();

    // The Unfinished list of the instance key. With an empty InstanceKeyPath
    // each raises IEInstall "The TInstall could not either write or read
    // unfinished business from the registry".
    virtual void ClearUnfinished();
    void AddUnfinished(const std::string& Text, int Kind) override;
    // Each entry as "<text>;<kind>".
    virtual void ReadUnfinished(rtl::TStringList& List);

    // Registers RestartCommand under RunOnce ("TarvelUnfinished" or the first
    // free name after it); IEInstall "Cannot register the install to be run
    // on reboot in the RunOnce key in the registry" when it cannot.
    virtual void RegisterRunOnce();
    // "<program>" -r ["-e<loader name>"] "-s<loader folder>" [-c]. With -e the
    // loader is the self-extracting setup (GetLoaderPath); without it the
    // loader's folder is SourceDir.
    std::string RestartCommand() const;

    // The translator's language into "Language" of the instance key; nothing
    // without a translator or an instance key.
    void SaveLanguage();
    // "Language" of the instance key; the translator's language (trlUser
    // without one) when it cannot be read or is no language.
    TTrvlLanguage ReadLanguage();

    // Enables the shutdown privilege and asks Windows to restart (the 95
    // family: no privilege step; any other platform: no attempt). On failure
    // OnFailedReboot, else the message "Could not reboot windows. Please
    // manually reboot windows.".
    void RebootWindows();

    // The run started with -r: finishes the work the Unfinished list names.
    // A driver that is also an install object has a container's
    // ResumeAfterReboot as well: it overrides both with one function that
    // calls this one.
    // Every entry runs in a guard of its own; an entry that succeeds leaves
    // the list, one that fails stays for the next resume, and after all
    // entries the first failure is raised again (Running stays true, so the
    // driver's handler ends the run as a failed one). Without failures the
    // resume ends with FinishResume.
    virtual void ResumeAfterReboot();

    // The program file: the module that holds the kit (the executable, or
    // the library when the kit runs inside one).
    virtual std::string GetModulePath() const;
    // With -e the self-extracting setup: SourceDir, "\" and the -e text.
    // Otherwise SourceDir itself stands for the loader's folder.
    virtual std::string GetLoaderPath() const;

protected:
    TInstallState() = default;
    ~TInstallState() = default;

    void SetRunning(bool Value) noexcept { running_ = Value; }
    void ResetUnfinishedCount() noexcept { unfinishedCount_ = 0; }

    // The resume's good ending. Here: RemoveInstanceKey and Running false;
    // the driver adds its notifications, cleanup and shutdown.
    virtual void FinishResume();
    // A kind-0 entry: every install object named Name (without regard to
    // case) other than the driver itself runs its ResumeAfterReboot.
    virtual void ResumeObjectsNamed(std::string_view Name);

private:
    // The Unfinished values as (value name, "<name>;<data>").
    std::vector<std::pair<std::string, std::string>> ReadUnfinishedValues();
    void RemoveUnfinishedValue(std::string_view Name);
    std::string UnfinishedKeyPath() const;

    bool running_ = false;
    int unfinishedCount_ = 0;
};

}  // namespace kit
