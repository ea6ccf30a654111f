/*
 * Runs the shell action `Verb` on `File` with `Parameters`, each converted from UTF-8 to UTF-16,
 * and ignores what ShellExecuteW returns.
 */
#include "vcl/ShellLaunch.h"

#include "rtl/Unicode.h"

#include <shellapi.h>

namespace vcl {

void ShellExecuteLaunch(HWND Owner, const std::string& Verb, const std::string& File, const std::string& Parameters)
{
    ShellExecuteW(Owner, rtl::Utf8ToWide(Verb).c_str(), rtl::Utf8ToWide(File).c_str(),
                  rtl::Utf8ToWide(Parameters).c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace vcl
