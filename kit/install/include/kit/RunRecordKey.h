// The run record's key (kit/RunRecord.h), closed to other users: the record
// names the folders and files a run writes, and a killed run's record names
// them long after the run, so nobody but SYSTEM and the Administrators may
// even read it.
//
//   RunRecordAccess    the key's rights, as a security descriptor string
//   TRecordKeyCalls    seams: the registry calls that make the key and give
//                      an existing one its rights (tests record the
//                      descriptors passed: Wine keeps no key's rights)
//   MakeRunRecordKey   the key made with its rights, or given them
//
// Windows only.
#pragma once

#include <windows.h>

#include <string>

namespace kit {

// Full control for SYSTEM and the Administrators, handed down to subkeys;
// protected (nothing comes from the parent key, whose rights let every user
// read), and owned by the Administrators. Nobody else may read it.
inline constexpr const char* RunRecordAccess = "O:BAD:P(A;CI;KA;;;SY)(A;CI;KA;;;BA)";

struct TRecordKeyCalls {
    // RegCreateKeyExW of the key Name below the open key Parent, with
    // Attributes; the key is opened for setting values and rights.
    LONG (*Create)(HKEY Parent, const std::wstring& Name, SECURITY_ATTRIBUTES* Attributes, HKEY* Key,
                   DWORD* Disposition);
    // The owner and protected access list of Descriptor given to the open
    // key Key.
    LONG (*Secure)(HKEY Key, PSECURITY_DESCRIPTOR Descriptor);
};
extern TRecordKeyCalls RecordKeyCalls;
LONG SystemCreateRecordKey(HKEY Parent, const std::wstring& Name, SECURITY_ATTRIBUTES* Attributes, HKEY* Key,
                           DWORD* Disposition);
LONG SystemSecureRecordKey(HKEY Key, PSECURITY_DESCRIPTOR Descriptor);

// Makes the record's key (RunRecordKey) with the rights of RunRecordAccess;
// a key that is there already is given those rights. False when the key
// could not be made, or kept other rights.
bool MakeRunRecordKey() noexcept;

}  // namespace kit
