/*
 * Plays clips through SDL_mixer and keeps its own list of what is sounding, timed by the engine's
 * clock. Start puts a sound in that list and, when a device is open, on a mixer channel: a short
 * clip as one converted chunk kept in a cache, a long one as a Stream that converts it piece by
 * piece inside the mixer's callback. BeginFrame retires finished sounds, frees their channels
 * after a short drain and brings volumes up to date. If no device can be opened, the list, the
 * journal and IsPlaying go on working without channels. Shutdown ends it all in a fixed order, and
 * Start and BeginFrame do nothing after it.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioTypes.h"

namespace engine {

namespace {
// A finished sound keeps its channel this long at most, so the mixer can play out its last
// buffer; with a clock that runs ahead of the device (headless), the channel is cut then.
constexpr double kDrainSeconds = 0.25;

// Out-of-range volumes are clamped, then scaled to the mixer's 0 to 128 and rounded: 0.5 gives 64,
// 0.3 gives 38, 1.7 gives 128.
int ToMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0F, 1.0F) * MIX_MAX_VOLUME));
}

// Atomic because a stream is made in Start but deleted from a mixer callback, so the count may be
// touched from more than one thread.
std::atomic<size_t> g_liveStreams{0};

// Bytes of one sample across all channels: 16-bit stereo is 16 / 8 * 2 = 4. A channel count of 0
// is taken as 1.
size_t FrameBytes(uint16_t format, int channels) {
    return static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) *
           static_cast<size_t>(std::max(1, channels));
}

// The mixer's effect on a streamed clip's channel: the channel plays silence, and this writes
// the clip's next samples over it, before the channel's volume is applied.
void StreamEffect(int /*channel*/, void* buffer, int bytes, void* stream) {
    if (bytes > 0)
        static_cast<Audio::Stream*>(stream)->Read(static_cast<uint8_t*>(buffer),
                                                  static_cast<size_t>(bytes));
}
// Called once the channel stops (halted, or its effect removed), under the mixer's lock.
void StreamDone(int /*channel*/, void* stream) {
    delete static_cast<Audio::Stream*>(stream);
}
}  // namespace

struct Audio::Stream::Converter {
    SDL_AudioStream* stream = nullptr;
    ~Converter() {
        if (stream) SDL_FreeAudioStream(stream);
    }
};

Audio::Stream::Stream(std::shared_ptr<const AudioClip> clip, uint16_t format, int channels,
                      int frequency, bool loop)
    : clip_(std::move(clip)), converter_(std::make_unique<Converter>()), loop_(loop) {
    // Counted before the early return below, since the destructor subtracts one for every stream,
    // usable or not.
    ++g_liveStreams;
    // Unsigned formats rest at mid-range, not at 0. The value is written byte by byte, so unsigned
    // 16-bit silence is 0x8080, close to the exact middle 0x8000.
    silence_ = format == AUDIO_U8 || format == AUDIO_U16LSB || format == AUDIO_U16MSB ? 0x80 : 0;
    if (!clip_) return;
    const AudioClip::Format& f = clip_->format();
    converter_->stream =
        SDL_NewAudioStream(f.sdlFormat, static_cast<Uint8>(f.channels), f.frequency, format,
                           static_cast<Uint8>(channels), frequency);
    ok_ = converter_->stream != nullptr;
    // Made here, on the main thread: the mixer's thread only reads them.
    if (clip_->encoded())
        block_.resize(clip_->blockFrames() * static_cast<size_t>(std::max(1, f.channels)));
    else
        clip_->data();
}

Audio::Stream::~Stream() {
    --g_liveStreams;
}

size_t Audio::Stream::live() {
    return g_liveStreams.load();
}

// Fills `out` completely: feeds input steps to the converter until it has `bytes` ready, takes
// them, and pads any shortfall with silence. next_ and flushed_ carry the position from one call
// to the next.
void Audio::Stream::Read(uint8_t* out, size_t bytes) {
    size_t got = 0;
    if (ok_) {
        SDL_AudioStream* s = converter_->stream;
        const AudioClip::Format& f = clip_->format();
        const size_t frameIn = FrameBytes(f.sdlFormat, f.channels);
        // Steps of input: the encoded clip's blocks, or runs of kBlockFrames decoded frames.
        const bool encoded = clip_->encoded();
        // Rounded up so that a short last run counts as a step: if kBlockFrames were 1000, a clip
        // of 2500 frames would take 3 steps, the last of 500.
        const size_t steps =
            encoded ? clip_->blocks()
                    : clip_->samples() / kBlockFrames + (clip_->samples() % kBlockFrames != 0);
        // One step may yield fewer bytes than asked for, as the converter can hold some back for
        // resampling, so this goes on until enough is available or the input has ended.
        while (!flushed_ && static_cast<size_t>(SDL_AudioStreamAvailable(s)) < bytes) {
            if (next_ >= steps) {
                // Without the check on steps, an empty looping clip would rewind here for ever and
                // hang the mixer.
                if (loop_ && steps > 0) {
                    // The converter is not flushed on a rewind, so it resamples across the loop's
                    // seam as if the sound were continuous.
                    next_ = 0;
                } else {
                    // Flushing releases the last samples the converter holds back. flushed_ then
                    // stops further input, while later calls still drain what remains.
                    SDL_AudioStreamFlush(s);
                    flushed_ = true;
                    break;
                }
            }
            const void* in = nullptr;
            size_t n = 0;
            if (encoded) {
                clip_->DecodeBlock(next_, block_.data());
                in = block_.data();
                n = clip_->blockFrames();
            } else {
                const size_t first = next_ * kBlockFrames;
                n = std::min(kBlockFrames, clip_->samples() - first);
                in = clip_->data().data() + first * frameIn;
            }
            // On failure no more input is tried; what was already converted still plays, followed
            // by silence.
            if (SDL_AudioStreamPut(s, in, static_cast<int>(n * frameIn)) != 0) {
                flushed_ = true;
                break;
            }
            ++next_;
        }
        const int read = SDL_AudioStreamGet(s, out, static_cast<int>(bytes));
        got = read > 0 ? static_cast<size_t>(read) : 0;
    }
    // A finished stream that doesn't loop keeps giving silence here until its channel is halted,
    // because the chunk beneath it repeats without end.
    if (got < bytes) std::memset(out + got, silence_, bytes - got);
}

// Mixer chunks of the clips played so far, converted to the device format. An entry outlives
// every sound of its clip (they hold the clip), and goes once the clip is released.
struct Audio::ChunkCache {
    struct Entry {
        std::weak_ptr<AudioClip> clip;
        std::vector<uint8_t> pcm;  // the chunk plays from this buffer; it does not own it
        Mix_Chunk* chunk = nullptr;
        Entry() = default;
        // A copy would free the same chunk twice, and its chunk would point into the other entry's
        // buffer.
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // This body runs before pcm is destroyed, so the mixer lets go of the chunk while its
        // samples still exist.
        ~Entry() {
            if (chunk) Mix_FreeChunk(chunk);
        }
    };
    std::unordered_map<const AudioClip*, std::unique_ptr<Entry>> entries;

    void Sweep() {
        std::erase_if(entries, [](const auto& kv) { return kv.second->clip.expired(); });
    }
};

Audio::Audio(Engine& engine, AudioSettings settings)
    : engine_(engine), settings_(std::move(settings)), chunks_(std::make_unique<ChunkCache>()) {
    RegisterAudioTypes(engine.resources());
    Open();
}

Audio::~Audio() {
    Shutdown();
}

Audio* Audio::current() {
    Engine* e = Engine::currentOrNull();
    return e ? e->subsystem<Audio>() : nullptr;
}

// Works in stages, noting each success in sdlAudio_ and deviceOpen_ so that Shutdown undoes just
// what was done. A failure is logged and leaves the game running without sound.
void Audio::Open() {
    std::string driver = settings_.driver;
    if (driver.empty() && engine_.config().headless) driver = "dummy";
    // The override priority makes the chosen driver win over the environment's. The hint is reset
    // right after SDL starts, so it affects no later start.
    if (!driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc != 0) {
        Log::Warning(std::string("Audio: can't start SDL audio") +
                     (driver.empty() ? "" : " with driver '" + driver + "'") + ": " +
                     SDL_GetError() + "; the game runs without sound");
        return;
    }
    sdlAudio_ = true;
    if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
    if (Mix_OpenAudioDevice(settings_.frequency, AUDIO_S16SYS, 2, settings_.bufferFrames, nullptr,
                            0) != 0) {
        Log::Warning(std::string("Audio: can't open an audio device (driver '") + driver_ +
                     "'): " + Mix_GetError() + "; the game runs without sound");
        return;
    }
    deviceOpen_ = true;
    Uint16 format = 0;
    // Conversions use the format the mixer reports here, not the one asked for in the settings.
    Mix_QuerySpec(&deviceFrequency_, &format, &deviceChannels_);
    deviceFormat_ = format;
    int channels = Mix_AllocateChannels(std::max(1, settings_.mixerChannels));
    // busy_ and drainUntil_ are indexed by channel and sized by the number actually allocated. In
    // drainUntil_, -1 means the channel is not draining.
    busy_.assign(static_cast<size_t>(channels), 0);
    drainUntil_.assign(static_cast<size_t>(channels), -1);
    lastListening_ = listening();
    Mix_MasterVolume(lastListening_ ? MIX_MAX_VOLUME : 0);
    // A few thousand frames of silence, played round and round under a streamed clip.
    silence_.assign(Stream::kBlockFrames * FrameBytes(deviceFormat_, deviceChannels_),
                    deviceFormat_ == AUDIO_U8 ? 0x80 : 0);
    // The chunk points into silence_ without copying it, so silence_ must not be resized or freed
    // while the chunk exists.
    silentChunk_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
}

// The order matters: halting the channels makes the mixer delete their streams, then the chunks
// are freed while the mixer is still open, and SDL audio is closed last. A second call, such as
// the destructor's after an explicit one, returns at once.
void Audio::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    playing_.clear();
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        chunks_->entries.clear();
        if (silentChunk_) Mix_FreeChunk(silentChunk_);
        silentChunk_ = nullptr;
        Mix_CloseAudio();
        deviceOpen_ = false;
    }
    chunks_->entries.clear();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio_ = false;
}

// Unscaled time, because the device plays at its own pace: pausing or slowing the game must not
// shift when a sound is due to end.
double Audio::Now() const {
    return engine_.time().unscaledTime;
}

bool Audio::listening() const {
    return AudioListener::enabledCount() > 0;
}

// The volume set on the channel, whether or not there is a listener. A source at 0.5 with a scale
// of 0.5 gives 0.25; a muted or destroyed source gives 0.
float Audio::OwnVolume(const Playing& p) const {
    const AudioSource* s = p.source.get();
    return s && !s->mute() ? s->volume() * p.volumeScale : 0.0F;
}

// The volume reported in voices and the journal. The channel itself gets OwnVolume, since a
// missing listener is handled through the master volume.
float Audio::HeardVolume(const Playing& p) const {
    return listening() ? OwnVolume(p) : 0.0F;
}

// Converts a whole clip at once into `out`. An empty clip succeeds with `out` empty; a failure
// returns false with the reason in `error`.
bool Audio::ConvertForDevice(const AudioClip& clip, uint16_t format, int channels, int frequency,
                             bool loop, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    const AudioClip::Format& f = clip.format();
    SDL_AudioCVT cvt;
    int needed = SDL_BuildAudioCVT(&cvt, f.sdlFormat, static_cast<Uint8>(f.channels), f.frequency,
                                   format, static_cast<Uint8>(channels), frequency);
    if (needed < 0) {
        error = SDL_GetError();
        return false;
    }
    const std::vector<uint8_t>& data = clip.data();
    // Nothing to play (and nothing to copy: an empty buffer may have no address).
    if (data.empty()) return true;
    if (needed == 0) {
        out = data;
        return true;
    }
    const size_t frameIn = static_cast<size_t>(SDL_AUDIO_BITSIZE(f.sdlFormat) / 8) *
                           static_cast<size_t>(std::max(1, f.channels));
    const size_t frames = data.size() / frameIn;
    // Resampled alone, a loop would be filtered against silence at both ends and click at its
    // seam: the converter sees the loop's end before its start and its start after its end, and
    // those frames are cut off again.
    const size_t pad = loop && f.frequency != frequency ? std::min(frames, kLoopPadFrames) : 0;
    // The input becomes the last `pad` frames, the whole clip, then the first `pad` frames; with a
    // pad of 0 it is just the clip.
    std::vector<uint8_t> in;
    in.reserve(data.size() + 2 * pad * frameIn);
    in.insert(in.end(), data.end() - static_cast<std::ptrdiff_t>(pad * frameIn), data.end());
    in.insert(in.end(), data.begin(), data.end());
    in.insert(in.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(pad * frameIn));
    // SDL converts in place and takes an int length, so the buffer needs room for the largest
    // intermediate size, the input times len_mult, and that must fit an int.
    if (in.size() * static_cast<size_t>(cvt.len_mult) > INT_MAX) {
        error = "too long to play";
        return false;
    }
    cvt.len = static_cast<int>(in.size());
    out.resize(in.size() * static_cast<size_t>(cvt.len_mult));
    std::memcpy(out.data(), in.data(), in.size());
    cvt.buf = out.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(cvt.len_cvt));
    if (pad > 0) {
        const size_t frameOut = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) *
                                static_cast<size_t>(std::max(1, channels));
        // Cuts the padding off again in output frames. For 1000 frames with a pad of 100, going
        // from 22050 to 44100 Hz, the ratio is 2: of about 2400 frames, 200 are skipped and 2000
        // kept. The std::min calls keep both cuts inside the buffer if the converter returns fewer
        // frames than the ratio predicts.
        const double ratio = static_cast<double>(frequency) / f.frequency;
        const size_t outFrames = out.size() / frameOut;
        const size_t skip = std::min(
            outFrames, static_cast<size_t>(std::llround(static_cast<double>(pad) * ratio)));
        const size_t keep =
            std::min(outFrames - skip,
                     static_cast<size_t>(std::llround(static_cast<double>(frames) * ratio)));
        // The tail goes first, while offsets from the start still hold.
        out.erase(out.begin() + static_cast<std::ptrdiff_t>((skip + keep) * frameOut), out.end());
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip * frameOut));
    }
    return true;
}

size_t Audio::convertedBytes() const {
    size_t n = 0;
    for (const auto& [clip, entry] : chunks_->entries)
        n += entry->pcm.size();
    return n;
}

// Estimates the clip's size once converted, without converting it. A minute at 44100 Hz for a
// 48000 Hz, 16-bit stereo device is 2646000 frames in, 2880000 out, at 4 bytes each: 11520000
// bytes. Doubles keep long clips from overflowing.
bool Audio::Streamed(const AudioClip& clip) const {
    const AudioClip::Format& f = clip.format();
    const double ratio = f.frequency > 0 ? static_cast<double>(deviceFrequency_) / f.frequency : 1;
    const double bytes = static_cast<double>(clip.samples()) * ratio *
                         static_cast<double>(FrameBytes(deviceFormat_, deviceChannels_));
    return silentChunk_ && bytes > static_cast<double>(kStreamAboveBytes);
}

bool Audio::PlayStreamed(int ch, const std::shared_ptr<AudioClip>& clip, bool loop) {
    auto stream =
        std::make_unique<Stream>(clip, deviceFormat_, deviceChannels_, deviceFrequency_, loop);
    if (!stream->ok()) {
        Log::Warning("Audio: can't convert clip '" + clip->name() + "': " + SDL_GetError());
        return false;
    }
    // Started before the effect is registered, so whatever the mixer plays in between is silence.
    // On either failure the unique_ptr still owns the stream and frees it.
    if (Mix_PlayChannel(ch, silentChunk_, -1) != ch) return false;
    // The effect owns the stream from here: the mixer hands it back to StreamDone.
    if (Mix_RegisterEffect(ch, StreamEffect, StreamDone, stream.get()) == 0) {
        // Otherwise the silent chunk would repeat for ever on a channel that Start leaves marked
        // as free.
        Mix_HaltChannel(ch);
        return false;
    }
    stream.release();
    return true;
}

Mix_Chunk* Audio::ChunkFor(const std::shared_ptr<AudioClip>& clip, bool loop) {
    auto& slot = chunks_->entries[clip.get()];
    // The key is a bare address, which a new clip may reuse after an old one is freed; comparing
    // the locked pointer tells them apart.
    if (slot && slot->clip.lock() == clip) return slot->chunk;

    auto entry = std::make_unique<ChunkCache::Entry>();
    entry->clip = clip;
    std::string error;
    if (!ConvertForDevice(*clip, deviceFormat_, deviceChannels_, deviceFrequency_, loop, entry->pcm,
                          error))
        Log::Warning("Audio: can't convert clip '" + clip->name() + "': " + error);
    // After a failed or empty conversion the entry is stored with a null chunk, so later plays of
    // the clip neither convert nor warn again.
    if (!entry->pcm.empty())
        entry->chunk = Mix_QuickLoad_RAW(entry->pcm.data(), static_cast<Uint32>(entry->pcm.size()));
    slot = std::move(entry);
    return slot->chunk;
}

// Takes the lowest idle channel, or else the lowest one that is only draining. A sound still in
// progress is not cut for a new one: the result is then -1.
int Audio::FreeChannel() {
    for (size_t ch = 0; ch < busy_.size(); ++ch)
        if (!busy_[ch]) return static_cast<int>(ch);
    // Every channel is taken: cut the tail of a sound that has already finished.
    for (size_t ch = 0; ch < busy_.size(); ++ch)
        if (drainUntil_[ch] >= 0) {
            Mix_HaltChannel(static_cast<int>(ch));
            drainUntil_[ch] = -1;
            busy_[ch] = 0;
            return static_cast<int>(ch);
        }
    return -1;
}

// The sound is listed and journaled even if it gets no channel, so game code sees the same state
// with or without a device.
void Audio::Start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale,
                  bool loop, bool oneShot) {
    if (shutDown_ || !clip) return;
    if (!oneShot) {
        // A new Play replaces the source's earlier one; its one-shots go on.
        for (auto& p : playing_)
            if (!p.oneShot && p.source.get() == &source) Release(p, true);
        // Release clears an entry's clip, and a null clip is what marks it for removal here.
        std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
    }

    Playing p;
    p.clip = clip;
    p.source = &source;
    p.volumeScale = volumeScale;
    p.loop = loop;
    p.oneShot = oneShot;
    // Only meaningful for sounds that play once; for loops, BeginFrame and IsPlaying ignore it.
    p.end = Now() + clip->length();
    p.volume = HeardVolume(p);
    if (deviceOpen_) {
        const bool streamed = Streamed(*clip);
        Mix_Chunk* chunk = streamed ? nullptr : ChunkFor(clip, loop);
        // A clip with nothing to play asks for no channel, so it can't cut short another sound's
        // tail.
        int ch = chunk || streamed ? FreeChannel() : -1;
        if (ch >= 0) {
            // Set before playing, because a channel keeps the volume of its previous sound and
            // would start with it.
            p.mixVolume = ToMixVolume(OwnVolume(p));
            Mix_Volume(ch, p.mixVolume);
            if (streamed ? PlayStreamed(ch, clip, loop)
                         : Mix_PlayChannel(ch, chunk, loop ? -1 : 0) == ch) {
                busy_[ch] = 1;
                p.channel = ch;
            } else {
                Log::Warning("Audio: can't play '" + clip->name() + "': " + Mix_GetError());
            }
        }
    }

    PlayRecord r;
    r.clip = clip->name();
    r.objectName = source.name();
    r.object = &source.gameObject();
    r.muted = source.mute();
    r.listening = listening();
    r.volume = p.volume;
    r.oneShot = oneShot;
    r.loop = loop;
    r.time = Now();
    journal_.push_back(std::move(r));
    // Drops the oldest records first and keeps at least the newest, even with a capacity of 0.
    while (journal_.size() > std::max<size_t>(1, settings_.journalCapacity))
        journal_.pop_front();

    playing_.push_back(std::move(p));
}

// Detaches the sound from its channel and marks the entry for removal; the caller must then erase
// it. With `halt` the channel is free at once, otherwise it stays busy while it drains: released
// at 10.0 s, until 10.25 s at the latest.
void Audio::Release(Playing& p, bool halt) {
    if (p.channel >= 0) {
        auto ch = static_cast<size_t>(p.channel);
        if (halt) {
            Mix_HaltChannel(p.channel);
            busy_[ch] = 0;
            drainUntil_[ch] = -1;
        } else {
            drainUntil_[ch] = Now() + kDrainSeconds;
        }
    }
    p.channel = -1;
    p.clip.reset();
}

// Cuts the source's one-shots too, unlike a new Play.
void Audio::StopSource(const AudioSource& source) {
    for (auto& p : playing_)
        if (p.source.get() == &source) Release(p, true);
    std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
}

// Decided by the clock and not by the mixer, so a sound without a channel also counts as playing
// until its end.
bool Audio::IsPlaying(const AudioSource& source) const {
    double now = Now();
    return std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) {
        return p.source.get() == &source && (p.loop || now < p.end);
    });
}

// Calls the mixer only when a value has changed. Losing the last listener silences the master
// volume, while sounds keep their place and their channel volumes.
void Audio::RefreshVolumes() {
    bool hear = listening();
    if (deviceOpen_ && hear != lastListening_) Mix_MasterVolume(hear ? MIX_MAX_VOLUME : 0);
    lastListening_ = hear;
    for (auto& p : playing_) {
        p.volume = HeardVolume(p);
        int mix = ToMixVolume(OwnVolume(p));
        if (p.channel >= 0 && mix != p.mixVolume) Mix_Volume(p.channel, mix);
        p.mixVolume = mix;
    }
}

void Audio::BeginFrame() {
    if (shutDown_) return;
    double now = Now();
    for (auto& p : playing_) {
        // A sound whose source was destroyed is cut at once; one that reached its end is left to
        // drain.
        if (!p.source)
            Release(p, true);
        else if (!p.loop && now >= p.end)
            Release(p, false);
    }
    std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
    for (size_t ch = 0; ch < busy_.size(); ++ch) {
        if (drainUntil_[ch] < 0) continue;
        // A chunk may stop before its drain time is up. A streamed clip's channel doesn't stop by
        // itself, so the time limit ends it, and the halt is what gets its stream deleted.
        if (now >= drainUntil_[ch] || !Mix_Playing(static_cast<int>(ch))) {
            Mix_HaltChannel(static_cast<int>(ch));
            drainUntil_[ch] = -1;
            busy_[ch] = 0;
        }
    }
    chunks_->Sweep();
    RefreshVolumes();
}

// Reads each clip without a null check: the methods that release entries erase them before
// returning.
std::vector<Audio::Voice> Audio::voices() const {
    std::vector<Voice> out;
    out.reserve(playing_.size());
    for (const auto& p : playing_)
        out.push_back({p.clip->name(), p.source, p.volume, p.channel, p.loop, p.oneShot});
    return out;
}

}  // namespace engine
