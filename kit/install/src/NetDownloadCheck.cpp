#include "kit/NetDownloadCheck.h"

#include "kit/DigestList.h"
#include "kit/FileDigest.h"
#include "kit/exceptions_Tarvel.h"

#include "rtl/FileUtils.h"
#include "rtl/ScopeExit.h"
#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"

#include <windows.h>

#include <vector>

namespace kit {

namespace {

std::string RunningProgramFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size())
            return rtl::ExtractFilePath(rtl::WideToUtf8(std::wstring_view(buffer.data(), n)));
        buffer.resize(buffer.size() * 2);
    }
}

// The list's text. Raises EFOpenError when it cannot be opened and
// EDigestListFormat when it is larger than any list the build writes.
std::string ReadDigestListText(const std::string& Path)
{
    const vcl::TKernelHandle file(
        CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        throw rtl::EFOpenError("Cannot open file \"%s\" (error %u)", {Path, GetLastError()});
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size))
        throw rtl::EReadError("Cannot read file \"%s\" (error %u)", {Path, GetLastError()});
    if (static_cast<std::uint64_t>(size.QuadPart) > MaxDigestListSize)
        throw EDigestListFormat(std::string("The digest list is larger than 1 MB"));
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() &&
        (!ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) || read != text.size()))
        throw rtl::EReadError("Cannot read file \"%s\" (error %u)", {Path, GetLastError()});
    return text;
}

void WriteWholeFile(const std::string& Path, std::string_view Text)
{
    const vcl::TKernelHandle file(
        CreateFileW(rtl::Utf8ToWide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        throw rtl::EFCreateError("Cannot create file \"%s\" (error %u)", {Path, GetLastError()});
    DWORD written = 0;
    if (!WriteFile(file.Get(), Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr) ||
        written != Text.size() || !FlushFileBuffers(file.Get()))
        throw rtl::EWriteError("Cannot write file \"%s\" (error %u)", {Path, GetLastError()});
}

// For clean-up on the way out of an error: a path that cannot even be named
// has nothing to delete.
void DeleteQuietly(const std::string& Path) noexcept
{
    try {
        rtl::DeleteFile(Path);
    } catch (const rtl::Exception&) {}
}

}  // namespace

void WriteDigestList(const std::string& BuildFolder, std::span<const std::string> FileNames)
{
    const std::string folder = rtl::IncludeTrailingPathDelimiter(BuildFolder);
    std::vector<TDigestSource> files;
    files.reserve(FileNames.size());
    for (const std::string& name : FileNames) {
        if (name.find_first_of("\\/:") != std::string::npos)
            throw IEInstall(fmt, "The net file %s is not a plain file name and cannot be written to the digest list",
                            {name});
        files.push_back({name, folder + name});
    }
    WriteDigestList(BuildFolder, files);
}

std::string WriteDigestList(const std::string& BuildFolder, std::span<const TDigestSource> Files)
{
    std::vector<DigestEntry> entries;
    entries.reserve(Files.size());
    for (const TDigestSource& file : Files) {
        FileDigest digest;
        try {
            digest = DigestOfFile(file.Path);
        } catch (const rtl::Exception& e) {
            throw IEInstall(fmt, "The digest of the net file %s could not be taken: %s", {file.Name, e.Message()});
        }
        entries.push_back({file.Name, digest.Size, digest.Sha256});
    }
    std::string text;
    try {
        text = EncodeDigestList(entries);
    } catch (const EDigestListFormat& e) {
        throw IEInstall(fmt, "The digest list cannot be written: %s", {e.Message()});
    }

    const std::string target = rtl::IncludeTrailingPathDelimiter(BuildFolder) + DigestListFileName;
    const std::string temporary = target + ".tmp";
    rtl::ScopeExit removeTemporary([&]() noexcept { DeleteQuietly(temporary); });
    try {
        WriteWholeFile(temporary, text);
    } catch (const rtl::Exception& e) {
        throw IEInstall(fmt, "The digest list %s could not be written: %s", {target, e.Message()});
    }
    if (!MoveFileExW(rtl::Utf8ToWide(temporary).c_str(), rtl::Utf8ToWide(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw IEInstall(fmt, "The digest list %s could not be put in place (error %u)", {target, GetLastError()});
    removeTemporary.Release();
    return target;
}

void VerifyNetDownload(const std::string& DownloadedPath, std::string_view FileName, const std::string& ListFolder)
{
    // Whatever goes wrong below, a download that was not found sound is not
    // left where a later step could use it.
    rtl::ScopeExit discardDownload([&]() noexcept { DeleteQuietly(DownloadedPath); });

    const std::string listPath =
        rtl::IncludeTrailingPathDelimiter(ListFolder.empty() ? RunningProgramFolder() : ListFolder) +
        DigestListFileName;
    std::vector<DigestEntry> entries;
    try {
        entries = DecodeDigestList(ReadDigestListText(listPath));
    } catch (const rtl::EFOpenError&) {
        throw IEFileRelated(fmt,
                            "The downloaded file %s cannot be checked because the digest list %s is missing, so it "
                            "was not used",
                            {FileName, listPath});
    } catch (const rtl::Exception& e) {
        throw IEFileRelated(fmt,
                            "The downloaded file %s cannot be checked because the digest list %s is damaged (%s), so "
                            "it was not used",
                            {FileName, listPath, e.Message()});
    }

    const DigestEntry* entry = FindDigestEntry(entries, FileName);
    if (!entry)
        throw IEFileRelated(fmt, "The downloaded file %s is not in the digest list %s, so it was not used",
                            {FileName, listPath});

    FileDigest found;
    try {
        found = DigestOfFile(DownloadedPath);
    } catch (const rtl::Exception& e) {
        throw IEFileRelated(fmt, "The downloaded file %s could not be checked (%s), so it was not used",
                            {FileName, e.Message()});
    }
    if (found.Size != entry->Size)
        throw IEFileRelated(fmt,
                            "The downloaded file %s has %u bytes where %u were expected: it is damaged or not the "
                            "file of this installation, so it was not used",
                            {FileName, found.Size, entry->Size});
    if (found.Sha256 != entry->Digest)
        throw IEFileRelated(fmt,
                            "The downloaded file %s does not match its digest: it is damaged or not the file of "
                            "this installation, so it was not used",
                            {FileName});
    discardDownload.Release();
}

}  // namespace kit
