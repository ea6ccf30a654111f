// The COM security an elevated program sets for itself. Wine accepts
// CoInitializeSecurity and applies nothing, so the settings are read from
// what reaches the call; that the programs make it at their start is shown
// by tests/shipped.
#include <rtl/Unicode.h>
#include <vcl/ComSecurity.h>

#include <gtest/gtest.h>

#include <objbase.h>
#include <sddl.h>

#include <string>

namespace {

std::string DescriptorText(PSECURITY_DESCRIPTOR Descriptor)
{
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            Descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            &text, nullptr))
        return "<none>";
    const std::string result = rtl::WideToUtf8(text);
    LocalFree(text);
    return result;
}

TEST(ComSecurity, CustomMarshallingOffIdentifyOnlyAndOnlyAdministratorsCallIn)
{
    int calls = 0;
    std::string descriptor;
    DWORD authentication = 0, impersonation = 0, capabilities = 0;
    const HRESULT answer = vcl::SetElevatedComSecurity([&](vcl::TComSecurity& Settings) -> HRESULT {
        ++calls;
        EXPECT_TRUE(IsValidSecurityDescriptor(Settings.Descriptor()));
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(Settings.Descriptor(), &control, &revision);
        EXPECT_EQ(control & SE_SELF_RELATIVE, 0) << "COM takes an absolute descriptor";
        descriptor = DescriptorText(Settings.Descriptor());
        authentication = Settings.AuthenticationLevel;
        impersonation = Settings.ImpersonationLevel;
        capabilities = Settings.Capabilities;
        return RPC_E_TOO_LATE;
    });
    EXPECT_EQ(answer, RPC_E_TOO_LATE) << "the call's answer is handed back";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capabilities, static_cast<DWORD>(EOAC_NO_CUSTOM_MARSHAL));
    EXPECT_EQ(impersonation, static_cast<DWORD>(RPC_C_IMP_LEVEL_IDENTIFY));
    EXPECT_EQ(authentication, static_cast<DWORD>(RPC_C_AUTHN_LEVEL_DEFAULT));
    // Owned by Administrators; calls in (execute, from this machine) for
    // SYSTEM and Administrators, nobody else.
    EXPECT_EQ(descriptor, "O:BAG:BAD:(A;;CCDC;;;SY)(A;;CCDC;;;BA)");
}

}  // namespace
