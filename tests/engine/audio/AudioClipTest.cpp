// [Audio][AudioClip] WAV files read by resource path or from bytes, and broken ones refused.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include "tests/engine/audio/WavBytes.h"
#include "tests/support/TestWorld.h"

namespace {

using audiotest::Wav;
using engine::AudioClip;

// Clips need no audio device: only the loader is registered.
class AudioClipTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::RegisterAudioTypes(world->resources()); }
    testsupport::TestWorld world;
};

TEST_F(AudioClipTest, WavResourcesLoadWithNameFormatAndLength) {
    struct Case {
        const char* path;
        int channels, rate, bits, frames;
        float seconds;
    };
    const Case cases[] = {
        {"Sounds/Pull", 1, 22050, 16, 11025, 0.5F},
        {"Sounds/Sub/Swoosh", 2, 11025, 8, 2756, 0.25F},
    };
    for (const auto& c : cases) {
        world.WriteResource(std::string(c.path) + ".wav",
                            Wav(c.channels, c.rate, c.bits, c.frames));
        auto clip = world->resources().Load<AudioClip>(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_EQ(clip->name(), std::string(c.path).substr(std::string(c.path).rfind('/') + 1));
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->samples(), static_cast<size_t>(c.frames));
        EXPECT_NEAR(clip->length(), c.seconds, 1e-4F);
    }

    std::string bytes = Wav(1, 8000, 16, 800);
    std::string error;
    auto fromBytes = AudioClip::FromWav("Beep", bytes.data(), bytes.size(), error);
    ASSERT_TRUE(fromBytes) << error;
    EXPECT_EQ(fromBytes->name(), "Beep");
    EXPECT_NEAR(fromBytes->length(), 0.1F, 1e-5F);
}

TEST_F(AudioClipTest, CorruptWavFilesAreRefusedWithAnError) {
    std::string good = Wav(1, 22050, 16, 100);
    std::string wrongMagic = good;
    wrongMagic.replace(0, 4, "RIFX");
    std::string noChannels = good;
    noChannels[22] = 0;  // the channel count of the "fmt " chunk
    // A data chunk of one byte: less than one 16-bit sample.
    std::string oneByte = Wav(1, 22050, 16, 0);
    oneByte[40] = 1;
    oneByte[4] += 1;
    oneByte.push_back('x');
    // A data chunk that claims 3.8 GB in a file of 52 bytes, and the same without the RIFF
    // header (found by fuzzing: SDL allocated what they claim).
    std::string hugeClaim = Wav(2, 44100, 16, 2);
    hugeClaim.replace(40, 4, std::string("\x33\x00\x00\xe3", 4));
    std::string bareWave = hugeClaim.substr(8);
    const std::string cases[] = {
        "",
        "just some text, not a sound at all",
        good.substr(0, 20),  // cut inside the "fmt " chunk
        wrongMagic,
        noChannels,
        Wav(2, 22050, 16, 0),  // an empty data chunk
        oneByte,
    };
    for (const auto& bytes : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::FromWav("Bad", bytes.data(), bytes.size(), error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav("Huge", hugeClaim.data(), hugeClaim.size(), error));
    EXPECT_NE(error.find("the \"data\" chunk declares 3808428083 bytes, 8 follow"),
              std::string::npos)
        << error;
    EXPECT_FALSE(AudioClip::FromWav("Bare", bareWave.data(), bareWave.size(), error));
    EXPECT_NE(error.find("no RIFF/WAVE header"), std::string::npos) << error;

    world.WriteResource("Sounds/Bad.wav", wrongMagic);
    engine::LogCapture log;
    EXPECT_FALSE(world->resources().Load<AudioClip>("Sounds/Bad"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "can't load 'Sounds/Bad'"), 1U);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "not a usable WAV file"), 1U);
}

}  // namespace
