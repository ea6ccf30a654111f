// Removing a folder that a program with administrator rights left in a place
// where other accounts make folders too (Windows' temporary folder), so that
// no other account can steer what is deleted.
//
//   ReadHeldDescriptor          seam: the owner and access list of an object
//                               held open (tests hand in a descriptor)
//   SystemReadHeldDescriptor    the system's: GetSecurityInfo on the handle
//   RemoveFolderClosedToOthers  removes a folder shown closed to other
//                               accounts, and what is in it, through handles
//
// Every step acts on what is held open, never on a name looked up again:
// the folder is opened once (a link is never entered), shown to be a plain
// folder that only SYSTEM and the Administrators can change, and emptied
// relative to that handle, each child opened by its name inside the held
// folder and deleted through its own handle. A link found inside is never
// followed: it is removed as a link only where its handle shows it to be
// one (Windows), and left otherwise. Windows only.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/LocalMemory.h"

namespace kit {

// The owner and access list of Object (a handle with READ_CONTROL), in
// self-relative form; empty when it cannot be read.
using TReadHeldDescriptor = vcl::TLocalMemory (*)(HANDLE Object);
extern TReadHeldDescriptor ReadHeldDescriptor;
vcl::TLocalMemory SystemReadHeldDescriptor(HANDLE Object);

// Removes Folder (a full path) with everything in it, when it is a plain
// folder, no link (also by ListedAttributes, what the listing of its parent
// said of it), whose descriptor lets nobody but SYSTEM and the
// Administrators change it; a folder that fails any of this is left as it
// is. While it is emptied the folder is held open without leave for others
// to delete or rename it. True when the folder is gone; false when it was
// refused or something in it stays (a link that cannot be shown to be one,
// a file in use): then the folder stays too. Never raises.
bool RemoveFolderClosedToOthers(const std::wstring& Folder, DWORD ListedAttributes) noexcept;

}  // namespace kit
