// What the player's tests share: a copy of the player named like a created
// screensaver in a folder of the test's own, its media file beside it.
//   PlayerTest  the fixture: the folder, the show's settings, the media file
//               and the player started with given arguments
//   Near        colours alike, as screenshot checks compare them
#pragma once

#include <media/MediaFile.h>

#include <rtl/Utf8Path.h>

#include <testsupport/Picture.h>
#include <testsupport/Process.h>
#include <testsupport/TestData.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace playertest {

namespace fs = std::filesystem;

inline constexpr wchar_t kSaverClass[] = L"LumoraScreenSaverWindow";
inline constexpr wchar_t kSaverName[] = L"Sea Screen Saver";

// Two colours (0x00RRGGBB) alike within `tolerance` in each channel, as a
// stretched picture's pixels are to the colour it was made of.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 40)
{
    return testsupport::ColoursNear(a, b, tolerance);
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("lumora-player-") + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(rtl::Utf8Path(testsupport::BuiltFolder()) / "LumoraPlayer.scr", ScreenSaver());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"LUMORA_PLAYER_PCM_FILE", nullptr);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path ScreenSaver() const { return folder_ / (std::wstring(kSaverName) + L".scr"); }
    fs::path MediaFile() const { return folder_ / (std::wstring(kSaverName) + L".smf"); }

    // The show: the pictures in order, stretched over the area, wiped in
    // from the left, one a second.
    media::MediaSettings Settings() const
    {
        media::MediaSettings s;
        s.saverName = "Sea Screen Saver";
        s.originalSize = false;
        s.intervalSeconds = 1;
        s.inOrder = true;
        s.transitions[14] = true;  // WipeLeft
        s.authorUrl = "http://example.org/sea";
        s.company = "Wave Works";
        s.copyright = "(c) 2026 Wave Works";
        return s;
    }
    void WriteShow(const std::string& sound = "",
                   const std::vector<std::string>& pictures = {testsupport::DataPath("pv_quad.bmp"),
                                                               testsupport::DataPath("pv_quad.jpg")})
    {
        WriteShow(Settings(), sound, pictures);
    }
    void WriteShow(media::MediaSettings s, const std::string& sound, const std::vector<std::string>& pictures)
    {
        s.noSound = sound.empty();
        media::WriteMediaFile(rtl::PathToUtf8(MediaFile()), s, pictures, sound);
    }

    std::unique_ptr<testsupport::ChildProcess> Run(const std::wstring& args)
    {
        return std::make_unique<testsupport::ChildProcess>(ScreenSaver().wstring(), args, folder_.wstring());
    }

    fs::path folder_;
};

}  // namespace playertest
