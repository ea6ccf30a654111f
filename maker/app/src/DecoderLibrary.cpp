// The folder of the MP3 decoder library: beside the program, or the user's own.
#include <maker/DecoderLibrary.h>

#include <project/ProjectFile.h>

#include <rtl/Exception.h>
#include <rtl/FileUtils.h>
#include <rtl/Streams.h>
#include <rtl/Unicode.h>
#include <vcl/Application.h>

#include <windows.h>

#include <algorithm>
#include <shlobj.h>

namespace maker {

namespace {

// `path` opened so that nobody can write, rename or delete it while the
// handle is held, when it holds exactly `bytes`; no handle otherwise.
vcl::TKernelHandle HoldIfItHolds(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    vcl::TKernelHandle file(CreateFileW(rtl::Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart != static_cast<LONGLONG>(bytes.size()))
        return {};
    std::vector<std::uint8_t> held(bytes.size());
    std::size_t done = 0;
    while (done < held.size()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(held.size() - done, 1u << 20));
        if (!ReadFile(file.Get(), held.data() + done, chunk, &read, nullptr) || read == 0)
            return {};
        done += read;
    }
    return held == bytes ? std::move(file) : vcl::TKernelHandle{};
}

}  // namespace

std::string ProgramFolder()
{
    const std::string program = vcl::ProgramFileName();
    if (program.empty())
        throw rtl::Exception("The folder of the running program cannot be found");
    return rtl::ExtractFileDir(program);
}

std::string UserDecoderFolder()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
        throw rtl::Exception("Windows names no folder for the local application data of this user");
    return rtl::WideToUtf8(folder) + "\\Lumora";
}

TDecoderLibrary DecoderLibraryFolder(const std::string& programFolder, const std::function<std::string()>& userFolderOf,
                                     const std::function<std::vector<std::uint8_t>()>& library)
{
    const std::string file(kDecoderLibraryFile);
    if (rtl::FileExists(rtl::IncludeTrailingPathDelimiter(programFolder) + file))
        return {programFolder, {}};
    const std::string userFolder = userFolderOf();
    const std::string copy = rtl::IncludeTrailingPathDelimiter(userFolder) + file;
    const std::vector<std::uint8_t> bytes = library();
    vcl::TKernelHandle held = HoldIfItHolds(copy, bytes);
    if (!held) {
        if (!rtl::DirectoryExists(userFolder) && !rtl::ForceDirectories(userFolder))
            throw rtl::Exception("Could not create the folder " + userFolder);
        project::ReplaceFileWithBytes(copy, bytes);
        held = HoldIfItHolds(copy, bytes);
        if (!held)
            throw rtl::EFCreateError("Cannot create file \"%s\". %s",
                                     {copy, std::string("It was changed while it was being written.")});
    }
    return {userFolder, std::move(held)};
}

}  // namespace maker
