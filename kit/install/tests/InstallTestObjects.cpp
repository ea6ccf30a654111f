#include "InstallTestObjects.h"

#include "kit/NotificationCodes.h"
#include "kit/NotificationParameters.h"

namespace kittest {

TTestObject::TTestObject(rtl::TComponent* Owner, const char* Name, int Kind, TLog* Log)
    : kit::TInstallObject(Owner), kind_(Kind), log_(Log)
{
    SetName(Name);
    // Only the dialog kind is made unprocessable; every other kind is processable.
    SetProcessable(Kind != kit::DialogKind);
}

void TTestObject::Write(const std::string& Line) const
{
    // A null log, the default for most classes, turns every write into a no-op.
    if (log_)
        log_->push_back(Line);
}

void TTestObject::DoInstall()
{
    Write("install " + Name());
    // The hook runs after the log line but before the base install, so a hook that throws skips
    // the base step.
    if (OnInstall)
        OnInstall();
    kit::TInstallObject::DoInstall();
}

void TTestObject::RecordUninstall(const std::string& Key) { Write("uninstall " + Name() + " " + Key); }

void TTestObject::Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param)
{
    // A null Sender logs as "-", e.g. "F1 <- nmWelcome from -".
    std::string line = Name() + " <- " + kit::NotificationCodeName(Code) + " from " + (Sender ? Sender->Name() : "-");
    // Only a message parameter adds its quoted status text; any other parameter, or null, adds
    // nothing.
    if (const auto* message = dynamic_cast<const kit::TMessageParameter*>(Param))
        line += " \"" + message->StatusText + "\"";
    Write(line);
    if (OnNotify)
        OnNotify(Code);
}

TTestGroup::TTestGroup(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::FileContainerKind, Log)
{}

TTestFile::TTestFile(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::InstallFileKind, Log)
{}

TTestLinkGroup::TTestLinkGroup(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::ShellLinkGroupKind, Log)
{}

TTestLink::TTestLink(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::ShellLinkKind, Log)
{}

TRecordingDialog::TRecordingDialog(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::DialogKind, Log)
{}

TInstallBDE::TInstallBDE(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::InstallFileKind, Log)
{}

TTestInstallFile::TTestInstallFile(rtl::TComponent* Owner, const char* Name)
    : TTestObject(Owner, Name, kit::InstallFileKind, nullptr)
{}

void TTestInstallFile::Loaded()
{
    TTestObject::Loaded();
    // The stored id is applied after the base Loaded; with no stored value the current id stays.
    if (StoredUniqueID)
        SetLoadedUniqueID(*StoredUniqueID);
}

TTestArchiveGroup::TTestArchiveGroup(rtl::TComponent* Owner, const char* Name, std::string ArchivePath,
                                     std::string GroupName)
    : TTestGroup(Owner, Name), archivePath_(std::move(ArchivePath)), groupName_(std::move(GroupName))
{}

TStandInDriver::TStandInDriver(rtl::TComponent* Owner, const char* Name, TLog* Log)
    : TTestObject(Owner, Name, kit::FileContainerKind, Log)
{
    kit::CurrentInstall = this;
}

TStandInDriver::~TStandInDriver()
{
    // The global is cleared only if it still points here, so a driver that replaced it stays
    // current.
    if (kit::CurrentInstall == this)
        kit::CurrentInstall = nullptr;
}

std::string ChildList(const kit::TInstallContainer& Container)
{
    std::string list;
    for (int i = 0; i < Container.ChildCount(); ++i) {
        // The separator goes before every entry but the first, giving "G1:0 F1:1".
        if (!list.empty())
            list += ' ';
        list += Container.Child(i)->Name() + ":" + std::to_string(Container.Child(i)->Order());
    }
    return list;
}

}  // namespace kittest
