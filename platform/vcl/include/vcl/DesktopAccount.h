// Whose desktop a program runs on. A standard user who types an
// administrator's password at the consent prompt starts the elevated program
// as that administrator, on the standard user's own desktop: settings meant
// for "the user" belong to the account of the desktop, not to this process's.
//
//   TDesktopAccount        the desktop's account as this process sees it
//   TDesktopAccountLookup  how a program asks (tests put a stand-in there)
//   LookUpDesktopAccount   the real one: the account of the shell's process
//   ProcessAccountSid      the account a process runs as, by its id
//   SessionListAccountSid  the same, from the session's process list
//   TDesktopSettingsKey    where an account's "Control Panel\Desktop" lies
//   DesktopSettingsOf      that key for the desktop's account
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace vcl {

struct TDesktopAccount {
    // True when the desktop belongs to this process's own account, and when
    // no shell runs on it (there is then no other account to serve).
    bool Own = true;
    // Another account's security identifier as text ("S-1-5-21-..."); empty
    // for this process's own account, and when the other account's could not
    // be read.
    std::string Sid;
};

using TDesktopAccountLookup = std::function<TDesktopAccount()>;

// The account of the process that owns the shell's desktop window, compared
// with this process's own. A shell whose account cannot be read by any means
// counts as another account's: this process can always read its own.
TDesktopAccount LookUpDesktopAccount() noexcept;

// The account the process runs as: read from its token when this process may
// open it, else from the session's process list (an administrator may not
// open another account's processes, but may read the list). Empty when
// neither tells.
std::string ProcessAccountSid(DWORD ProcessId);
std::string SessionListAccountSid(DWORD ProcessId);

struct TDesktopSettingsKey {
    HKEY Root = nullptr;
    // From Root, with a leading backslash (vcl::TRegistry's absolute form).
    std::string Path;
};

// HKEY_CURRENT_USER\Control Panel\Desktop for this process's own account;
// HKEY_USERS\<SID>\Control Panel\Desktop for another account whose settings
// are loaded (they are while it has a desktop). Nothing for another account
// whose SID is unknown, is not a plain SID, or whose settings are not loaded.
std::optional<TDesktopSettingsKey> DesktopSettingsOf(const TDesktopAccount& Account);

}  // namespace vcl
