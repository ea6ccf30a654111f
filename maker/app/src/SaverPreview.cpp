// The preview command until the preview window is part of the maker: it
// tells the user so and changes nothing.
#include <maker/SaverPreview.h>

#include <maker/LumComm.h>
#include <maker/MainForm.h>

namespace maker {

void ShowSaverPreview(TMainForm&)
{
    // TODO(preview window): open the full-screen preview of the project here.
    ShowInfoMessage("The preview is not yet built into this version of the maker.");
}

}  // namespace maker
