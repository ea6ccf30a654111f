// Telling the system about a file the installation has written (or kept):
//
//   RegisterHelpFile       the help index learns the file's folder
//   UpdateSharedDLLCount   the shared-library usage count goes up by one
//   HasSharedDLLCount      a file has a shared-library usage count
//   LowerSharedDLLCount    the count goes down, one count staying
//   RegisterDLLServer      a library server registers itself (DllRegisterServer)
//   RegisterEXEServer      a program server registers itself ("/REGSERVER")
//   IsOLESelfRegister      the version block marks a file self-registering
//
// Paths are the file's final place: the folder it was installed to and the
// name it has there. ComponentName names the install file in messages.
// Windows only.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kit {

// HKLM\SOFTWARE\Microsoft\Windows\Help: DestName in upper case = DestFolder
// without its trailing backslash. Raises EIRCannotWriteValue on failure.
void RegisterHelpFile(std::string_view DestName, std::string_view DestFolder);

// Raises the count of FullDestPath under HKLM\...\SharedDLLs; true when the
// count was written. Raises IECustomInstallFile when the key cannot be opened.
bool UpdateSharedDLLCount(const std::string& FullDestPath, std::string_view ComponentName);

// Whether FullDestPath has a count under SharedDLLs, by its short or its
// long name.
bool HasSharedDLLCount(const std::string& FullDestPath);
// Lowers the count of FullDestPath by By, to one at the least; false when
// it has no count or the new one cannot be written.
bool LowerSharedDLLCount(const std::string& FullDestPath, int By);

// COM servers (an install file's RegisterActiveX chooses by its file name).
// Every failure raises IECustomInstallFile. Both kinds run with the
// destination folder as the current directory, so a server finds the
// libraries beside it. Whatever happens, the process's current directory
// and its OLE state are as they were before the call.
//
// Loads the library and calls its DllRegisterServer; a result other than 0
// is a failure.
void RegisterDLLServer(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName);

// How long a program server is given to register itself.
inline constexpr std::chrono::milliseconds EXEServerTimeout{30000};

// Starts the program hidden with "/REGSERVER" and waits for it: an exit code
// other than 0, or a program still running after Timeout, is a failure (the
// program is left to finish on its own: stopping it half way could leave its
// registration broken).
void RegisterEXEServer(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName);
void RegisterEXEServer(std::string_view DestFolder, std::string_view DestName, std::string_view ComponentName,
                       std::chrono::milliseconds Timeout);

// False for a file without a version block or one that cannot be read.
// Loads Path as data: an installation asks it only of a copy it put where
// no other account can change it.
bool IsOLESelfRegister(const std::string& Path);

}  // namespace kit
