// What the install objects read from the program's install driver.
//
//   TDistributeType         dtTraditional, dtWeb, dtTraditionalNet
//   TInstallDriver          the driver's face towards the objects of its script
//                           and the dialogs that show its run
//   CurrentInstall          the program's one driver, nullptr when it has none
//   CurrentDistributeType   the driver's distribution, dtTraditionalNet without one
//   IsInstallRunning        an install run or resume is in progress
//   UninstallKeyOf          the uninstall key of a product
//   TUndoLeftover           a file a failed run's undo could not put back
//
// A program holds at most one driver. The driver sets CurrentInstall when it
// is created and clears it when it is destroyed; everything here reads the
// driver through it, so the object model does not depend on the driver's
// class.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TPicture;
}

namespace kit {

class TInstallJournal;
class TInstallObject;
class TRunRecord;

// A file that the undo of a failed run could not put back as it was: Path
// still holds what the run put there. AtNextStart: Windows puts it back (or
// removes it) when it next starts.
struct TUndoLeftover {
    std::string Path;
    bool AtNextStart = false;
    bool operator==(const TUndoLeftover&) const = default;
};

enum TDistributeType : std::uint8_t {
    dtTraditional = 0,
    dtWeb = 1,
    dtTraditionalNet = 2,
};

class TInstallDriver {
public:
    // The driver as the install object at the root of the script: its
    // destination is the main install folder.
    virtual TInstallObject& DriverObject() = 0;
    virtual TDistributeType DistributeType() const = 0;
    // An install run or a resume after a reboot is in progress.
    virtual bool Running() const = 0;
    // The folder given with -s, else the running program's folder; without a
    // trailing backslash.
    virtual std::string SourceDir() const = 0;
    // The text that followed -e, or nothing when -e was not given.
    virtual std::optional<std::string> SelfExtractName() const = 0;
    // The product's name: it names the uninstall key.
    virtual std::string ProductName() const = 0;
    // The path of the driver's own archive (files.1, or the setup program
    // itself when the archive rides inside it).
    virtual std::string ArchivePath() const = 0;
    // Windows must restart before the installation is complete: a file in
    // use waits for the restart to be replaced.
    virtual bool Reboot() const = 0;
    virtual void SetReboot(bool Value) = 0;
    // Records work that the resume after the restart finishes: kind 0 names
    // an install object whose resume step runs, kind 1 a move batch.
    virtual void AddUnfinished(const std::string& Text, int Kind) = 0;
    // The user asked to cancel: true when the installation is to stop.
    virtual bool DoUserAbort() = 0;
    // Whether an earlier installation of the product listed the file Path
    // for its uninstaller (an update installs it again).
    virtual bool ListedByEarlierInstallation(const std::string& /*Path*/) const { return false; }
    // The installation is for every user of the machine: the shell folders
    // it names (Start Menu, Programs, Desktop, Startup, and Program Manager's
    // groups) are those all users share, not the running user's.
    virtual bool AllUsersShellFolders() const { return false; }
    // The picture the wizard pages show in their left panel when their
    // dialog names none; nullptr when the driver has none.
    virtual const vcl::TPicture* DialogThemeBitmap() const { return nullptr; }
    // The record of what the install run under way has changed, which the
    // driver keeps or undoes when the run ends; nullptr outside a run, or
    // for a driver that keeps none (its objects then settle each change at
    // once).
    virtual TInstallJournal* RunJournal() { return nullptr; }
    // The record, kept on the disk, of what the run under way would leave
    // if it were killed; nullptr when none is kept.
    virtual TRunRecord* RunRecord() { return nullptr; }
    // The files that the undo of the run that failed last could not put
    // back; empty when it put back everything, or when no run failed.
    virtual std::vector<TUndoLeftover> UndoLeftovers() const { return {}; }

protected:
    ~TInstallDriver() = default;
};

extern TInstallDriver* CurrentInstall;

TDistributeType CurrentDistributeType();
bool IsInstallRunning();

// "\Software\Microsoft\Windows\CurrentVersion\Uninstall\" followed by
// ProductName.
inline constexpr const char* UninstallRootKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
std::string UninstallKeyOf(std::string_view ProductName);

}  // namespace kit
