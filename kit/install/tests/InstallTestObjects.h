// Stand-in install objects for the object model's tests: one class per kind,
// a dialog that records every broadcast it receives, an install file with a
// unique id, and a stand-in install driver. Every object writes what happens
// to it into a shared log, so a test compares one list of lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/InstallDriver.h"
#include "kit/UniqueIDs.h"
#include "kit/cmp_TInstallContainer.h"

namespace kittest {

using TLog = std::vector<std::string>;

// An install object of a given kind. It logs its own work ("install F1"),
// its uninstall record ("uninstall F1 <key>") and every broadcast that
// reaches it ("F1 <- nmWelcome from D"), whatever its kind, so a test sees
// a broadcast that reaches the wrong object. OnInstall runs inside DoInstall,
// before the children: a test makes it raise.
class TTestObject : public kit::TInstallObject {
public:
    TTestObject(rtl::TComponent* Owner, const char* Name, int Kind, TLog* Log);

    int RegisteredType() const override { return kind_; }
    void DoInstall() override;
    void RecordUninstall(const std::string& Key) override;
    void Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param) override;

    std::function<void()> OnInstall;
    std::function<void(kit::TNotificationCode)> OnNotify;

protected:
    void Write(const std::string& Line) const;

private:
    int kind_;
    TLog* log_;
};

// Kind 1000, processed.
class TTestGroup : public TTestObject {
public:
    TTestGroup(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
};

// Kind 2000, processed.
class TTestFile : public TTestObject {
public:
    TTestFile(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
};

// Kind 7000, processed.
class TTestLinkGroup : public TTestObject {
public:
    TTestLinkGroup(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
};

// Kind 8000, processed.
class TTestLink : public TTestObject {
public:
    TTestLink(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
};

// Kind 9000, never processed: a dialog that records what it hears.
class TRecordingDialog : public TTestObject {
public:
    TRecordingDialog(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
};

// A file recognised by its class name: it goes before every other child.
class TInstallBDE : public TTestObject {
public:
    TInstallBDE(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
};

// An install file that carries a unique id: taken before the file is built,
// replaced by the stored one when the file is read from its form.
class TTestInstallFile : private kit::TUniqueIDHolder, public TTestObject {
public:
    TTestInstallFile(rtl::TComponent* Owner, const char* Name);
    using kit::TUniqueIDHolder::UniqueID;
    // The id the form stored; applied by Loaded.
    std::optional<int> StoredUniqueID;
    void Loaded() override;
};

// A file container that lives in an archive and has a group name.
class TTestArchiveGroup : public TTestGroup, public kit::TArchiveLocated, public kit::TGroupNamed {
public:
    TTestArchiveGroup(rtl::TComponent* Owner, const char* Name, std::string ArchivePath, std::string GroupName);
    std::string GetArchivePath() const override { return archivePath_; }
    std::string GroupName() const override { return groupName_; }

private:
    std::string archivePath_, groupName_;
};

// The program's install driver for the tests: a file container whose
// answers a test sets. It is CurrentInstall while it lives.
class TStandInDriver : public TTestObject, public kit::TInstallDriver {
public:
    TStandInDriver(rtl::TComponent* Owner, const char* Name, TLog* Log = nullptr);
    ~TStandInDriver() override;

    kit::TInstallObject& DriverObject() override { return *this; }
    kit::TDistributeType DistributeType() const override { return distributeType; }
    bool Running() const override { return running; }
    std::string SourceDir() const override { return sourceDir; }
    std::optional<std::string> SelfExtractName() const override { return selfExtractName; }
    std::string ProductName() const override { return productName; }
    std::string ArchivePath() const override { return archivePath; }
    bool Reboot() const override { return reboot; }
    void SetReboot(bool Value) override { reboot = Value; }
    void AddUnfinished(const std::string& Text, int Kind) override
    {
        unfinished.push_back(Text + ";" + std::to_string(Kind));
    }
    bool DoUserAbort() override { return abortOnCancel; }
    const vcl::TPicture* DialogThemeBitmap() const override { return dialogThemeBitmap; }
    bool AllUsersShellFolders() const override { return allUsersShellFolders; }
    std::vector<kit::TUndoLeftover> UndoLeftovers() const override { return undoLeftovers; }
    kit::TInstallJournal* RunJournal() override { return journal; }

    kit::TDistributeType distributeType = kit::dtTraditional;
    bool running = false;
    std::string sourceDir = "C:\\Src";
    std::optional<std::string> selfExtractName;
    std::string productName = "Lumora";
    std::string archivePath = "C:\\Src\\files.1";
    bool reboot = false;
    std::vector<std::string> unfinished;  // "Text;Kind" in the order added
    kit::TInstallJournal* journal = nullptr;  // the run's record, not owned
    bool abortOnCancel = true;
    const vcl::TPicture* dialogThemeBitmap = nullptr;  // not owned
    bool allUsersShellFolders = false;
    std::vector<kit::TUndoLeftover> undoLeftovers;
};

// The names of Container's children in order, with their Order: "G1:0 F1:0 F2:1".
std::string ChildList(const kit::TInstallContainer& Container);

}  // namespace kittest
