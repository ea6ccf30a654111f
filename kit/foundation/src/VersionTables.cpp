#include "kit/VersionTables.h"

#include <array>

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace kit::version {

std::uint16_t LanguageCode(TLanguage Language)
{
    const auto ordinal = static_cast<unsigned>(Language);
    // The first 33 languages are the primary identifiers 0x0401 to 0x0421.
    if (ordinal <= static_cast<unsigned>(TLanguage::lnBahasa))
        return static_cast<std::uint16_t>(0x0401 + ordinal);
    static constexpr std::array<std::uint16_t, 12> kRest = {0x0804, 0x0807, 0x0809, 0x080A, 0x080C, 0x0810,
                                                            0x0813, 0x0814, 0x0816, 0x081A, 0x0C0C, 0x100C};
    const unsigned index = ordinal - static_cast<unsigned>(TLanguage::lnSimplifiedChinese);
    if (index >= kRest.size())
        throw rtl::Exception("");
    return kRest[index];
}

std::uint16_t CharacterSetCode(TCharacterSet CharacterSet)
{
    static constexpr std::array<std::uint16_t, 12> kCodes = {0,    932,  949,  950,  1200, 1250,
                                                             1251, 1252, 1253, 1254, 1255, 1256};
    const auto ordinal = static_cast<unsigned>(CharacterSet);
    if (ordinal >= kCodes.size())
        throw rtl::Exception("");
    return kCodes[ordinal];
}

std::string StringTablePath(TLanguage Language, TCharacterSet CharacterSet)
{
    return "\\StringFileInfo\\" + rtl::IntToHex(LanguageCode(Language), 4) +
           rtl::IntToHex(CharacterSetCode(CharacterSet), 4) + "\\";
}

std::string FileOSText(std::uint32_t FileOS)
{
    switch (FileOS) {
    case 0x1:
        return "Windows 3.0 or later";
    case 0x2:
        return "16 bit OS/2 Presentation Manager";
    case 0x3:
        return "32 bit OS/2 Presentation Manager";
    case 0x4:
        return "32 bit Windows";
    case 0x10000:
        return "MS-Dos";
    case 0x10001:
        return "Windows 3.0 or later with MS-Dos";
    case 0x10004:
        return "32 bit Windows with MS-Dos";
    case 0x20000:
        return "16 bit OS/2";
    case 0x20002:
        return "16 bit OS/2 with Presentation Manager";
    case 0x30000:
        return "32 bit OS/2";
    case 0x30003:
        return "32 bit OS/2 with Presentation Manager";
    case 0x40000:
        return "Windows NT";
    case 0x40004:
        return "Windows NT with 32 bit Windows";
    default:
        return "Unknown";
    }
}

std::string FileTypeText(std::uint32_t FileType)
{
    switch (FileType) {
    case 1:
        return "Application";
    case 2:
        return "Dynamic-Link Library";
    case 3:
        return "Device Driver";
    case 4:
        return "Font";
    case 5:
        return "Virtual Device Driver";
    case 7:
        return "Static-Link Library";
    default:
        return "Unknown";
    }
}

std::string FileSubTypeText(std::uint32_t FileType, std::uint32_t FileSubType)
{
    if (FileType == 3) {
        static constexpr std::array<const char*, 10> kDrivers = {"Printer", "Keyboard",      "Language", "Display",
                                                                 "Mouse",   "Network",       "System",   "Installable",
                                                                 "Sound",   "Communications"};
        if (FileSubType >= 1 && FileSubType <= kDrivers.size())
            return kDrivers[FileSubType - 1];
        return "Unknown";
    }
    if (FileType == 4) {
        static constexpr std::array<const char*, 3> kFonts = {"Raster", "Vector", "TrueType"};
        if (FileSubType >= 1 && FileSubType <= kFonts.size())
            return kFonts[FileSubType - 1];
        return "Unknown";
    }
    return {};
}

std::string VersionText(std::uint32_t MostSignificant, std::uint32_t LeastSignificant)
{
    return std::to_string(MostSignificant >> 16) + "." + std::to_string(MostSignificant & 0xFFFF) + "." +
           std::to_string(LeastSignificant >> 16) + "." + std::to_string(LeastSignificant & 0xFFFF);
}

}  // namespace kit::version
