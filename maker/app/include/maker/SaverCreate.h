// SaverCreate.h - the Create command of the wizard's last step.
//   CreateScreensaver   runs Create for the project in the main window
//
// The build itself needs the kit's install driver; until it is part of the
// maker, Create checks the project and reports that it cannot build yet.
#pragma once

namespace maker {

class TMainForm;

void CreateScreensaver(TMainForm& form);

}  // namespace maker
