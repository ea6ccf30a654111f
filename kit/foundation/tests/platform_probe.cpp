// Test helper: exits with the kit's platform code of the Windows version that
// this process is shown, or 100 when asking fails.
#include "kit/exceptions_Tarvel.h"
#include "kit/routines_API.h"

int main()
{
    try {
        return kit::GetWindowsPlatform();
    } catch (const kit::EAPIRoutines&) {
        return 100;
    }
}
