// Pictures and sounds that users bring, made by the tests themselves from
// the small files in tests/data: the odd ones the show cannot use, and the
// sounds of unusual make that it plays.
//   OddFile            one of them: a file name and its bytes
//   UnreadablePictures the pictures no decoder can show (RLE BMP, empty,
//                      truncated JPEG, PNG named .jpg)
//   MpegAudioFrames    frames of MPEG audio of any layer, of silence
//   Id3v2Tag           an ID3v2 tag of a given size, as a tag with a cover
//                      picture is to a reader of MPEG audio
//   WaveFile           a RIFF WAVE file of any sound format
//   StreamedWave       one whose RIFF and data sizes say "unknown length"
//   UnplayableSounds   the sounds the installed screensaver cannot play (empty,
//                      corrupt, cut, MPEG audio Layers I and II, sound too far
//                      in, WAV formats Windows has no codec for)
//   PlayableSounds     sounds it plays that are more than a plain MP3 or WAV:
//                      MP3 behind several tags, a large cover picture or other
//                      data, and a WAV file of every format Windows plays
//   WriteOddFile       writes one into a folder
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/TestData.h"

namespace testsupport {

using OddBytes = std::vector<std::uint8_t>;

struct OddFile {
    std::string name;  // the file name it is written under
    OddBytes bytes;
    std::string why;  // a word of the refusal that names the fault
};

inline OddBytes ReadTestData(const std::string& name)
{
    std::ifstream in(DataPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 4 x 4 BMP of 8 bits a pixel, compressed with RLE8.
inline OddBytes RleBitmap()
{
    OddBytes b(54 + 256 * 4, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const OddBytes rle{4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 4, 4, 0, 1};  // four runs, end of lines, end of picture
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size() + rle.size()), 4);
    put(10, static_cast<std::uint32_t>(b.size()), 4);
    put(14, 40, 4);
    put(18, 4, 4);
    put(22, 4, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, 1, 4);  // BI_RLE8
    put(34, static_cast<std::uint32_t>(rle.size()), 4);
    b.insert(b.end(), rle.begin(), rle.end());
    return b;
}

inline OddBytes Cut(OddBytes bytes, std::size_t keep)
{
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

inline OddBytes PngSignatureAndJunk()
{
    OddBytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    b.resize(600, 0x42);
    return b;
}

inline OddBytes Garbage(std::size_t size)
{
    OddBytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    return b;
}

// `count` frames that each start with `header` (four bytes) and are
// `length` bytes long: an MPEG audio stream of any layer to a reader of
// frame headers.
inline OddBytes MpegAudioFrames(const std::array<std::uint8_t, 4>& header, std::size_t length, int count)
{
    OddBytes b(length * static_cast<std::size_t>(count), 0);
    for (std::size_t at = 0; at < b.size(); at += length)
        std::copy(header.begin(), header.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

// MPEG-1 Layer II at 128 kbit/s, 44.1 kHz, mono: 417-byte frames.
inline OddBytes LayerTwoFrames(int count) { return MpegAudioFrames({0xFF, 0xFD, 0x80, 0xC0}, 417, count); }
// MPEG-1 Layer I at 128 kbit/s, 44.1 kHz, mono: 136-byte frames.
inline OddBytes LayerOneFrames(int count) { return MpegAudioFrames({0xFF, 0xFF, 0x40, 0xC0}, 136, count); }

inline std::vector<OddFile> UnreadablePictures()
{
    const OddBytes jpeg = ReadTestData("pv_quad.jpg");
    return {
        {"rle.bmp", RleBitmap(), "Compressed"},
        {"empty.jpg", {}, "empty"},
        {"truncated.jpg", Cut(jpeg, jpeg.size() / 2), "JPEG"},
        {"png named.jpg", PngSignatureAndJunk(), "neither"},
    };
}

// An ID3v2.3 tag whose frames take `size` bytes (pseudo-random ones, as a
// compressed picture's are; a reader must step over them by the size).
inline OddBytes Id3v2Tag(std::size_t size)
{
    OddBytes tag{'I', 'D', '3', 3, 0, 0};
    for (int shift : {21, 14, 7, 0})
        tag.push_back(static_cast<std::uint8_t>(size >> shift & 0x7F));
    const OddBytes frames = Garbage(size);
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

inline OddBytes Joined(OddBytes first, const OddBytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline void PutLe(OddBytes& b, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct WaveFormat {
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint32_t bytesPerSecond;
    std::uint16_t blockAlign;
    std::uint16_t bits;
    OddBytes extra;  // after the common fields, counted by their size field (none for plain PCM)
};

// A RIFF WAVE file of `format` holding `data`.
inline OddBytes WaveFile(const WaveFormat& format, const OddBytes& data)
{
    OddBytes fmt;
    PutLe(fmt, format.tag, 2);
    PutLe(fmt, format.channels, 2);
    PutLe(fmt, format.rate, 4);
    PutLe(fmt, format.bytesPerSecond, 4);
    PutLe(fmt, format.blockAlign, 2);
    PutLe(fmt, format.bits, 2);
    if (format.tag != 1) {
        PutLe(fmt, static_cast<std::uint32_t>(format.extra.size()), 2);
        fmt.insert(fmt.end(), format.extra.begin(), format.extra.end());
    }
    OddBytes b{'R', 'I', 'F', 'F'};
    PutLe(b, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(b, static_cast<std::uint32_t>(fmt.size()), 4);
    b.insert(b.end(), fmt.begin(), fmt.end());
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLe(b, static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

// A quarter second of a 440 Hz tone at 8 kHz, mono: 16-bit integer samples,
// or 32-bit floating-point ones.
inline OddBytes ToneSamples(bool floating)
{
    OddBytes b;
    for (int i = 0; i < 2000; ++i) {
        const double v = 0.5 * std::sin(2 * 3.14159265358979 * 440 * i / 8000);
        if (floating) {
            const float f = static_cast<float>(v);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, 4);
            PutLe(b, bits, 4);
        } else {
            PutLe(b, static_cast<std::uint32_t>(static_cast<std::int16_t>(v * 32767)), 2);
        }
    }
    return b;
}

// The extensible format's fields after the common ones: valid bits, the
// channel mask (front centre) and the subformat: the GUID of a plain format tag.
inline OddBytes ExtensibleFields(std::uint16_t bits, std::uint16_t subformat)
{
    OddBytes b;
    PutLe(b, bits, 2);
    PutLe(b, 4, 4);
    PutLe(b, subformat, 4);
    b.insert(b.end(), {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return b;
}

// A WAV file as a recorder streams it, unable to state its length: the
// RIFF and "data" sizes of `wave` (as WaveFile writes it, no chunk after the
// data) set to 0xFFFFFFFF, its sound running to the end of the file.
inline OddBytes StreamedWave(OddBytes wave)
{
    for (std::size_t at : {std::size_t{4}, std::size_t{40}})
        std::fill_n(wave.begin() + static_cast<std::ptrdiff_t>(at), 4, std::uint8_t{0xFF});
    return wave;
}

// pv_tone.mp3 (MPEG-2 Layer III, 22.05 kHz mono, 32 kbit/s: 104-byte
// frames) in a WAV file, as the MP3 codec states it.
inline OddBytes Mp3InWave()
{
    OddBytes layer3;
    PutLe(layer3, 1, 2);     // MPEG
    PutLe(layer3, 2, 4);     // no padding
    PutLe(layer3, 104, 2);   // bytes a block
    PutLe(layer3, 1, 2);     // frames a block
    PutLe(layer3, 1393, 2);  // the codec's delay
    return WaveFile({0x0055, 1, 22050, 4000, 1, 0, layer3}, ReadTestData("pv_tone.mp3"));
}

// MPEG-1 Layer II in a WAV file, as its format states it.
inline OddBytes LayerTwoInWave()
{
    OddBytes mpeg;
    PutLe(mpeg, 2, 2);       // layer II
    PutLe(mpeg, 128000, 4);  // bits a second
    PutLe(mpeg, 8, 2);       // one channel
    PutLe(mpeg, 0, 2);       // no mode extension
    PutLe(mpeg, 1, 2);       // no emphasis
    PutLe(mpeg, 0x10, 2);    // MPEG-1
    PutLe(mpeg, 0, 4);       // the time stamp
    PutLe(mpeg, 0, 4);
    return WaveFile({0x0050, 1, 44100, 16000, 1, 0, mpeg}, LayerTwoFrames(40));
}

// The data an MP3 may hold before its first frame (an APE tag, a damaged
// tag, anything) is stepped over up to this many bytes, as far as the
// decoders look.
inline constexpr std::size_t kMp3LeadingDataLimit = 65535;

inline std::vector<OddFile> UnplayableSounds()
{
    const OddBytes mp3 = ReadTestData("mp3_tone.mp3");
    const OddBytes wav = ReadTestData("pv_tone.wav");
    return {
        {"empty.mp3", {}, "empty"},
        {"corrupt.mp3", Garbage(4000), "no MP3"},
        {"cut.mp3", Cut(mp3, 300), "no MP3"},
        {"corrupt.wav", Garbage(4000), "no WAV"},
        {"cut.wav", Cut(wav, wav.size() / 2), "cut short"},
        {"layer2.mp3", LayerTwoFrames(40), "Layer II"},
        {"layer1.mp3", LayerOneFrames(40), "Layer I,"},
        {"far in.mp3", Joined(Garbage(kMp3LeadingDataLimit + 1), mp3), "65536 bytes of other data"},
        {"layer2.wav", LayerTwoInWave(), "Layer II"},
        {"wma.wav", WaveFile({0x0161, 1, 8000, 2000, 64, 16, OddBytes(10, 0)}, OddBytes(640, 0)), "0x0161"},
    };
}

inline std::vector<OddFile> PlayableSounds()
{
    const OddBytes mp3 = ReadTestData("mp3_tone.mp3");
    const auto pcm = [](bool floating) {
        const std::uint16_t bits = floating ? 32 : 16;
        return WaveFormat{static_cast<std::uint16_t>(floating ? 3 : 1), 1, 8000, 8000u * bits / 8,
                          static_cast<std::uint16_t>(bits / 8), bits, {}};
    };
    const auto extensible = [&](bool floating) {
        WaveFormat format = pcm(floating);
        format.tag = 0xFFFE;
        format.extra = ExtensibleFields(format.bits, floating ? 3 : 1);
        return format;
    };
    // The "why" of these is what each shows.
    return {
        {"two tags.mp3", Joined(Joined(Id3v2Tag(300), Id3v2Tag(100 * 1024)), mp3), "a second tag beyond 64 KB"},
        {"cover.mp3", Joined(Id3v2Tag(359 * 1024), mp3), "a tag of a 359 KB cover picture"},
        {"other data.mp3", Joined(Garbage(kMp3LeadingDataLimit), mp3), "other data up to the limit"},
        {"pcm.wav", WaveFile(pcm(false), ToneSamples(false)), "PCM"},
        {"float.wav", WaveFile(pcm(true), ToneSamples(true)), "IEEE float"},
        {"extensible pcm.wav", WaveFile(extensible(false), ToneSamples(false)), "extensible PCM"},
        {"extensible float.wav", WaveFile(extensible(true), ToneSamples(true)), "extensible IEEE float"},
        {"ms adpcm.wav", ReadTestData("wav_msadpcm.wav"), "Microsoft ADPCM"},
        {"ima adpcm.wav", ReadTestData("wav_imaadpcm.wav"), "IMA ADPCM"},
        {"gsm.wav", ReadTestData("wav_gsm610.wav"), "GSM 6.10"},
        {"a-law.wav", ReadTestData("wav_alaw.wav"), "A-law"},
        {"mu-law.wav", ReadTestData("wav_mulaw.wav"), "mu-law"},
        {"mp3.wav", Mp3InWave(), "MPEG Layer-3"},
        // Silence first and the tone last, with half a sample after it:
        // heard only when the player reads the data to the end of the file.
        {"streamed.wav",
         StreamedWave(Joined(WaveFile(pcm(false), Joined(OddBytes(16000, 0), ToneSamples(false))), {0x01})),
         "a length the recorder could not state"},
    };
}

// Writes the file into `folder` and gives its full path.
inline std::filesystem::path WriteOddFile(const std::filesystem::path& folder, const OddFile& file)
{
    const std::filesystem::path path = folder / std::filesystem::u8path(file.name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    return path;
}

}  // namespace testsupport
