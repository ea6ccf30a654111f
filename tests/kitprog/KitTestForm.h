// The main form of KitTestSetup.exe: an install driver, a dialog that
// writes every broadcast it hears into the log, and a file group of two
// files, all made in the form's loading bracket as a streamed form makes
// them, so the driver's loaded step sees a finished form.
#pragma once

#include "KitTestSettings.h"
#include "kit/cmp_TFileContainer.h"
#include "kit/cmp_TInstall.h"
#include "kit/cmp_TInstallFile.h"
#include "vcl/Forms.h"

namespace kittestprog {

class TKitTestForm : public vcl::TForm {
public:
    TKitTestForm(rtl::TComponent* Owner, TKitTestSettings Settings);

    kit::TInstall* Install = nullptr;
    kit::TInstallFileGroup* Program = nullptr;
    kit::TInstallFile* Readme = nullptr;
    kit::TInstallFile* Data = nullptr;

    // True once the dialogs were told that the installation failed.
    bool BadInstall = false;

protected:
    void CreateComponents() override;

private:
    kit::TInstallFile* MakeFile(const char* Name, const char* FileName);
    void Log(const std::string& Line) const { AppendLine(settings_.Log, Line); }

    TKitTestSettings settings_;
};

}  // namespace kittestprog
