#include "KitTestForm.h"

#include <windows.h>

#include <functional>

#include "kit/NotificationCodes.h"
#include "kit/cmp_TNetInstallLocation.h"
#include "kit/cmp_TPathSpecifier.h"
#include "rtl/Exception.h"
#include "rtl/Unicode.h"
#include "vcl/Application.h"
#include "vcl/StdCtrls.h"

namespace kittestprog {

namespace {

// A dialog of the driver that shows nothing: it hands every broadcast to
// its listener.
class TListeningDialog : public kit::TInstallObject {
public:
    TListeningDialog(rtl::TComponent* Owner, std::function<void(kit::TNotificationCode)> Listener)
        : kit::TInstallObject(Owner), listener_(std::move(Listener))
    {
        SetProcessable(false);
    }
    int RegisteredType() const override { return kit::DialogKind; }
    void Notify(kit::TInstallContainer*, kit::TNotificationCode Code, rtl::TObject*) override { listener_(Code); }

private:
    std::function<void(kit::TNotificationCode)> listener_;
};

// A server that is a folder: a download is a copy of the folder's file.
class TFolderLocation : public kit::TNetInstallLocation {
public:
    TFolderLocation(rtl::TComponent* Owner, std::string Folder)
        : kit::TNetInstallLocation(Owner), folder_(std::move(Folder))
    {}
    void GetFile(const std::string& RemoteName, const std::string& LocalFileName) override
    {
        const std::string source = folder_ + "\\" + RemoteName;
        if (!CopyFileW(rtl::Utf8ToWide(source).c_str(), rtl::Utf8ToWide(LocalFileName).c_str(), FALSE))
            throw rtl::Exception("The server has no file " + RemoteName);
    }

private:
    std::string folder_;
};

}  // namespace

TKitTestForm::TKitTestForm(rtl::TComponent* Owner, TKitTestSettings Settings)
    : vcl::TForm(Owner), settings_(std::move(Settings))
{}

kit::TInstallFile* TKitTestForm::MakeFile(const char* Name, const char* FileName)
{
    auto* file = new kit::TInstallFile(this);
    file->SetName(Name);
    file->SetIncludeFromDir(settings_.SourceFolder);
    file->SetFileName(FileName);
    file->SetDestName(FileName);
    file->SetArchiveFileType(kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerArchiveFile>(), this));
    file->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerDestDir>(), this));
    file->SetDestDir("");
    file->SetContainer(Program);
    if (settings_.HoldAt == Name)
        file->OnStatus = [this](kit::TCustomInstallFile* File, int, int) {
            if (File->State() != kit::ifsInstall)
                return;
            Log("holding " + File->Name());
            for (;;)
                Sleep(1000);
        };
    return file;
}

void TKitTestForm::CreateComponents()
{
    vcl::TForm::CreateComponents();
    SetCaption("Lumora Kit Test Setup");
    SetClientSize(400, 240);
    SetColor(vcl::clWindow);
    auto* label = new vcl::TLabel(this);
    label->SetParent(this);
    label->SetBounds(16, 16, 360, 16);
    label->SetCaption("Installing the kit's test product");

    // The form's own handler: the driver keeps it working around its first
    // activation.
    OnActivate = [this](rtl::TObject*) {
        RECT place{};
        GetWindowRect(Handle(), &place);
        Log("activate " + std::to_string(place.left) + " " + std::to_string(place.top) +
            (IsZoomed(Handle()) ? " maximized" : " normal"));
    };

    Install = new kit::TInstall(this);
    Install->SetName("Install");
    Install->Information().ProductName = settings_.ProductName;
    Install->SetDestDirType(nullptr);
    Install->SetDestDir(settings_.DestDir);
    Install->RunAutomatic = settings_.RunAutomatic;
    Install->SetUseLoadingProgram(settings_.UseLoadingProgram);
    Install->SetHideMainForm(settings_.HideMainForm);
    Install->SetAutoMaximizeWindow(settings_.AutoMaximizeWindow);
    Install->OnAfterInitialized = [this](rtl::TObject*) {
        Log("initialized");
        if (settings_.Reboot)
            Install->SetReboot(true);
        if (!settings_.FailWith.empty())
            throw rtl::Exception(settings_.FailWith);
    };
    // What the archive and the server's list of files said of each file.
    Install->OnAfterReadArchiveInfo = [this](rtl::TObject*) {
        for (const kit::TInstallFile* file : {Readme, Data})
            Log("file " + file->Name() + " " + std::to_string(file->FileSize()) + " \"" + file->FileVersion() + "\"");
    };
    // Where the program ran from, as which process (a test may end it as
    // the power button would), and where its cleanup batch went (empty: none).
    Log("program " + vcl::Application->ExeName());
    Log("process " + std::to_string(GetCurrentProcessId()));
    Install->OnBeforeShutdown = [this](rtl::TObject*, bool& QuitOut) {
        Log("batch " + Install->BatchPath());
        if (settings_.KeepOpen)
            QuitOut = false;
    };
    if (!settings_.NetFolder.empty()) {
        auto* server = new TFolderLocation(this, settings_.NetFolder);
        server->SetName("Server");
        Install->SetNetLocation(server);
        Install->SetDistributeType(kit::dtTraditionalNet);
    }

    auto* dialog = new TListeningDialog(this, [this](kit::TNotificationCode Code) {
        if (Code == kit::nmBadInstall)
            BadInstall = true;
        Log(std::string("heard ") + kit::NotificationCodeName(Code));
    });
    dialog->SetName("Listener");
    dialog->SetContainer(Install);

    Program = new kit::TInstallFileGroup(this);
    Program->SetName("Program");
    Program->SetGroupName("Program files");
    Program->SetArchiveFileType(kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerArchiveFile>(), this));
    Program->SetDestDirType(kit::StandardSpecifier(kit::ClassOf<kit::TpsContainerDestDir>(), this));
    Program->SetDestDir("");
    Program->SetContainer(Install);
    Readme = MakeFile("Readme", "readme.txt");
    Data = MakeFile("Data", "data.bin");
}

}  // namespace kittestprog
