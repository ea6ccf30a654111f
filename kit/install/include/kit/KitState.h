// The kit-wide state of the install object tree. It is created when the
// program starts, before any form is built, and freed when the program ends,
// after the forms are gone; the lists never free their items.
//
//   InstallContainerList     every install container alive, in creation order
//   InstallFileList          every install file alive
//   RegistrationRetryList    files whose registration failed while errors were not raised
//   RaiseRegistrationErrors  a failed registration raises at once (true at start)
//   ArchiveCompressor        the one compressor every install object uses
//   InstanceKeyPath          registry path of the current install instance key
//   RunStartTime             when the install run started; zero until one starts
//   ProtocolRootNames        the folder names of a net server's root, by protocol
//
// The unique-id table is in UniqueIDs.h, the install driver in InstallDriver.h.
//
// The list of the open kit forms, KitFormList, lives in KitFormList.h with
// a lifetime of its own that spans the same time; this header includes it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "kit/InstallLists.h"
#include "kit/KitFormList.h"
#include "kit/types_Tarvel.h"
#include "rtl/DateTime.h"

namespace kit {

class TTrvlCompress;

// nullptr before the program starts and after it ends: objects built or
// destroyed outside that span skip the lists.
extern TInstallContainerList* InstallContainerList;
extern TCustomInstallFileList* InstallFileList;
extern TCustomInstallFileList* RegistrationRetryList;
extern TTrvlCompress* ArchiveCompressor;

extern bool RaiseRegistrationErrors;
extern std::string InstanceKeyPath;
extern rtl::TDateTime RunStartTime;

// ipFTP "FTP Root directory", ipHTTP "HTTP Root directory".
extern const std::array<std::string_view, 2> ProtocolRootNames;

}  // namespace kit
