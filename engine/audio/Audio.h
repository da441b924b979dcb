// The audio module's subsystem: opens SDL's audio subsystem and the SDL2_mixer device, plays the
// sounds AudioSources start, applies mute, volume and the listener rule, and keeps a journal of
// every sound started (for tests and diagnostics). Only the audio part of SDL is initialised and
// shut down here; the video part belongs to the renderer.
//
// Headless engines use SDL's "dummy" driver: sounds are mixed and discarded. When no device can
// be opened the game goes on silently; sounds are still tracked and journaled. A sound lasts its
// clip's length in real (unscaled) time, as the mixer plays it, so a time scale of 0 does not
// pause sound.
//
//   engine.AddSubsystem(std::make_unique<engine::Audio>(engine));
//
// Creating it also describes AudioSource and AudioListener for scene files and registers the
// AudioClip loader (".wav"). Add it before loading scenes that hold sounds.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

struct Mix_Chunk;

namespace engine {

struct AudioSettings {
    // SDL audio driver; empty: "dummy" for headless engines, SDL's own choice otherwise.
    std::string driver;
    int frequency = 44100;
    int bufferFrames = 512;         // device buffer: latency, and the wait when the device closes
    int mixerChannels = 32;         // sounds heard at once; more are tracked but not heard
    size_t journalCapacity = 4096;  // oldest entries are dropped beyond it
};

class Audio final : public Subsystem {
  public:
    // One sound started by a source.
    struct PlayRecord {
        std::string clip;
        std::string objectName;
        Ref<GameObject> object;
        bool muted = false;      // the source's mute flag when it started
        bool listening = false;  // an enabled listener existed
        float volume = 0;        // heard volume when it started, 0..1 (0 when muted or unheard)
        bool oneShot = false;
        bool loop = false;
        double time = 0;  // real seconds since the engine started (frame time)
    };
    // A sound that is playing now.
    struct Voice {
        std::string clip;
        Ref<AudioSource> source;
        float volume = 0;  // heard volume now, 0..1
        int channel = -1;  // mixer channel, -1 when not heard (no device or no free channel)
        bool loop = false;
        bool oneShot = false;
    };

    // `engine` must outlive the subsystem (the engine owns it).
    explicit Audio(Engine& engine, AudioSettings settings = {});
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The running engine's Audio subsystem, or null.
    static Audio* current();

    bool deviceOpen() const { return deviceOpen_; }
    // The SDL driver in use ("dummy", "pulseaudio", ...), "" when none.
    const std::string& driverName() const { return driver_; }
    // An enabled AudioListener exists, so sound is heard.
    bool listening() const;

    const std::deque<PlayRecord>& journal() const { return journal_; }
    void ClearJournal() { journal_.clear(); }
    std::vector<Voice> voices() const;

    // --- used by AudioSource
    void Start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale, bool loop,
               bool oneShot);
    void StopSource(const AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    // Applies the sources' mute and volume and the listener rule to what is playing.
    void RefreshVolumes();

    // Frames of the other end put on each side of a loop while it is resampled.
    static constexpr size_t kLoopPadFrames = 256;
    // `clip`'s samples in the given SDL format, channels and rate, in `out`; a `loop` is
    // resampled as the circle it plays, so its end still leads into its start. False with the
    // reason in `error` when SDL can't convert.
    static bool ConvertForDevice(const AudioClip& clip, uint16_t format, int channels,
                                 int frequency, bool loop, std::vector<uint8_t>& out,
                                 std::string& error);

    // A clip's samples made in the device format a little at a time, as the device asks for
    // them: long clips (music) play from this rather than from a whole converted copy. A loop is
    // fed round and round, so the resampler runs across its seam as across any other sample.
    // Used by the mixer's thread once playing; made and destroyed on the main thread.
    class Stream {
      public:
        // Input frames handed to the converter at a time.
        static constexpr size_t kBlockFrames = 2048;
        Stream(std::shared_ptr<const AudioClip> clip, uint16_t format, int channels, int frequency,
               bool loop);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        bool ok() const { return ok_; }
        // Fills `bytes` bytes of `out`; silence past the end of a clip that does not loop.
        void Read(uint8_t* out, size_t bytes);
        // Streams that exist now (all engines).
        static size_t live();

      private:
        struct Converter;
        std::shared_ptr<const AudioClip> clip_;
        std::unique_ptr<Converter> converter_;
        bool loop_ = false;
        bool ok_ = false;
        bool flushed_ = false;
        uint8_t silence_ = 0;
        size_t next_ = 0;             // the next step of input (a block)
        std::vector<int16_t> block_;  // an encoded clip's block, decoded
    };
    // Clips whose whole converted copy would be larger than this are streamed.
    static constexpr size_t kStreamAboveBytes = size_t{512} * 1024;
    // Bytes held in the device format for the clips played so far (whole converted copies, not
    // streams).
    size_t convertedBytes() const;

    void BeginFrame() override;
    void Shutdown() override;

  private:
    struct Playing {
        std::shared_ptr<AudioClip> clip;
        Ref<AudioSource> source;
        float volumeScale = 1;
        bool loop = false;
        bool oneShot = false;
        double end = 0;  // real seconds since start-up when it has finished
        int channel = -1;
        float volume = 0;   // heard volume
        int mixVolume = 0;  // the channel's own volume (the listener rule is the master volume)
    };
    struct ChunkCache;

    void Open();
    double Now() const;
    // The source's volume and mute applied to a sound; with the listener rule on top.
    float OwnVolume(const Playing& p) const;
    float HeardVolume(const Playing& p) const;
    // The clip's chunk, converted on first use; a clip is played either as a loop or not.
    Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip, bool loop);
    // Whether `clip` plays from a Stream on the device.
    bool Streamed(const AudioClip& clip) const;
    // Starts `clip` streamed on channel `ch`; false when it can't.
    bool PlayStreamed(int ch, const std::shared_ptr<AudioClip>& clip, bool loop);
    int FreeChannel();
    void Release(Playing& p, bool halt);

    Engine& engine_;
    AudioSettings settings_;
    bool sdlAudio_ = false;
    bool deviceOpen_ = false;
    bool shutDown_ = false;
    std::string driver_;
    int deviceFrequency_ = 0;
    uint16_t deviceFormat_ = 0;
    int deviceChannels_ = 0;
    std::vector<Playing> playing_;
    // Per mixer channel: taken by a sound, or draining the last buffer of one that has finished
    // (until the time in drainUntil_, real seconds; negative while not draining).
    std::vector<char> busy_;
    std::vector<double> drainUntil_;
    std::unique_ptr<ChunkCache> chunks_;
    std::vector<uint8_t> silence_;  // the looping chunk a streamed clip's channel plays
    Mix_Chunk* silentChunk_ = nullptr;
    std::deque<PlayRecord> journal_;
    bool lastListening_ = true;
};

}  // namespace engine
