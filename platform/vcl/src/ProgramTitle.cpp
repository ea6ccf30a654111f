// The program's path and title, which the application object and message
// boxes share.
#include <vcl/Application.h>

#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>

namespace vcl {
namespace {

std::string& StoredTitle()
{
    static std::string title;
    return title;
}

}  // namespace

std::string ProgramFileName()
{
    // Starts at MAX_PATH and doubles while the name fills the whole buffer, since a cut-off name
    // comes back with a count equal to the buffer size.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return rtl::WideToUtf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramTitle()
{
    // A title set by SetProgramTitle wins; otherwise "C:\\Apps\\Editor.exe" gives "Editor".
    if (!StoredTitle().empty())
        return StoredTitle();
    return rtl::ChangeFileExt(rtl::ExtractFileName(ProgramFileName()), "");
}

// Setting an empty title brings back the derived one.
void SetProgramTitle(std::string_view title) { StoredTitle() = std::string(title); }

}  // namespace vcl
