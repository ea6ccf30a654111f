// The test of a folder found where a user's build folder goes: which owners
// and rights leave it to that user alone. Read from descriptors as the
// system builds them from their text (Wine keeps no rights of its own to
// show them on a folder).
#include <maker/FileOwner.h>
#include <maker/UserBuildFolder.h>

#include <rtl/Unicode.h>
#include <vcl/LocalMemory.h>

#include <gtest/gtest.h>

#include <windows.h>
// <windows.h> first: sddl.h needs its types.
#include <sddl.h>

#include <string>

namespace {

struct Case {
    const char* what;
    std::string access;  // "{u}" stands for the user
    bool usersAlone;
};

std::string WithUser(std::string access, const std::string& user)
{
    for (std::size_t at = access.find("{u}"); at != std::string::npos; at = access.find("{u}"))
        access.replace(at, 3, user);
    return access;
}

TEST(UserBuildFolderRights, WhatLeavesAFolderToTheUserAlone)
{
    const std::string user = maker::UserSidText();
    const Case cases[] = {
        {"the rights the maker gives", maker::UserBuildFolderAccess("{u}"), true},
        {"a plain folder under Wine", "O:{u}D:(A;OICI;FA;;;SY)(A;OICI;FA;;;{u})(A;OICI;0x1200a9;;;WD)", true},
        {"made by the user in the shared folder, its rights handed down",
         "O:{u}D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;{u})(A;OICIIOID;FA;;;CO)", true},
        {"others denied", "O:{u}D:P(D;OICI;FA;;;WD)(A;OICI;FA;;;{u})", true},
        {"owned by another user", "O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;{u})(A;OICI;FA;;;SY)", false},
        {"owned by the Administrators", "O:BAD:P(A;OICI;FA;;;{u})(A;OICI;FA;;;BA)", false},
        {"users may change what it holds", "O:{u}D:P(A;OICI;FA;;;{u})(A;OICI;0x1301bf;;;BU)", false},
        {"another user has full control", "O:{u}D:P(A;OICI;FA;;;{u})(A;OICI;FA;;;S-1-5-21-1-2-3-1001)", false},
        {"everyone may add a file", "O:{u}D:P(A;OICI;FA;;;{u})(A;;0x2;;;WD)", false},
        {"users may take it over", "O:{u}D:P(A;OICI;FA;;;{u})(A;;WO;;;BU)", false},
        {"what is made inside is handed to users", "O:{u}D:P(A;OICI;FA;;;{u})(A;OICIIO;FW;;;BU)", false},
        {"no owner", "D:P(A;OICI;FA;;;{u})", false},
    };
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(rtl::Utf8ToWide(user).c_str(), &sid));
    const vcl::TLocalMemory ownSid(sid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string access = WithUser(c.access, user);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(rtl::Utf8ToWide(access).c_str(),
                                                                         SDDL_REVISION_1, &descriptor, nullptr))
            << access;
        const vcl::TLocalMemory ownDescriptor(descriptor);
        EXPECT_EQ(maker::IsUsersAlone(descriptor, sid), c.usersAlone) << access;
    }

    // No access list at all lets anyone do anything (built by hand: Wine reads
    // the text for it as an empty list).
    SECURITY_DESCRIPTOR open{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, sid, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    EXPECT_FALSE(maker::IsUsersAlone(&open, sid));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, FALSE, nullptr, FALSE));
    EXPECT_FALSE(maker::IsUsersAlone(&open, sid));
}

// The rights of the folder the maker makes, as text: the user owns it; the
// user, SYSTEM and the Administrators have full control of it and of all it
// holds; nothing comes from the folder above.
TEST(UserBuildFolderRights, TheRightsTheMakerGives)
{
    EXPECT_EQ(maker::UserBuildFolderAccess("S-1-5-21-7-8-9-1004"),
              "O:S-1-5-21-7-8-9-1004D:P(A;OICI;FA;;;S-1-5-21-7-8-9-1004)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

}  // namespace
