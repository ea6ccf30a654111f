// The rights the setup gives the programs' folder, the maker's folder and
// its shared folders: each descriptor read entry by entry, and no user may
// add a folder beside a program another account runs; new folders made with them
// (of a folder's rights Wine keeps only whether others may use it, which it
// shows as an entry for Everyone); existing folders given the Administrators
// as owner, then the rights; what stops the installation; and the moment in
// the run at which the form applies them.
#include "setup/FolderRights.h"
#include "setup/package.h"

#include <kit/cmp_TInstall.h>
#include <maker/LumNames.h>
#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Unicode.h>
#include <rtl/Utf8Path.h>
#include <vcl/Application.h>
#include <vcl/CommandLine.h>
#include <vcl/MessageDialog.h>
#include <wizard/DialogUnits.h>
#include <wizard/PageUnits.h>

#include <gtest/gtest.h>

#include <windows.h>
// <windows.h> first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TLocalFree {
    void operator()(void* Memory) const noexcept { LocalFree(Memory); }
};

// One entry of a folder's rights: whom (as the descriptor strings name
// them), what, and how it is passed on to what the folder holds.
struct Entry {
    std::string Trustee;
    ACCESS_MASK Mask;
    BYTE Flags;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.Trustee << " mask 0x" << std::hex << e.Mask << " flags 0x" << int(e.Flags) << std::dec;
}

std::string TrusteeName(PSID Sid)
{
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(Sid, &text))
        return "?";
    const std::unique_ptr<void, TLocalFree> own(text);
    const std::wstring sid = text;
    const struct {
        const wchar_t* Sid;
        const char* Name;
    } known[] = {{L"S-1-5-18", "SYSTEM"},         {L"S-1-5-32-544", "Administrators"}, {L"S-1-5-32-545", "Users"},
                 {L"S-1-3-0", "CREATOR OWNER"}, {L"S-1-1-0", "Everyone"},            {L"S-1-5-11", "Authenticated Users"}};
    for (const auto& k : known)
        if (sid == k.Sid)
            return k.Name;
    return rtl::WideToUtf8(sid);
}

std::vector<Entry> EntriesOf(PACL Dacl)
{
    std::vector<Entry> entries;
    for (DWORD i = 0; Dacl && i < Dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(Dacl, i, &ace))
            break;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        entries.push_back({TrusteeName(const_cast<DWORD*>(&allowed->SidStart)), allowed->Mask, allowed->Header.AceFlags});
    }
    return entries;
}

// The entries of a descriptor string, and whether it keeps out the rights
// of the folder above.
std::vector<Entry> EntriesOf(std::wstring_view Access, bool& Protected)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(std::wstring(Access).c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    const std::unique_ptr<void, TLocalFree> own(descriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    Protected = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    return EntriesOf(dacl);
}

// The rights of a folder as Windows (here: Wine) reports them.
std::vector<Entry> ReadBack(const std::string& Folder)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(rtl::Utf8ToWide(Folder).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS))
        << Folder;
    const std::unique_ptr<void, TLocalFree> own(descriptor);
    return EntriesOf(dacl);
}

bool AnyFor(const std::vector<Entry>& Entries, std::string_view Trustee)
{
    for (const Entry& e : Entries)
        if (e.Trustee == Trustee)
            return true;
    return false;
}

// A protected list of rights as a descriptor string ("D:P(...)").
std::wstring AsAccessString(PACL Dacl)
{
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, Dacl, FALSE);
    SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(&descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return L"?";
    const std::unique_ptr<void, TLocalFree> own(text);
    return text;
}

// The same descriptor string as Windows writes it back.
std::wstring Normalized(std::wstring_view Access)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(std::wstring(Access).c_str(), SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    const std::unique_ptr<void, TLocalFree> own(descriptor);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    return AsAccessString(dacl);
}

// What an existing folder was given, in the order given.
struct Recorder {
    struct Call {
        std::wstring Path;
        std::string Owner;     // "" when not set
        std::wstring Access;   // "" when not set
    };
    std::vector<Call> Calls;
    DWORD Answer = ERROR_SUCCESS;
    setup::TSetFolderSecurity Function()
    {
        return [this](const std::wstring& Path, PSID Owner, PACL Dacl) {
            Calls.push_back({Path, Owner ? TrusteeName(Owner) : "", Dacl ? AsAccessString(Dacl) : L""});
            return Answer;
        };
    }
};

std::string FreshFolder(const std::string& Name)
{
    const std::string folder = "C:\\setuptest-rights\\" + Name;
    std::error_code ec;
    fs::remove_all(rtl::Utf8Path(folder), ec);
    fs::create_directories(rtl::Utf8Path(folder), ec);
    return folder;
}

std::string Refusal(const setup::TFolderRights& Rights, const setup::TSetFolderSecurity& Set)
{
    try {
        setup::ApplyFolderRights(Rights, Set);
    } catch (const rtl::Exception& E) {
        return E.what();
    }
    return "";
}

constexpr ACCESS_MASK kFull = FILE_ALL_ACCESS;
constexpr ACCESS_MASK kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr BYTE kPassedOn = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
constexpr BYTE kOnlyPassedOn = kPassedOn | INHERIT_ONLY_ACE;

TEST(SetupFolderRights, EachFolderAndItsRights)
{
    const std::vector<setup::TFolderRights> folders =
        setup::ProductFolders("C:\\Program Files\\Lumora", "C:\\Lumora");
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0].Folder, "C:\\Program Files\\Lumora");
    // The folders the maker uses, by its own names.
    EXPECT_EQ(folders[1].Folder + "\\", maker::kRootFolder);
    EXPECT_EQ(folders[2].Folder + "\\", maker::kWorkFolder);
    EXPECT_EQ(folders[3].Folder + "\\", maker::kDefaultResultFolder);

    const Entry system{"SYSTEM", kFull, kPassedOn}, administrators{"Administrators", kFull, kPassedOn},
        creator{"CREATOR OWNER", kFull, kOnlyPassedOn};
    const std::vector<std::vector<Entry>> expected = {
        {system, administrators, {"Users", kReadAndRun, kPassedOn}},
        {system, administrators, {"Users", kReadAndRun, kPassedOn}, {"Users", FILE_ADD_SUBDIRECTORY, 0}, creator},
        {system, administrators, {"Users", kReadAndRun | FILE_ADD_SUBDIRECTORY, 0}, creator},
        {system, administrators, {"Users", kReadAndRun, kPassedOn}, {"Users", FILE_ADD_FILE, 0}, creator},
    };
    // What no user may do to what another user, or the setup, put there.
    constexpr ACCESS_MASK kChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                     FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].Folder);
        bool isProtected = false;
        const std::vector<Entry> entries = EntriesOf(folders[i].Access, isProtected);
        EXPECT_TRUE(isProtected) << "the rights of the folder above are kept out";
        EXPECT_EQ(entries, expected[i]);
        for (const Entry& e : entries) {
            if (e.Trustee == "SYSTEM" || e.Trustee == "Administrators" || e.Trustee == "CREATOR OWNER")
                continue;
            EXPECT_EQ(e.Mask & (FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER), 0u) << e;
            if (e.Flags & kPassedOn) {
                EXPECT_EQ(e.Mask & kChanges, 0u) << e;
            }
        }
    }
}

// Windows looks for the side-by-side assemblies a program's manifest names
// in "<program>.exe.local" beside it first: no account but the
// administrators adds a folder (or, to the programs, a file) where a program
// lies that another account runs, that is the programs' folder and the
// result folder that holds the users' setups.
TEST(SetupFolderRights, NoUserAddsAFolderBesideAProgramAnotherAccountRuns)
{
    const std::vector<setup::TFolderRights> folders =
        setup::ProductFolders("C:\\Program Files\\Lumora", "C:\\Lumora");
    const struct {
        std::size_t Index;
        ACCESS_MASK Refused;
    } guarded[] = {
        {0, FILE_ADD_SUBDIRECTORY | FILE_ADD_FILE | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL},
        {3, FILE_ADD_SUBDIRECTORY | GENERIC_WRITE | GENERIC_ALL},
    };
    for (const auto& g : guarded) {
        SCOPED_TRACE(folders[g.Index].Folder);
        bool isProtected = false;
        for (const Entry& e : EntriesOf(folders[g.Index].Access, isProtected)) {
            // CREATOR OWNER stands for whoever made an item, which no user
            // can make here but a file in the result folder.
            if (e.Trustee == "SYSTEM" || e.Trustee == "Administrators" || e.Trustee == "CREATOR OWNER")
                continue;
            EXPECT_EQ(e.Mask & g.Refused, 0u) << e;
        }
        EXPECT_TRUE(isProtected);
    }
}

// A new folder gets the rights when it is made; Wine keeps of them that
// Everyone has no rights to it, which a folder made plainly does have there.
TEST(SetupFolderRights, NewFoldersAreMadeWithTheirRights)
{
    const std::string base = FreshFolder("new");
    const std::string root = base + "\\Lumora";
    Recorder existing;
    for (const setup::TFolderRights& rights : setup::ProductFolders(base + "\\Programs", root)) {
        SCOPED_TRACE(rights.Folder);
        EXPECT_EQ(Refusal(rights, existing.Function()), "");
        EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(rights.Folder)));
        EXPECT_FALSE(AnyFor(ReadBack(rights.Folder), "Everyone"));
    }
    EXPECT_TRUE(existing.Calls.empty()) << "a new folder is not set again";

    const std::string plain = root + "\\plain";
    ASSERT_TRUE(CreateDirectoryW(rtl::Utf8ToWide(plain).c_str(), nullptr));
    EXPECT_TRUE(AnyFor(ReadBack(plain), "Everyone")) << "Wine shows nothing to tell the folders apart";
}

// An existing folder (an earlier installation's, or one somebody made
// before the setup ran) gets the Administrators as its owner, then the
// rights; through Windows' own call, it goes without an error.
TEST(SetupFolderRights, ExistingFoldersGetTheAdministratorsAsOwnerThenTheirRights)
{
    const std::string base = FreshFolder("existing");
    const std::vector<setup::TFolderRights> folders = setup::ProductFolders(base + "\\Programs", base + "\\Lumora");
    for (const setup::TFolderRights& rights : folders)
        ASSERT_TRUE(CreateDirectoryW(rtl::Utf8ToWide(rights.Folder).c_str(), nullptr));
    Recorder existing;
    for (const setup::TFolderRights& rights : folders) {
        SCOPED_TRACE(rights.Folder);
        existing.Calls.clear();
        EXPECT_EQ(Refusal(rights, existing.Function()), "");
        ASSERT_EQ(existing.Calls.size(), 2u);
        EXPECT_EQ(existing.Calls[0].Path, rtl::Utf8ToWide(rights.Folder));
        EXPECT_EQ(existing.Calls[0].Owner, "Administrators");
        EXPECT_EQ(existing.Calls[0].Access, L"");
        EXPECT_EQ(existing.Calls[1].Path, rtl::Utf8ToWide(rights.Folder));
        EXPECT_EQ(existing.Calls[1].Owner, "");
        EXPECT_EQ(existing.Calls[1].Access, Normalized(rights.Access));
        EXPECT_EQ(Refusal(rights, setup::SetNamedFolderSecurity), "");
    }
}

// What stops the installation, naming the folder in the system's words: a
// file or a link where a folder goes, a folder that cannot be made, and an
// owner or rights that cannot be given.
TEST(SetupFolderRights, WhatCannotBeAFolderWithTheseRightsStopsTheInstallation)
{
    const std::string root = FreshFolder("refused");
    const std::string file = root + "\\Work";
    std::ofstream(rtl::Utf8Path(file)) << "a file";
    Recorder existing;
    EXPECT_EQ(Refusal({file, setup::kWorkFolderAccess}, existing.Function()),
              file + " is a file, where the setup makes a folder. Remove the file and run the setup again.");
    const std::string deep = root + "\\not there\\Lumora";
    EXPECT_EQ(Refusal({deep, setup::kProductFolderAccess}, existing.Function())
                  .rfind("The folder " + deep + " cannot be made. ", 0),
              0u);
    EXPECT_TRUE(existing.Calls.empty());

    // A link to another place, where the system lets this test make one
    // (Wine answers that it made it, and makes none).
    const std::string elsewhere = FreshFolder("elsewhere");
    const std::string link = root + "\\Result";
    const std::wstring wideLink = rtl::Utf8ToWide(link);
    CreateSymbolicLinkW(wideLink.c_str(), rtl::Utf8ToWide(elsewhere).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    if (const DWORD named = GetFileAttributesW(wideLink.c_str());
        named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT)) {
        EXPECT_EQ(Refusal({link, setup::kResultFolderAccess}, existing.Function()),
                  link + " is a link to another place, not a folder of its own. Remove the link and run the setup "
                         "again.");
        EXPECT_TRUE(existing.Calls.empty());
    }

    const std::string folder = root + "\\Lumora";
    ASSERT_TRUE(CreateDirectoryW(rtl::Utf8ToWide(folder).c_str(), nullptr));
    const std::string kAccessDenied = rtl::SystemErrorText(ERROR_ACCESS_DENIED);  // as the system says it
    existing.Answer = ERROR_ACCESS_DENIED;
    EXPECT_EQ(Refusal({folder, setup::kProductFolderAccess}, existing.Function()),
              "The folder " + folder + " cannot be given the Administrators as its owner. " + kAccessDenied);
    EXPECT_EQ(existing.Calls.size(), 1u) << "no rights without the owner";
    existing.Calls.clear();
    setup::TSetFolderSecurity ownerOnly = [&](const std::wstring& Path, PSID Owner, PACL Dacl) {
        return Owner ? ERROR_SUCCESS : existing.Function()(Path, Owner, Dacl);
    };
    EXPECT_EQ(Refusal({folder, setup::kProductFolderAccess}, ownerOnly),
              "The folder " + folder + " cannot be given its rights. " + kAccessDenied);
}

// The form applies the rights to the folders of the product: the programs'
// folder it installs into and the maker's folder with its build and result
// folders (the end-to-end test shows that this comes when the run turns to
// its files, before the first file is copied).
TEST(SetupFolderRights, TheFormAppliesTheRightsToTheFoldersOfTheProduct)
{
    vcl::Application->Initialize();
    vcl::SetCommandLineForTests("SetupLumora.exe");
    wizard::TDialogUnits units({wizard::FrameworkUnits(), wizard::PageUnits()});
    vcl::TMessageDialogScript dialogs;
    std::unique_ptr<setup::TMainForm> form(vcl::MakeForm<setup::TMainForm>(nullptr, std::string("Z:\\stage")));
    ASSERT_TRUE(static_cast<bool>(form->Install1->OnBeforeInstallObjects));

    const std::string base = FreshFolder("form");
    form->Install1->SetDestDirType(nullptr);
    form->Install1->SetDestDir(base + "\\Programs");
    const std::string root = base + "\\Lumora";
    Recorder existing;
    form->SetFolderSecurity = existing.Function();
    form->ProtectProductFolders(root);
    for (const std::string& folder : {base + "\\Programs", root, root + "\\Work", root + "\\Result"})
        EXPECT_TRUE(fs::is_directory(rtl::Utf8Path(folder))) << folder;
    EXPECT_TRUE(existing.Calls.empty());
    // Again, as on an update: each folder is set.
    form->ProtectProductFolders(root);
    ASSERT_EQ(existing.Calls.size(), 8u);
    EXPECT_EQ(existing.Calls[1].Path, rtl::Utf8ToWide(base + "\\Programs"));
    EXPECT_EQ(existing.Calls[1].Access, Normalized(setup::kProgramFolderAccess));
    EXPECT_EQ(existing.Calls[3].Access, Normalized(setup::kProductFolderAccess));
    EXPECT_EQ(existing.Calls[5].Access, Normalized(setup::kWorkFolderAccess));
    EXPECT_EQ(existing.Calls[7].Access, Normalized(setup::kResultFolderAccess));
    form.reset();
    vcl::SetCommandLineForTests(std::nullopt);
}

}  // namespace
