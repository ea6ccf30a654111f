// The owner of a file or folder compared with the running user.
#include <maker/FileOwner.h>

#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <vcl/KernelHandle.h>
#include <vcl/LocalMemory.h>

#include <windows.h>
// <windows.h> first: aclapi.h needs its types.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace maker {

namespace {

// The token's information of `kind` (TokenUser, TokenOwner); empty when it cannot be read.
std::vector<unsigned char> TokenFacts(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> facts(size);
    if (size == 0 || !GetTokenInformation(token, kind, facts.data(), size, &size))
        facts.clear();
    return facts;
}

}  // namespace

bool MadeByThisUser(const std::string& path)
{
    // The file or folder itself, also when it is a link to another place.
    const vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(path).c_str(), READ_CONTROL,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                              nullptr));
    if (!file)
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    const vcl::TLocalMemory ownDescriptor(descriptor);
    if (!owner)
        return true;

    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    const vcl::TKernelHandle ownToken(token);
    const std::vector<unsigned char> user = TokenFacts(token, TokenUser);
    const std::vector<unsigned char> newOwner = TokenFacts(token, TokenOwner);
    return (!user.empty() && EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
           (!newOwner.empty() && EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(newOwner.data())->Owner));
}

std::string UserSidText()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        throw rtl::Exception("The user of this program cannot be told. " + rtl::SystemErrorText(GetLastError()));
    const vcl::TKernelHandle ownToken(token);
    const std::vector<unsigned char> user = TokenFacts(token, TokenUser);
    wchar_t* text = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text))
        throw rtl::Exception("The user of this program cannot be told. " + rtl::SystemErrorText(GetLastError()));
    const vcl::TLocalMemory ownText(text);
    return rtl::WideToUtf8(text);
}

}  // namespace maker
