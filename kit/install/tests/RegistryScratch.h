// For one test process: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE replaced by
// empty keys of the test's own, so a test sets exactly the values it reads
// without touching the prefix's real ones (or racing other tests for them).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "rtl/Unicode.h"

namespace kittest {

class TRegistryScratch {
public:
    TRegistryScratch()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = L"Software\\LumoraKitTest\\Install_" + rtl::Utf8ToWide(info->name());
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, (scratch_ + L"\\user").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &user_, nullptr);
        RegCreateKeyExW(HKEY_CURRENT_USER, (scratch_ + L"\\machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &machine_, nullptr);
        EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
        EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
    }
    ~TRegistryScratch()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegCloseKey(user_);
        RegCloseKey(machine_);
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
    }
    TRegistryScratch(const TRegistryScratch&) = delete;
    TRegistryScratch& operator=(const TRegistryScratch&) = delete;

private:
    std::wstring scratch_;
    HKEY user_ = nullptr, machine_ = nullptr;
};

}  // namespace kittest
