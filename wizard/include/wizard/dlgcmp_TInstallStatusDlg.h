// TInstallStatusDlg: the status window's dialog component. Windows build.
//
// It keeps a stack of status texts: nmPushStatus puts a text on top and
// shows it, nmPopStatus takes the top one away and shows the one below, or
// hides the window when none is left. The window is made at the first text
// and then only hidden and shown again, until the dialog goes. It is as wide
// as its text and centred across the screen; a text too wide for the screen
// makes it as wide as the screen. The dialog always acts by itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wizard/dlgcmp_TBaseDlg.h"
#include "wizard/ordlg_InstallStatus.h"

namespace wizard {

class TInstallStatusDlg : public TCustomBaseInstallDlg {
public:
    explicit TInstallStatusDlg(rtl::TComponent* Owner);
    ~TInstallStatusDlg() override;

    // The stack of status texts, the top at the end.
    const std::vector<std::string>& Messages() const noexcept { return messages_; }
    // The text shown now.
    const std::string& CurrentText() const noexcept { return currentText_; }

    void Notify(kit::TInstallContainer* Sender, kit::TNotificationCode Code, rtl::TObject* Param) override;
    // Fits the window to CurrentText and shows it at once.
    void ShowStatusText();
    // Hides the window.
    void HideStatusText();
    // The inherited translation; the label's text is English again afterwards,
    // since every text it receives is English before it is translated.
    void Translate() override;
    TDialogFormClass FormClass() const override;

    // The live status window, or nullptr.
    TInstallStatusForm* StatusForm() const noexcept;

private:
    std::vector<std::string> messages_;
    std::string currentText_;
};

}  // namespace wizard
