#include "LoaderHarness.h"

#include "testsupport/Process.h"
#include "testsupport/Wait.h"
#include "vcl/SetupLock.h"

#include <algorithm>
#include <chrono>
#include <cwctype>

using namespace std::chrono_literals;

namespace loadertest {

void DeleteTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

namespace {

void CollectFiles(const std::wstring& folder, const std::wstring& relative, std::vector<std::wstring>& out)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder + L"\\" + name, relative + name + L"\\", out);
        else
            out.push_back(relative + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring Widen(const std::string& text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::string Narrow(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::wstring> ListFiles(const std::wstring& folder)
{
    std::vector<std::wstring> out;
    CollectFiles(folder, L"", out);
    return out;
}

bool IsFreshFolderName(const std::wstring& name)
{
    return name.size() == 19 && name.rfind(L"tvl", 0) == 0 &&
           std::all_of(name.begin() + 3, name.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

namespace {

// The folders in `folder` whose names the loader gives its fresh folders.
std::vector<std::wstring> LoaderFoldersIn(const std::wstring& folder)
{
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return out;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsFreshFolderName(found.cFileName))
            out.push_back(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return out;
}

}  // namespace

void LoaderFixture::SetUp()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ =
        std::wstring(temp) + L"lumora loader " + std::to_wstring(GetCurrentProcessId()) + L" " + Widen(info->name());
    for (auto& c : root_)
        if (c == L'/')
            c = L'_';
    DeleteTree(root_);
    tmp_ = root_ + L"\\tmp";
    dist_ = root_ + L"\\dist folder";
    record_ = root_ + L"\\record.txt";
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(tmp_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dist_.c_str(), nullptr));
    // The loader (and the stub it starts) inherit these.
    SetEnvironmentVariableW(L"TMP", (tmp_ + L"\\").c_str());
    SetEnvironmentVariableW(L"TEMP", (tmp_ + L"\\").c_str());
    SetEnvironmentVariableW(L"LUMORA_LOADER_STUB_RECORD", record_.c_str());
    adminFoldersBefore_ = LoaderFoldersIn(AdminTempFolder());
}

void LoaderFixture::TearDown()
{
    // The programs this test's loaders started end before their folders go.
    ReleaseStub();
    SetEnvironmentVariableW(L"LUMORA_LOADER_STUB_HOLD", nullptr);
    ReleaseSetupLock();
    EXPECT_TRUE(WaitUntilNoSetupRuns()) << "a setup program of this test still holds the setup lock";
    for (const auto& folder : TempFolders())
        DeleteTree(folder);
    DeleteTree(root_);
}

std::wstring LoaderFixture::StandardLoader() { return testsupport::BuiltProgram(L"TarvelLoadProgram.exe"); }

std::wstring LoaderFixture::MakerLoader() { return testsupport::BuiltProgram(L"TarvelLoadProgramMaker.exe"); }

Bytes LoaderFixture::StubProgram() { return ReadWholeFile(testsupport::BuiltProgram(L"loader_test_stub.exe")); }

std::wstring LoaderFixture::WriteSetupFile(const std::wstring& loader, const Bytes& archive, const Bytes& trailer,
                                           const std::wstring& name)
{
    Bytes file = ReadWholeFile(loader);
    file.insert(file.end(), archive.begin(), archive.end());
    file.insert(file.end(), trailer.begin(), trailer.end());
    std::wstring path = dist_ + L"\\" + name;
    WriteWholeFile(path, file);
    return path;
}

std::wstring LoaderFixture::WriteSelfExtracting(const std::wstring& loader, const Bytes& archive,
                                                const std::string& title, const std::wstring& name)
{
    auto first = static_cast<std::int32_t>(ReadWholeFile(loader).size());
    auto last = static_cast<std::int32_t>(first + archive.size() - 1);
    return WriteSetupFile(loader, archive, BuildTrailer(first, last, 0, 0, title), name);
}

bool LoaderFixture::HoldSetupLock() { return testLock_.Open() == vcl::TSetupLockOpen::Made; }

bool LoaderFixture::PlantSetupLockName(const char* Sddl) { return planted_.emplace(Sddl).Made(); }

bool LoaderFixture::SetupLockHeld()
{
    // Made and let go again at once when nobody held it.
    vcl::TSetupLock lock;
    return lock.Open() != vcl::TSetupLockOpen::Made;
}

bool LoaderFixture::WaitUntilNoSetupRuns() { return testsupport::WaitUntil([] { return !SetupLockHeld(); }, 60s); }

void LoaderFixture::HoldStub()
{
    stubRelease_ = root_ + L"\\release stub";
    DeleteFileW(stubRelease_.c_str());
    SetEnvironmentVariableW(L"LUMORA_LOADER_STUB_HOLD", stubRelease_.c_str());
}

void LoaderFixture::ReleaseStub()
{
    if (!stubRelease_.empty())
        WriteWholeFile(stubRelease_, {});
}

LoaderRun LoaderFixture::Run(const std::wstring& program, const std::wstring& args)
{
    LoaderRun run;
    if (!testLock_.Mutex() && !planted_ && !WaitUntilNoSetupRuns())
        ADD_FAILURE() << "a setup program of an earlier run still holds the setup lock";
    testsupport::ChildProcess loader(program, args, dist_, rights_);
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        if (auto code = loader.Wait(50ms)) {
            run.exitCode = code;
            return run;
        }
        HWND box = testsupport::FindTopLevel(loader.Id(), L"#32770");
        if (!box)
            continue;
        run.boxShown = true;
        run.boxCaption = testsupport::WindowText(box);
        run.boxText = testsupport::MessageBoxText(box);
        if (HWND owner = GetWindow(box, GW_OWNER)) {
            run.ownerClass = testsupport::WindowClass(owner);
            run.ownerCaption = testsupport::WindowText(owner);
            run.ownerHasProgressBar = FindWindowExW(owner, nullptr, L"msctls_progress32", nullptr) != nullptr;
        }
        testsupport::PressDialogButton(box, IDOK);
        run.exitCode = loader.Wait(30s);
        return run;
    }
    return run;
}

std::optional<StubRecord> LoaderFixture::WaitForStub()
{
    // The record appears by a rename; under load Wine may still refuse to open
    // it for a moment after it shows, so the wait is for a complete read.
    Bytes b;
    if (!testsupport::WaitUntil([&] {
            try {
                b = ReadWholeFile(record_);
                return true;
            } catch (const std::runtime_error&) {
                return false;
            }
        }))
        return std::nullopt;
    std::wstring text = Widen(std::string(b.begin(), b.end()));
    StubRecord r;
    std::size_t a = text.find(L'\n');
    std::size_t c = text.find(L'\n', a + 1);
    r.commandLine = text.substr(0, a);
    r.programPath = text.substr(a + 1, c - a - 1);
    r.workingFolder = text.substr(c + 1, text.find(L'\n', c + 1) - c - 1);
    return r;
}

std::vector<std::wstring> LoaderFixture::TempFolders() const
{
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((tmp_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L".." && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                out.push_back(tmp_ + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    for (const auto& folder : LoaderFoldersIn(AdminTempFolder()))
        if (std::find(adminFoldersBefore_.begin(), adminFoldersBefore_.end(), folder) == adminFoldersBefore_.end())
            out.push_back(folder);
    return out;
}

std::wstring LoaderFixture::AdminTempFolder()
{
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    return std::wstring(windows) + L"\\Temp";
}

std::wstring LoaderFixture::SystemFolder()
{
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    return system;
}

std::vector<std::wstring> LoaderFixture::FilesOutsideDist() const
{
    std::vector<std::wstring> out;
    for (const auto& f : ListFiles(root_))
        if (f.rfind(L"dist folder\\", 0) != 0)
            out.push_back(f);
    for (const auto& folder : TempFolders())
        if (folder.rfind(root_ + L"\\", 0) != 0)
            for (const auto& f : ListFiles(folder))
                out.push_back(folder + L"\\" + f);
    return out;
}

}  // namespace loadertest
