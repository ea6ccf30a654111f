// Another account with a desktop, as far as the registry shows one: Windows
// holds the settings of every account that has logged on under
// HKEY_USERS\<its SID>. Wine has one account only but lets a test make such
// a key; the object deletes it again. Header-only.
//   TStandInAccount   HKEY_USERS\<Sid>\Control Panel\Desktop for the test's life
#pragma once

#include <rtl/Unicode.h>

#include <windows.h>

#include <optional>
#include <string>

namespace testsupport {

class TStandInAccount {
public:
    static constexpr const char* Sid = "S-1-5-21-1111111111-2222222222-3333333333-1001";
    static constexpr const wchar_t* DesktopKey =
        L"S-1-5-21-1111111111-2222222222-3333333333-1001\\Control Panel\\Desktop";

    // With its settings loaded (the key made), or without (an account whose
    // settings are not there).
    explicit TStandInAccount(bool Loaded = true)
    {
        Remove();
        HKEY key = nullptr;
        if (Loaded && RegCreateKeyExW(HKEY_USERS, DesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
                          ERROR_SUCCESS)
            RegCloseKey(key);
    }
    ~TStandInAccount() { Remove(); }
    TStandInAccount(const TStandInAccount&) = delete;
    TStandInAccount& operator=(const TStandInAccount&) = delete;

    // A text value of its "Control Panel\Desktop"; nothing when absent.
    static std::optional<std::string> DesktopValue(const wchar_t* Name)
    {
        wchar_t buffer[1024];
        DWORD size = sizeof(buffer);
        if (RegGetValueW(HKEY_USERS, DesktopKey, Name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return rtl::WideToUtf8(buffer);
    }

    static void SetDesktopValue(const wchar_t* Name, const std::string& Value)
    {
        const std::wstring text = rtl::Utf8ToWide(Value);
        RegSetKeyValueW(HKEY_USERS, DesktopKey, Name, REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    // Whether anything of the account is under HKEY_USERS.
    static bool Present()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_USERS, Wide().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    static std::wstring Wide() { return rtl::Utf8ToWide(Sid); }
    // RegDeleteTreeW empties the key; RegDeleteKeyW then deletes it.
    static void Remove()
    {
        RegDeleteTreeW(HKEY_USERS, Wide().c_str());
        RegDeleteKeyW(HKEY_USERS, Wide().c_str());
    }
};

}  // namespace testsupport
