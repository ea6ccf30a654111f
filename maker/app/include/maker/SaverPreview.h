// SaverPreview.h - the preview command of the wizard's last step.
//   ShowSaverPreview   shows the project in the main window as the screen saver
#pragma once

namespace maker {

class TMainForm;

void ShowSaverPreview(TMainForm& form);

}  // namespace maker
