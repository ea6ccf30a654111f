#include "kit/cmp_TVersion.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/Unicode.h"
#include "vcl/KernelHandle.h"

namespace kit {
namespace {

std::string OwnFileName()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return rtl::WideToUtf8(std::wstring_view(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

// A string entry of the block, nullopt when it is missing.
std::optional<std::string> QueryString(const std::vector<BYTE>& block, const std::wstring& path)
{
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return std::nullopt;
    std::wstring_view text(static_cast<const wchar_t*>(value), length);
    const auto end = text.find(L'\0');
    if (end != std::wstring_view::npos)
        text = text.substr(0, end);
    return rtl::WideToUtf8(text);
}

// The file facts of the decisions, read from disk through VersionReader.
class DiskFacts : public TOverwriteFacts {
public:
    bool FileExists(const std::string& Path) override
    {
        try {
            const DWORD attributes = GetFileAttributesW(rtl::Utf8ToWide(Path).c_str());
            return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        } catch (const rtl::EConvertError&) {
            return false;
        }
    }
    std::string FileVersion(const std::string& Path) override
    {
        VersionReader().SetFileName(Path);
        return VersionReader().VersionInfo().FileVersion;
    }
    std::optional<double> FileDate(const std::string& Path) override { return FileDateStamp(Path); }
};

}  // namespace

TVersionResource::TVersionResource(rtl::TComponent* Owner) : rtl::TComponent(Owner)
{
    fileName_ = OwnFileName();
    if (!HasState(rtl::csLoading))
        ReadVersion();
}

void TVersionResource::SetFileName(std::string_view Value)
{
    fileName_ = Value;
    if (!HasState(rtl::csLoading))
        ReadVersion();
}

void TVersionResource::SetLanguage(TLanguage Value)
{
    language_ = Value;
    if (!HasState(rtl::csLoading))
        ReadVersion();
}

void TVersionResource::SetCharacterSet(TCharacterSet Value)
{
    characterSet_ = Value;
    if (!HasState(rtl::csLoading))
        ReadVersion();
}

void TVersionResource::Loaded()
{
    rtl::TComponent::Loaded();
    ReadVersion();
}

void TVersionResource::ReadVersion()
{
    info_ = TVersionInfo{};
    std::wstring file;
    try {
        file = rtl::Utf8ToWide(fileName_);
    } catch (const rtl::EConvertError&) {
        return;
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return;

    void* fixedValue = nullptr;
    UINT fixedLength = 0;
    if (!VerQueryValueW(block.data(), L"\\", &fixedValue, &fixedLength) || !fixedValue ||
        fixedLength < sizeof(VS_FIXEDFILEINFO))
        return;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, fixedValue, sizeof fixed);
    info_.FileVersion = version::VersionText(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
    info_.ProductVersion = version::VersionText(fixed.dwProductVersionMS, fixed.dwProductVersionLS);
    info_.FileOS = version::FileOSText(fixed.dwFileOS);
    info_.FileType = version::FileTypeText(fixed.dwFileType);
    info_.FileSubType = version::FileSubTypeText(fixed.dwFileType, fixed.dwFileSubtype);

    // Only the one language and character set chosen is read; the enumerations
    // cannot hold other values, so the path is always formed.
    const std::wstring table = rtl::Utf8ToWide(version::StringTablePath(language_, characterSet_));
    const struct {
        const wchar_t* key;
        std::string TVersionInfo::*field;
    } entries[] = {
        {L"Comment", &TVersionInfo::Comment},
        {L"CompanyName", &TVersionInfo::CompanyName},
        {L"FileDescription", &TVersionInfo::FileDescription},
        {L"InternalName", &TVersionInfo::InternalName},
        {L"LegalCopyright", &TVersionInfo::LegalCopyright},
        {L"LegalTradeMarks", &TVersionInfo::LegalTradeMarks},
        {L"OriginalFileName", &TVersionInfo::OriginalFileName},
        {L"PrivateBuild", &TVersionInfo::PrivateBuild},
        {L"ProductName", &TVersionInfo::ProductName},
        {L"ProductVersion", &TVersionInfo::ProductVersion},
        {L"SpecialBuild", &TVersionInfo::SpecialBuild},
    };
    for (const auto& entry : entries)
        if (auto value = QueryString(block, table + entry.key))
            info_.*entry.field = std::move(*value);
    // Resource compilers write the comment under the key "Comments".
    if (info_.Comment.empty())
        if (auto value = QueryString(block, table + L"Comments"))
            info_.Comment = std::move(*value);
}

std::uint8_t TVersionResource::CompareVersions(std::string_view A, std::string_view B)
{
    return kit::CompareVersions(A, B);
}

TOverwriteDecision TVersionResource::IsFileNewerByName(const std::string& FileA, const std::string& FileB,
                                                       TOverwriteType Mode)
{
    DiskFacts facts;
    return DecideOverwriteByName(FileA, FileB, Mode, facts);
}

TOverwriteDecision TVersionResource::CompareForOverwrite(std::string_view Version, const std::string& DestFile,
                                                         TOverwriteType Mode, rtl::TDateTime Date)
{
    DiskFacts facts;
    return DecideOverwrite(Version, DestFile, Mode, Date, facts);
}

TVersionResource& VersionReader()
{
    static const std::unique_ptr<TVersionResource> reader = std::make_unique<TVersionResource>(nullptr);
    return *reader;
}

std::optional<rtl::TDateTime> FileDateStamp(const std::string& FileName)
{
    std::wstring name;
    try {
        name = rtl::Utf8ToWide(FileName);
    } catch (const rtl::EConvertError&) {
        return std::nullopt;
    }
    const vcl::TKernelHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    FILETIME written{}, local{};
    WORD dosDate = 0, dosTime = 0;
    if (!GetFileTime(file.Get(), nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        return std::nullopt;
    return rtl::TryFileDateToDateTime((static_cast<std::uint32_t>(dosDate) << 16) | dosTime);
}

}  // namespace kit
