#include "ShowSound.h"

#include "ShowSource.h"

#include <media/WaveLayout.h>
#include <mp3core/Playback.h>
#include <mpegdll/MpegDllApi.h>
#include <mpegplay/MPEGPlay.h>

#include <rtl/FileUtils.h>
#include <rtl/StrUtils.h>
#include <rtl/Unicode.h>

#include <vcl/KernelHandle.h>
#include <vcl/MPlayer.h>
#include <vcl/Timer.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace player {
namespace {

constexpr unsigned kEndPollMs = 250;

std::string SystemFolder()
{
    wchar_t buffer[MAX_PATH + 1]{};
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return {};
    return rtl::WideToUtf8(std::wstring_view(buffer, n));
}

std::string PcmFileForTests()
{
    wchar_t buffer[MAX_PATH + 1]{};
    const DWORD n = GetEnvironmentVariableW(L"LUMORA_PLAYER_PCM_FILE", buffer, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return {};
    return rtl::WideToUtf8(std::wstring_view(buffer, n));
}

// A file in the temporary folder holding given bytes, removed when it goes.
class TemporaryFile {
public:
    TemporaryFile(const std::vector<std::uint8_t>& bytes, std::string_view extension)
    {
        wchar_t folder[MAX_PATH + 1]{};
        const DWORD n = GetTempPathW(MAX_PATH, folder);
        if (n == 0 || n > MAX_PATH)
            throw rtl::Exception("The temporary folder cannot be found");
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && !handle_; ++attempt) {
            const std::string name =
                "LumoraShow" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
            path_ = std::wstring(folder, n) + rtl::Utf8ToWide(name) + rtl::Utf8ToWide(extension);
            handle_.Reset(
                CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        }
        if (!handle_)
            throw rtl::Exception("The sound cannot be written to the temporary folder");
        created_ = true;
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            if (!WriteFile(handle_.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                Remove();
                throw rtl::Exception("The sound cannot be written to the temporary folder");
            }
            done += written;
        }
        handle_.Reset();
    }
    ~TemporaryFile() { Remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string Path() const { return rtl::WideToUtf8(path_); }

private:
    void Remove() noexcept
    {
        handle_.Reset();
        if (created_) {
            DeleteFileW(path_.c_str());
            created_ = false;
        }
    }

    std::wstring path_;
    vcl::TKernelHandle handle_;
    bool created_ = false;
};

// MP3 through the decoder library, fed from memory through its stream mode.
class LibraryMp3Sound final : public ShowSound {
public:
    LibraryMp3Sound(std::vector<std::uint8_t> bytes, const std::string& folder, const std::string& pcmFile)
        : bytes_(std::move(bytes))
    {
        // The library is loaded by its full path in the system folder, never
        // through the search order, which would take one from the current folder.
        player_.PathToDLL = folder;
        player_.LoadDLL();
        player_.FromStream = true;
        player_.OnOpenStream = [this](rtl::TObject*, bool& nonseekable, void*& context) {
            pos_ = 0;
            nonseekable = false;
            context = this;
        };
        player_.OnCloseStream = [](rtl::TObject*, void*) {};
        player_.OnRestartStream = [this](rtl::TObject*, void*, bool& res) {
            pos_ = 0;
            res = true;
        };
        player_.OnReadStream = [this](rtl::TObject*, void*, void* buffer, int count, int& read, bool& res) {
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), bytes_.size() - pos_);
            if (n > 0)
                std::memcpy(buffer, bytes_.data() + pos_, n);
            pos_ += n;
            read = static_cast<int>(n);
            res = true;
        };
        player_.OnSeekStream = [this](rtl::TObject*, void*, int distance, int method, int& res) {
            const std::int64_t base = method == 1   ? static_cast<std::int64_t>(pos_)
                                      : method == 2 ? static_cast<std::int64_t>(bytes_.size())
                                                    : 0;
            const std::int64_t target = base + distance;
            if (target < 0 || target > static_cast<std::int64_t>(bytes_.size())) {
                res = -1;
                return;
            }
            pos_ = static_cast<std::size_t>(target);
            res = static_cast<int>(target);
        };
        player_.OnGetStreamSize = [this](rtl::TObject*, void*, int& res) { res = static_cast<int>(bytes_.size()); };
        if (!pcmFile.empty()) {
            // Decoded once into the file: a loop would fill it without end.
            player_.OutFilename = pcmFile;
            player_.SetOutputDevice(mpegplay::TOutputDevice::pcmfile);
        } else {
            player_.OnPlayEnd = [this](rtl::TObject*) { player_.Restart(); };
        }
        player_.Open();
        player_.StartPos = 0;
        player_.EndPos = player_.StreamLength();
        player_.Play();
    }
    ~LibraryMp3Sound() override
    {
        try {
            if (player_.Opened())
                player_.Close();
            player_.Unload();
        } catch (const std::exception&) {
            // Ending anyway: the library's own failure changes nothing now.
        }
    }
    const char* Player() const override { return "library"; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;  // the library's read position; only its callbacks touch it
    mpegplay::TMPEGPlayer player_;
};

// MP3 through the decoder built into this program.
class BuiltInMp3Sound final : public ShowSound {
public:
    BuiltInMp3Sound(std::vector<std::uint8_t> bytes, const std::string& pcmFile)
        : bytes_(std::move(bytes)), loop_(pcmFile.empty())
    {
        const int opened = playback_.Open(std::make_unique<mp3core::MemoryByteSource>(bytes_));
        if (opened != mpegdll::kErrNone)
            throw rtl::Exception("The sound is no MPEG audio");
        if (!pcmFile.empty())
            playback_.SetOutput(mpegdll::kDevicePcmFile, rtl::Utf8ToWide(pcmFile));
        if (playback_.Play(0, 0, &endFlag_) != mpegdll::kErrNone)
            throw rtl::Exception("The sound cannot be played");
        if (loop_) {
            poll_ = std::make_unique<vcl::TTimer>(nullptr);
            poll_->SetInterval(kEndPollMs);
            poll_->OnTimer = [this](rtl::TObject*) {
                if (std::atomic_ref<std::uint8_t>(endFlag_).load() != 0)
                    playback_.Restart();
            };
        }
    }
    ~BuiltInMp3Sound() override
    {
        poll_.reset();
        playback_.Close();
    }
    const char* Player() const override { return "built-in"; }

private:
    std::vector<std::uint8_t> bytes_;  // the playback reads them: declared first, so it goes last
    std::uint8_t endFlag_ = 0;         // set by the playing thread at the end of a pass
    bool loop_;
    mp3core::Playback playback_;
    std::unique_ptr<vcl::TTimer> poll_;
};

// WAV, MIDI and the rest through MCI, which plays files only.
class MciSound final : public ShowSound {
public:
    MciSound(const std::vector<std::uint8_t>& bytes, std::string_view extension) : file_(bytes, extension)
    {
        player_.FileName = file_.Path();
        player_.Notify = true;
        // The end of a pass plays the sound again. Only a stopped device has
        // come to the end: the open also reports its success, while the
        // first pass plays, and playing again then would cut that pass off
        // (Wine ends it and starts no other).
        player_.OnNotify = [this](rtl::TObject*) {
            if (player_.NotifyValue() == vcl::TMPNotifyValues::nvSuccessful && player_.IsOpen() &&
                player_.Mode() == vcl::TMPModes::mpStopped)
                player_.Play();
        };
        player_.Open();
        player_.Play();
    }
    ~MciSound() override
    {
        try {
            if (player_.IsOpen()) {
                player_.Stop();
                player_.Close();
            }
        } catch (const std::exception&) {
            // The device is closed with the program all the same.
        }
    }
    const char* Player() const override { return "MCI"; }

private:
    TemporaryFile file_;  // declared first: removed only after the player closed it
    vcl::TMediaPlayer player_;
};

}  // namespace

std::unique_ptr<ShowSound> StartShowSound(const std::string& mediaPath, const ShowPlan& plan)
{
    if (!plan.sound)
        return nullptr;
    const std::string pcmFile = PcmFileForTests();
    try {
        std::optional<std::vector<std::uint8_t>> bytes = ReadBody(mediaPath, *plan.sound);
        if (!bytes || bytes->empty())
            return nullptr;
        if (plan.soundKind == media::MediaKind::Mp3) {
            const std::string system = SystemFolder();
            if (!system.empty() && rtl::FileExists(mpegplay::TMPEGPlayer::LibraryPath(system))) {
                try {
                    return std::make_unique<LibraryMp3Sound>(*bytes, system, pcmFile);
                } catch (const std::exception&) {
                    // A library that cannot play it: the built-in decoder can.
                }
            }
            return std::make_unique<BuiltInMp3Sound>(std::move(*bytes), pcmFile);
        }
        std::string extension(media::ExtensionOf(plan.soundKind));
        if (extension.empty())
            extension = rtl::ExtractFileExt(plan.sound->sourcePath);
        if (extension.empty())
            extension = ".wav";
        // A streaming recorder's WAV states no length; MCI reads the sizes
        // the file states, so its copy states the real ones.
        if (plan.soundKind == media::MediaKind::Wave)
            *bytes = media::WithTrueSizes(std::move(*bytes));
        return std::make_unique<MciSound>(*bytes, extension);
    } catch (const std::exception&) {
        return nullptr;  // the show runs silent
    }
}

}  // namespace player
