// Create, as far as the maker can go without the install driver: the same
// checks as the full command, then a notice that the build is not available.
#include <maker/SaverCreate.h>

#include <maker/LumComm.h>
#include <maker/MainForm.h>

namespace maker {

void CreateScreensaver(TMainForm& form)
{
    if (!form.CheckProjectComplete(TProjectUse::Create))
        return;
    // TODO(install driver): the build steps, the copy to the result path and
    // the quiet project save belong here once the driver is in the maker.
    ShowInfoMessage("Creating the screen saver is not yet built into this version of the maker.");
}

}  // namespace maker
