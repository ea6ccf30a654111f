// The decoder of mp3core_system: this code finds and measures the frames, the
// system's MP3 codec turns them into samples.
#include "mp3core/Mp3Decoder.h"

#include "AcmMp3Stream.h"
#include "mp3core/FrameReader.h"
#include "mp3core/StreamStart.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace mp3core {
namespace {

// Every layer 3 decoder gives each sample this many samples after the encoder
// put it in; the encoder's own delay, recorded in the LAME tag, comes on top.
constexpr std::int64_t kDecoderDelay = 529;
// The bit reservoir: a frame's data may begin this many bytes before it.
constexpr std::int64_t kReservoirBytes = 512;

}  // namespace

struct Mp3Decoder::Engine {
    explicit Engine(ByteSource& s) : source(s) {}

    bool FindFirstAudio();
    bool Start(std::int64_t target, std::int64_t length);
    bool OpenCodec(std::int64_t dropFrames, std::int64_t target, std::int64_t length);
    void DecodeMore();

    ByteSource& source;
    FrameHeader stream;                 // the first frame of sound
    InfoTag info;                       // of the Xing/Info frame, if any
    std::vector<std::int64_t> offsets;  // of every frame of sound, when the source can seek
    int bitrateKbps = 0;

    std::unique_ptr<FrameReader> reader;
    std::optional<FrameReader::Frame> pending;  // read, not yet decoded
    std::unique_ptr<AcmMp3Stream> codec;
    std::vector<std::int16_t> decoded;  // scratch for the codec's output
    std::vector<std::int16_t> pcm;      // decoded samples not yet read
    std::size_t pcmPos = 0;
    std::int64_t drop = 0;  // sample frames still to leave out
    std::int64_t left = 0;  // sample frames still to give; -1 when not known
    bool finished = false;

    std::int64_t Delay() const { return info.gapless ? info.encoderDelay + kDecoderDelay : 0; }
};

// Reads from the start of the source up to the first frame of sound, as the
// maker's check of a chosen sound reads it (FindStreamStart).
bool Mp3Decoder::Engine::FindFirstAudio()
{
    reader = std::make_unique<FrameReader>(source, 0);
    StreamStart start = FindStreamStart(*reader);
    // The system has no codec for layers 1 and 2.
    if (!start.first || start.first->header.layer != 3)
        return false;
    info = start.info;
    stream = start.first->header;
    pending = start.first;
    return true;
}

// Positions the decoding at sample frame `target` of a stream of `length`
// (-1: not known): a new codec stream, started a few frames earlier when the
// source can seek, so the frame holding the target has its bit reservoir and
// the codec's filters have settled; the samples before it are left out.
bool Mp3Decoder::Engine::Start(std::int64_t target, std::int64_t length)
{
    const std::int64_t raw = target + Delay();
    const std::int64_t spf = stream.samples;
    std::int64_t from = 0;
    pending.reset();
    if (!offsets.empty()) {
        const std::int64_t frames = static_cast<std::int64_t>(offsets.size());
        const std::int64_t wanted = raw / spf;
        if (wanted >= frames) {
            pcm.clear();
            finished = true;
            return true;
        }
        const std::int64_t settled = std::max<std::int64_t>(wanted - 2, 0);
        from = settled;
        while (from > 0 &&
               offsets[static_cast<std::size_t>(settled)] - offsets[static_cast<std::size_t>(from)] < kReservoirBytes)
            --from;
        const std::int64_t at = offsets[static_cast<std::size_t>(from)];
        if (source.Seek(static_cast<long>(at), 0) != at)
            return false;
        reader = std::make_unique<FrameReader>(source, at, true);
    } else if (!source.Rewind() || !FindFirstAudio()) {
        return false;
    }
    return OpenCodec(raw - from * spf, target, length);
}

// A new codec stream, for sample frame `target` of the stream after the
// codec's first `dropFrames`.
bool Mp3Decoder::Engine::OpenCodec(std::int64_t dropFrames, std::int64_t target, std::int64_t length)
{
    codec = std::make_unique<AcmMp3Stream>(stream);
    if (!codec->Opened())
        return false;
    pcm.clear();
    pcmPos = 0;
    drop = dropFrames;
    left = length >= 0 ? length - target : -1;
    finished = left == 0;
    return true;
}

// Has the codec convert the next frame (or, at the end, give what it holds
// back) and keeps the samples of the stream that were asked for.
void Mp3Decoder::Engine::DecodeMore()
{
    decoded.clear();
    std::optional<FrameReader::Frame> frame;
    if (pending) {
        frame = pending;
        pending.reset();
    } else {
        frame = reader->Next(&stream);
    }
    if (!frame) {
        codec->Finish(decoded);
        finished = true;
    } else if (!codec->Convert(frame->bytes, decoded)) {
        finished = true;  // damage the codec cannot step over ends the sound
    }
    const std::size_t channels = static_cast<std::size_t>(stream.channels);
    std::size_t end = decoded.size() / channels;
    const auto begin = static_cast<std::size_t>(std::min<std::int64_t>(drop, static_cast<std::int64_t>(end)));
    drop -= static_cast<std::int64_t>(begin);
    if (left >= 0) {
        end = begin + static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(end - begin)));
        left -= static_cast<std::int64_t>(end - begin);
        if (left == 0)
            finished = true;
    }
    pcm.assign(decoded.begin() + static_cast<std::ptrdiff_t>(begin * channels),
               decoded.begin() + static_cast<std::ptrdiff_t>(end * channels));
    pcmPos = 0;
}

Mp3Decoder::Mp3Decoder() = default;

Mp3Decoder::~Mp3Decoder() { Close(); }

bool Mp3Decoder::Open(std::unique_ptr<ByteSource> source)
{
    Close();
    if (!source)
        return false;
    source_ = std::move(source);
    auto engine = std::make_unique<Engine>(*source_);
    if (!engine->FindFirstAudio()) {
        Close();
        return false;
    }
    std::int64_t frames = engine->info.frames;
    engine->bitrateKbps = engine->stream.bitrateKbps;
    if (source_->Seekable()) {
        // The frame table: where each frame starts, for seeking, and how many
        // there are, for the length, even when no header states it.
        std::int64_t bytes = 0;
        bool constant = true;
        for (auto frame = std::move(engine->pending); frame; frame = engine->reader->Next(&engine->stream)) {
            engine->offsets.push_back(frame->offset);
            bytes += frame->header.bytes;
            constant = constant && frame->header.bitrateKbps == engine->stream.bitrateKbps;
        }
        frames = static_cast<std::int64_t>(engine->offsets.size());
        if (!constant)
            engine->bitrateKbps =
                static_cast<int>((bytes * 8 * engine->stream.rate / (frames * engine->stream.samples) + 500) / 1000);
    }
    std::int64_t length = -1;
    if (frames >= 0) {
        length = frames * engine->stream.samples;
        if (engine->info.gapless)
            length = std::max<std::int64_t>(length - engine->info.encoderDelay - engine->info.encoderPadding, 0);
    }
    // A source that cannot seek goes on from the frame of sound just read.
    if (!(source_->Seekable() ? engine->Start(0, length) : engine->OpenCodec(engine->Delay(), 0, length))) {
        Close();
        return false;
    }
    engine_ = std::move(engine);
    rate_ = engine_->stream.rate;
    channels_ = engine_->stream.channels;
    length_ = length;
    return true;
}

void Mp3Decoder::Close()
{
    engine_.reset();
    source_.reset();
    rate_ = channels_ = 0;
    length_ = -1;
}

int Mp3Decoder::BitrateKbps() const { return engine_ ? engine_->bitrateKbps : 0; }

int Mp3Decoder::Layer() const { return engine_ ? 3 : 0; }

long Mp3Decoder::Read(std::int16_t* out, std::size_t maxFrames)
{
    if (!engine_)
        return -1;
    Engine& e = *engine_;
    const auto channels = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < maxFrames) {
        if (e.pcmPos < e.pcm.size()) {
            const std::size_t n = std::min((e.pcm.size() - e.pcmPos) / channels, maxFrames - done);
            std::memcpy(out + done * channels, e.pcm.data() + e.pcmPos, n * channels * sizeof(std::int16_t));
            e.pcmPos += n * channels;
            done += n;
            continue;
        }
        if (e.finished)
            break;
        e.DecodeMore();
    }
    return static_cast<long>(done);
}

bool Mp3Decoder::SeekFrame(std::int64_t frame)
{
    if (!engine_)
        return false;
    frame = std::max<std::int64_t>(frame, 0);
    if (length_ >= 0)
        frame = std::min(frame, length_);
    return engine_->Start(frame, length_);
}

}  // namespace mp3core
