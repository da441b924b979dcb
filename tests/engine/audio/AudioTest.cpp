// [Audio][Audio] playing through sources and the mixer: the journal, mute, the listener rule,
// sources that go away, scene files, and running without a device.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/WavBytes.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::GameObject;

// Frame length in seconds handed to Step and Advance, so 0.45 s of playing is 27 frames.
constexpr double kFrame = 1.0 / 60.0;

// The world owns the Audio subsystem and the game objects, so the raw pointers hold only while it
// lives and while nothing destroys their objects. The clip is shared, and the fixture drops its
// own reference before the world goes, since members are destroyed in reverse order.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { Start({}); }

    // Kept apart from SetUp so that a derived fixture can start the same scene with other
    // settings. A failed ASSERT here returns early and leaves listener and source null; GoogleTest
    // then skips the test body, so no test dereferences them.
    void Start(engine::AudioSettings settings) {
        audio = &world->AddSubsystem(std::make_unique<Audio>(world.engine(), settings));
        // 11025 frames at 22050 frames per second last 0.5 s; the tests choose their waiting times
        // around that length.
        std::string bytes = audiotest::Wav(1, 22050, 16, 11025);  // 0.5 s
        std::string error;
        pull = AudioClip::FromWav("Pull", bytes.data(), bytes.size(), error);
        ASSERT_TRUE(pull) << error;
        listener = &GameObject::Create("Main Camera").AddComponent<AudioListener>();
        source = &GameObject::Create("Archer").AddComponent<AudioSource>();
    }

    testsupport::TestWorld world;
    Audio* audio = nullptr;
    std::shared_ptr<AudioClip> pull;
    AudioListener* listener = nullptr;
    AudioSource* source = nullptr;
};

// Follows one play through three views of it: the journal entry, the list of live voices and the
// SDL_mixer channel itself.
TEST_F(AudioTest, AOneShotIsJournaledAndHeardForTheClipsLength) {
    ASSERT_TRUE(audio->deviceOpen());
    EXPECT_EQ(audio->driverName(), "dummy");
    world->Step(kFrame);

    source->PlayOneShot(pull);
    ASSERT_EQ(audio->journal().size(), 1U);
    const auto& r = audio->journal().back();
    EXPECT_EQ(r.clip, "Pull");
    EXPECT_EQ(r.objectName, "Archer");
    EXPECT_EQ(r.object.get(), &source->gameObject());
    EXPECT_FALSE(r.muted);
    EXPECT_TRUE(r.listening);
    EXPECT_FLOAT_EQ(r.volume, 1);
    EXPECT_TRUE(r.oneShot);
    EXPECT_DOUBLE_EQ(r.time, world->time().unscaledTime);

    auto voices = audio->voices();
    ASSERT_EQ(voices.size(), 1U);
    // Must be fatal: Mix_Playing(-1) counts the playing channels instead of asking about one, so a
    // voice without a channel would make the next check meaningless.
    ASSERT_GE(voices[0].channel, 0);
    EXPECT_EQ(Mix_Playing(voices[0].channel), 1);
    EXPECT_TRUE(source->isPlaying());

    // 0.45 s is still inside the 0.5 s clip. The 0.1 s added below, with the time scale at zero,
    // brings the total to 0.55 s, past its end.
    world->Advance(0.45, kFrame);
    EXPECT_TRUE(source->isPlaying());
    // Sound runs on real time: a paused game does not hold it.
    world->time().timeScale = 0;
    world->Advance(0.1, kFrame);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(audio->voices().empty());
}

// A muted voice keeps its channel and its place in the clip; only the volume goes to 0. Unmuting
// must therefore bring back the same channel at full volume.
TEST_F(AudioTest, MuteSilencesWhatPlaysWithoutStoppingIt) {
    source->SetClip(pull);
    source->SetLoop(true);
    source->Play();
    int channel = audio->voices().at(0).channel;
    ASSERT_GE(channel, 0);
    // A volume of -1 asks SDL_mixer for the current value without changing it.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);

    source->SetMute(true);
    // One second is twice the clip's length, so the source can still be playing only because it
    // loops.
    world->Advance(1, kFrame);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(audio->voices().at(0).volume, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);

    // Started while muted, the one-shot is journaled with the volume that is heard, 0, and not the
    // requested 0.5. The request is still remembered: unmuting gives this voice 0.5 below.
    source->PlayOneShot(pull, 0.5F);
    EXPECT_TRUE(audio->journal().back().muted);
    EXPECT_EQ(audio->journal().back().volume, 0);

    source->SetMute(false);
    auto voices = audio->voices();
    // No frame has passed since the one-shot began, so both voices are still there, the loop first
    // and the one-shot second.
    ASSERT_EQ(voices.size(), 2U);
    EXPECT_FLOAT_EQ(voices[0].volume, 1);
    EXPECT_FLOAT_EQ(voices[1].volume, 0.5F);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

// A piece of music is minutes of samples: converted whole for the device it would hold several
// times its decoded size (the device's rate and channels) and cost its conversion before it
// starts. It plays from a stream instead; short sounds keep their converted copies.
TEST_F(AudioTest, LongClipsAreStreamedNotConvertedWhole) {
    std::string bytes = audiotest::Wav(1, 22050, 16, 22050 * 20);  // 20 s
    std::string error;
    auto music = AudioClip::FromWav("Music", bytes.data(), bytes.size(), error);
    ASSERT_TRUE(music) << error;
    const size_t before = Audio::Stream::live();

    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    ASSERT_GE(audio->voices().at(0).channel, 0);
    EXPECT_EQ(audio->convertedBytes(), 0U) << "no whole copy in the device format";
    EXPECT_EQ(Audio::Stream::live(), before + 1);
    source->SetMute(true);
    world->Advance(0.5, kFrame);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Mix_Volume(audio->voices().at(0).channel, -1), 0) << "the switch still silences it";

    source->PlayOneShot(pull);
    EXPECT_GT(audio->convertedBytes(), 0U) << "a short sound is converted once and kept";
    EXPECT_LT(audio->convertedBytes(), Audio::kStreamAboveBytes);
    source->Stop();
    EXPECT_EQ(Audio::Stream::live(), before) << "a stopped stream is freed";
}

TEST_F(AudioTest, SourcesStopWhenDestroyedDisabledOrDeactivated) {
    struct Case {
        const char* how;
        std::function<void(AudioSource&)> act;
    };
    // Three ways for a source to go away; the text names the object and also labels a failure.
    const Case cases[] = {
        {"destroyed", [](AudioSource& s) { engine::Destroy(&s.gameObject()); }},
        {"disabled", [](AudioSource& s) { s.SetEnabled(false); }},
        {"deactivated", [](AudioSource& s) { s.gameObject().SetActive(false); }},
    };
    for (const auto& c : cases) {
        auto& s = GameObject::Create(c.how).AddComponent<AudioSource>();
        s.SetClip(pull);
        s.SetLoop(true);
        s.Play();
        s.PlayOneShot(pull);
        // A copy taken before the source goes away, because the channel numbers are needed after
        // the live list has emptied.
        auto voices = audio->voices();
        ASSERT_EQ(voices.size(), 2U) << c.how;
        c.act(s);
        world->Step(kFrame);
        EXPECT_TRUE(audio->voices().empty()) << c.how;
        // An empty voice list alone would not prove silence, so the mixer is asked about each
        // channel too.
        for (const auto& v : voices)
            EXPECT_EQ(Mix_Playing(v.channel), 0) << c.how;
    }

    // A disabled source plays nothing and says so.
    source->SetEnabled(false);
    // With a clip set, being disabled is the only reason left for Play to refuse.
    source->SetClip(pull);
    // The loop above left six entries, two for each case, which would hide whether Play adds one.
    audio->ClearJournal();
    engine::LogCapture log;
    source->Play();
    EXPECT_TRUE(audio->journal().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "can't Play while the source is disabled"), 1U);
}

// The listener rule acts on the master volume and takes effect at once: no frame is stepped
// between a change and its check. Voices go on playing at volume 0, so they are heard again when
// the listener returns.
TEST_F(AudioTest, WithoutAnEnabledListenerTheGameIsSilent) {
    source->SetClip(pull);
    source->SetLoop(true);
    source->Play();
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);

    listener->SetEnabled(false);  // the exit button's way of silencing the game
    EXPECT_FALSE(audio->listening());
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    EXPECT_EQ(audio->voices().at(0).volume, 0);
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot(pull);
    EXPECT_FALSE(audio->journal().back().listening);
    EXPECT_EQ(audio->journal().back().volume, 0);

    // A listener on an inactive object does not count either.
    listener->SetEnabled(true);
    // The listener was enabled again just before, so only the inactive object can cause the
    // silence checked next.
    listener->gameObject().SetActive(false);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    listener->gameObject().SetActive(true);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
    EXPECT_FLOAT_EQ(audio->voices().at(0).volume, 1);
}

// Music leaves out playOnAwake and GamePlay sets it to false, so the single journal entry shows
// both that the default is to play and that false is respected.
TEST_F(AudioTest, SceneFilesLoadClipsByPathAndPlayOnAwake) {
    world.WriteResource("Sounds/Hit.wav", audiotest::Wav(1, 22050, 16, 2205));
    world.WriteResource("Scenes/Play.json", R"({"objects": [
        {"name": "Camera", "components": [{"type": "AudioListener"}]},
        {"name": "GamePlay", "components": [{"type": "AudioSource", "clip": "Sounds/Hit",
                                             "playOnAwake": false}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/Hit",
                                          "volume": 0.5, "loop": true}]}]})");
    world->SetSceneList({"Scenes/Play"});
    audio->ClearJournal();
    ASSERT_TRUE(world->LoadSceneImmediate(0));

    ASSERT_EQ(audio->journal().size(), 1U);
    EXPECT_EQ(audio->journal()[0].objectName, "Music");
    EXPECT_EQ(audio->journal()[0].clip, "Hit");
    EXPECT_FLOAT_EQ(audio->journal()[0].volume, 0.5F);
    EXPECT_TRUE(audio->journal()[0].loop);

    auto* hit = world->Find("GamePlay")->GetComponent<AudioSource>();
    ASSERT_TRUE(hit && hit->clip());
    EXPECT_FALSE(hit->isPlaying());
    hit->Play();
    EXPECT_EQ(audio->journal().back().objectName, "GamePlay");
    EXPECT_FALSE(audio->journal().back().loop);
}

class AudioWithoutDeviceTest : public AudioTest {
  protected:
    // Calls Start directly instead of the base SetUp, which would add an Audio with default
    // settings. The capture must exist before Start to see the warning and ends with this method,
    // so the result is kept in a flag.
    void SetUp() override {
        engine::AudioSettings settings;
        settings.driver = "no-such-driver";
        engine::LogCapture log;
        Start(settings);
        warned = log.Count(engine::LogLevel::Warning, "runs without sound") == 1;
    }
    bool warned = false;
};

TEST_F(AudioWithoutDeviceTest, PlaysAreStillTrackedAndJournaled) {
    EXPECT_TRUE(warned);
    EXPECT_FALSE(audio->deviceOpen());
    source->PlayOneShot(pull);
    ASSERT_EQ(audio->journal().size(), 1U);
    // Channel -1 marks a voice that no mixer channel carries.
    EXPECT_EQ(audio->voices().at(0).channel, -1);
    EXPECT_TRUE(source->isPlaying());
    // With no mixer to report the end of the clip, the voice must still finish by the clock: 0.6 s
    // is past its 0.5 s.
    world->Advance(0.6, kFrame);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace

// [Audio][Loops] a loop resampled for the device still joins its end to its start.
TEST(AudioLoops, AResampledLoopKeepsItsSeam) {
    // One second of a 441 Hz cosine at 22050 Hz: whole cycles, so the loop is seamless, and at
    // full swing where it joins.
    constexpr int kRate = 22050;
    std::vector<int16_t> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(16000 * std::cos(2 * 3.14159265358979 * 441.0 * i / kRate)));
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    AudioClip clip("Loop", {AUDIO_S16SYS, 1, kRate}, bytes);

    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(Audio::ConvertForDevice(clip, AUDIO_S16SYS, 2, 44100, true, out, error)) << error;
    std::vector<int16_t> pcm(out.size() / 2);
    std::memcpy(pcm.data(), out.data(), pcm.size() * 2);
    const size_t frames = pcm.size() / 2;
    EXPECT_NEAR(static_cast<double>(frames), 2.0 * kRate, 1.0);
    int steepest = 0;  // the largest step between neighbouring frames inside the loop
    for (size_t f = 1; f < frames; ++f)
        steepest = std::max(steepest, std::abs(pcm[2 * f] - pcm[2 * f - 2]));
    const int seam = std::abs(pcm[0] - pcm[2 * (frames - 1)]);
    EXPECT_LE(seam, steepest + steepest / 2) << "the end leads into the start";
    EXPECT_GT(pcm[0], 15000) << "the start is not faded in from silence";
    EXPECT_GT(pcm[2 * (frames - 1)], 15000) << "the end is not faded out to silence";
}

// [Audio][Loops] a streamed loop runs on across its seam, and one that does not loop ends in
// silence.
TEST(AudioLoops, AStreamedLoopRunsAcrossItsSeam) {
    constexpr int kRate = 22050;
    std::vector<int16_t> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(16000 * std::cos(2 * 3.14159265358979 * 441.0 * i / kRate)));
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    auto clip =
        std::make_shared<AudioClip>("Loop", AudioClip::Format{AUDIO_S16SYS, 1, kRate}, bytes);

    for (bool loop : {true, false}) {
        Audio::Stream stream(clip, AUDIO_S16SYS, 2, 44100, loop);
        ASSERT_TRUE(stream.ok());
        // Three seconds read as a device asks, in pieces that fall across block and loop ends.
        std::vector<int16_t> pcm(3 * 44100 * 2);
        auto* out = reinterpret_cast<uint8_t*>(pcm.data());
        const size_t total = pcm.size() * 2;
        for (size_t at = 0; at < total;) {
            const size_t n = std::min<size_t>(4000, total - at);
            stream.Read(out + at, n);
            at += n;
        }
        const size_t frames = pcm.size() / 2;
        if (loop) {
            // A 441 Hz cosine of amplitude 16000 moves at most about 1005 a frame at 44100 Hz;
            // a click at a seam (or silence let in) jumps by thousands.
            int steepest = 0, loudest = 0;
            for (size_t f = 64; f < frames; ++f) {
                steepest = std::max(steepest, std::abs(pcm[2 * f] - pcm[2 * f - 2]));
                loudest = std::max(loudest, std::abs(static_cast<int>(pcm[2 * f])));
            }
            EXPECT_LE(steepest, 1300) << "a seam clicks";
            EXPECT_GT(loudest, 15000);
            int nearSeam = 0;  // the second seam, whatever the converter's delay
            for (size_t f = 2 * 44100 - 200; f < 2 * 44100 + 200; ++f)
                nearSeam = std::max(nearSeam, std::abs(static_cast<int>(pcm[2 * f])));
            EXPECT_GT(nearSeam, 15000) << "no silence at the seam";
        } else {
            int tail = 0;
            for (size_t f = frames - 44100; f < frames; ++f)
                tail = std::max(tail, std::abs(static_cast<int>(pcm[2 * f])));
            EXPECT_EQ(tail, 0) << "past its end a clip that does not loop is silent";
        }
    }
}
