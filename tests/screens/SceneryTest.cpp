// [Screens][Scenery] the scenery changes with the band of the level, only in its pictures; the
// menu and play have their own music, which loops without a seam and follows the sound switch.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameMgr.h"
#include "screens/MusicLoop.h"
#include "screens/SceneryTheme.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;

// Checks the scenery bands and the music against the real game resources. The first tests take
// SceneryTheme's static tables and the picture files, the next ones drive a level change and a
// scene load and watch sprites, light and positions. The music tests read the clips' samples to
// judge the loop seam and the decoding, then follow one AudioSource through menu, play and menu
// again. Shown levels are one more than GameMgr's currentLevel, which matters wherever a test sets
// it directly.
TEST(SceneryBands, LevelsFallIntoBandsOfEightFromMeadowToSnow) {
    // The edges matter most: 8 is still band 0 and 9 opens band 1. The table agrees with (level -
    // 1) / 8 held to 0..3: level 24 gives 23 / 8 = 2, level 25 gives 3, and 500 would give 62 but
    // stays at 3.
    const std::map<int, int> cases = {{-3, 0}, {0, 0},  {1, 0},  {8, 0},  {9, 1},  {16, 1},
                                      {17, 2}, {24, 2}, {25, 3}, {30, 3}, {500, 3}};
    for (auto [level, band] : cases)
        EXPECT_EQ(SceneryTheme::BandForLevel(level), band) << level;
    // Band 0 uses the base name unchanged; later bands add a suffix to it.
    EXPECT_EQ(SceneryTheme::PictureFor("Sprites/sky", 0), "Sprites/sky");
    EXPECT_EQ(SceneryTheme::PictureFor("Sprites/sky", 2), "Sprites/sky_dusk");
}

TEST(SceneryBands, EveryBandHasEveryPictureAtTheMeadowsWorldSizeAndPivot) {
    GameTestWorld w;
    for (std::string_view base : SceneryTheme::BandPictures()) {
        auto meadow = engine::LoadResource<engine::Sprite>(base);
        ASSERT_TRUE(meadow) << base;
        // Band 0 is the meadow itself, the measure for the others, so the loop starts at 1.
        for (int band = 1; band < SceneryTheme::kBandCount; ++band) {
            const std::string path = SceneryTheme::PictureFor(base, band);
            auto s = engine::LoadResource<engine::Sprite>(path);  // decoded from the PNG file
            ASSERT_TRUE(s) << path;
            // Backdrops and strips are placed and tiled by their size and pivot; decorations
            // stand on the ground.
            if (base == "Sprites/sky" || base == "Sprites/hills" || base == "Sprites/ground" ||
                base == "Sprites/soil") {
                EXPECT_NEAR(s->size().x, meadow->size().x, 0.02F) << path;
                EXPECT_NEAR(s->size().y, meadow->size().y, 0.02F) << path;
                EXPECT_NEAR(s->pivot().x, meadow->pivot().x, 1e-3F) << path;
                EXPECT_NEAR(s->pivot().y, meadow->pivot().y, 1e-3F) << path;
            } else {
                EXPECT_NEAR(s->pivot().x, 0.5F, 0.05F) << path;
                // The pivot is a fraction of the height, so the product is the distance from the
                // bottom edge to the pivot in world units. A picture 2 high with pivot 0.1 and one
                // 4 high with pivot 0.05 both give 0.2 and stand equally deep.
                EXPECT_NEAR(s->pivot().y * s->size().y, meadow->pivot().y * meadow->size().y, 0.05F)
                    << path << " stands on the ground like the meadow's";
                EXPECT_LT(s->size().y, 2 * meadow->size().y) << path;
            }
        }
    }
}

// World position and world scale, so that a change in any parent shows up in its children too.
struct Placed {
    engine::Vec3 position, scale;
};

// Records every transform under the five roots, keyed by its path of names. Siblings with the same
// name share a key, and the last one visited is kept.
std::map<std::string, Placed> Places(GameTestWorld& w) {
    std::map<std::string, Placed> out;
    for (const char* root : {"Scenery", "MainCamera", "WALL", "People", "Archer"}) {
        // A lambda cannot call itself by name, so it receives itself as an argument; the written
        // return type is needed because the body calls it before a type could be deduced.
        auto visit = [&](auto& self, engine::Transform& t, const std::string& path) -> void {
            out[path] = {t.position(), t.lossyScale()};
            for (int k = 0; k < t.childCount(); ++k)
                self(self, *t.GetChild(k), path + "/" + t.GetChild(k)->gameObject().name());
        };
        visit(visit, w.Get(root).transform(), root);
    }
    return out;
}

TEST(SceneryTheme, WinningIntoTheNextBandDimsSwapsThePicturesOnceAndComesBack) {
    GameTestWorld w;
    w.LoadScene(1);
    GameMgr::Instance()->currentLevel = 7;  // shown 8, the meadow's last level
    w.Frames(2);
    auto& theme = *w.Get("Scenery").GetComponent<SceneryTheme>();
    auto& sky = *w.Get("MainCamera/Backdrop/Sky").GetComponent<engine::SpriteRenderer>();
    auto& tree = *w.Get("Scenery/Decor0").GetComponent<engine::SpriteRenderer>();
    auto& cam = *w.Get("MainCamera").GetComponent<engine::Camera>();
    EXPECT_EQ(theme.band(), 0);
    EXPECT_EQ(sky.sprite(), engine::LoadResource<engine::Sprite>("Sprites/sky"));
    // Read after the scene has settled, so that the difference later counts just the swaps made by
    // the level change.
    const uint64_t before = theme.revision();

    GameMgr::Instance()->NextLevel();  // to shown level 9
    w.Frames(1);
    ASSERT_TRUE(theme.transitioning());
    float dimmest = 1;
    int frames = 0;
    // The frame limit turns a transition that never ends into a failed expectation below instead
    // of a hang.
    while (theme.transitioning() && frames < 600) {
        w.Frames(1);
        ++frames;
        dimmest = std::min(dimmest, theme.light());
        EXPECT_EQ(tree.color().r, theme.light()) << "the scenery shares one light";
    }
    EXPECT_FALSE(theme.transitioning()) << "the transition ends";
    // One frame ran before counting began, and the tolerance of 0.05 s leaves room for it.
    EXPECT_NEAR(frames * GameTestWorld::kFrame, SceneryTheme::kTransitionSeconds, 0.05);
    // The light is sampled once a frame and may step past its lowest point, hence a tolerance and
    // not equality.
    EXPECT_NEAR(dimmest, SceneryTheme::kDimmest, 0.05F);
    EXPECT_EQ(theme.band(), 1);
    EXPECT_EQ(theme.revision(), before + 1) << "the pictures swap once, in one place";
    EXPECT_EQ(theme.light(), 1.0F);
    EXPECT_EQ(sky.color(), engine::Color::White());
    EXPECT_EQ(sky.sprite(), engine::LoadResource<engine::Sprite>("Sprites/sky_autumn"));
    EXPECT_EQ(tree.sprite(), engine::LoadResource<engine::Sprite>("Sprites/tree_decor_autumn"));
    EXPECT_EQ(cam.backgroundColor(), SceneryTheme::Bands()[1].background);

    // Within the band nothing changes again.
    GameMgr::Instance()->NextLevel();
    w.Frames(3);
    EXPECT_FALSE(theme.transitioning());
    EXPECT_EQ(theme.revision(), before + 1);
}

TEST(SceneryTheme, OnlyPicturesChangeNothingMovesOrResizes) {
    // Holds plain copied values, so it outlives the first world, which the inner braces destroy
    // before the second one is built.
    std::map<std::string, Placed> a;
    {
        GameTestWorld meadow;
        meadow.LoadScene(1);
        meadow.Frames(2);
        a = Places(meadow);
    }
    GameTestWorld snow;
    snow.LoadScene(1);
    // Index 29 is shown level 30. The scene is already open, so it is loaded again to see how it
    // opens at that level, without the dimming that NextLevel brings.
    GameMgr::Instance()->currentLevel = 29;
    snow.LoadScene(1);  // entered again at shown level 30
    snow.Frames(2);
    auto& theme = *snow.Get("Scenery").GetComponent<SceneryTheme>();
    EXPECT_EQ(theme.band(), 3);
    EXPECT_FALSE(theme.transitioning()) << "a scene opens in its band at once";
    EXPECT_EQ(snow.Get("Scenery/Ground0").GetComponent<engine::SpriteRenderer>()->sprite(),
              engine::LoadResource<engine::Sprite>("Sprites/ground_snow"));
    // The archer stands further away at level 30: compare what the level does not move.
    auto b = Places(snow);
    for (const auto& [path, p] : a) {
        // rfind with start 0 can match at the very beginning only, so this is a prefix test that
        // skips both roots and everything below them.
        if (path.rfind("Archer", 0) == 0 || path.rfind("MainCamera", 0) == 0) continue;
        // Walks the meadow's paths: an object lost in the snow fails here, while one that exists
        // only in the snow would go unnoticed.
        ASSERT_TRUE(b.contains(path)) << path;
        EXPECT_EQ(p.position, b[path].position) << path;
        EXPECT_EQ(p.scale, b[path].scale) << path;
    }
}

// The samples of a 16-bit mono clip as numbers in -1..1.
std::vector<float> Samples(const engine::AudioClip& clip) {
    // The low byte of an SDL audio format is its sample size in bits.
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.format().sdlFormat & 0xFF, 16) << "16-bit samples";
    std::vector<int16_t> pcm(clip.data().size() / 2);
    std::memcpy(pcm.data(), clip.data().data(), pcm.size() * 2);
    std::vector<float> x(pcm.size());
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    std::transform(pcm.begin(), pcm.end(), x.begin(), [](int16_t v) { return v / 32768.0F; });
    return x;
}

// Root mean square of count samples starting at from. The caller keeps from + count within x and
// count above 0; the sum is a double so that thousands of small squares are not rounded away.
float Rms(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(x[i]) * x[i];
    return static_cast<float>(std::sqrt(sum / double(count)));
}

TEST(Music, EachPieceLastsOverAMinuteAndLoopsWithoutASeam) {
    GameTestWorld w;
    for (const char* name : {"Sounds/music_menu", "Sounds/music_play"}) {
        auto clip = engine::LoadResource<engine::AudioClip>(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GE(clip->length(), 60.0F) << name;
        const std::vector<float> x = Samples(*clip);
        // The step from the last sample to the first is one the music takes anyway.
        std::vector<float> steps(x.size() - 1);
        for (size_t i = 1; i < x.size(); ++i)
            steps[i - 1] = std::abs(x[i] - x[i - 1]);
        // nth_element puts the value that a full sort would have at this index in place, without
        // sorting the rest. With 1,000,000 steps that is index 999,000, so about one step in a
        // thousand is larger and a few sharp attacks do not loosen the limit.
        std::nth_element(steps.begin(),
                         steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const float usual = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(x.front() - x.back()), usual) << name;
        // No fade to silence on either side of the seam: the loudness carries on.
        const auto window = static_cast<size_t>(clip->frequency() / 10);
        const float end = Rms(x, x.size() - window, window), start = Rms(x, 0, window);
        // The floors are needed besides the ratio below: two silent ends of 0.001 each would have
        // a ratio of 1 and pass it.
        EXPECT_GT(end, 0.02F) << name;
        EXPECT_GT(start, 0.02F) << name;
        EXPECT_LT(std::max(end, start) / std::min(end, start), 2.0F) << name;
    }
}

// Decoded whole at load, the pieces held four times their files' bytes and took their decoding
// before the first frame: they stay as their files hold them, decoded as they play, to the
// samples SDL's own reader gives.
TEST(Music, EachPieceIsHeldEncodedAndDecodesAsSdlReadsIt) {
    GameTestWorld w;
    for (const char* name : {"Sounds/music_menu", "Sounds/music_play"}) {
        auto clip = engine::LoadResource<engine::AudioClip>(name);
        ASSERT_TRUE(clip) << name;
        auto file = w.engine().resources().Locate(name, {".wav"});
        ASSERT_TRUE(file) << name;
        // The held size is checked before data() is called below, so asking for the decoded
        // samples cannot influence it.
        EXPECT_TRUE(clip->encoded()) << name;
        EXPECT_LE(clip->heldBytes(), std::filesystem::file_size(*file)) << name;
        SDL_AudioSpec spec{};
        Uint8* pcm = nullptr;
        Uint32 length = 0;
        ASSERT_TRUE(SDL_LoadWAV(file->string().c_str(), &spec, &pcm, &length)) << SDL_GetError();
        EXPECT_EQ(spec.format, clip->format().sdlFormat) << name;
        EXPECT_EQ(spec.channels, clip->channels()) << name;
        EXPECT_EQ(spec.freq, clip->frequency()) << name;
        const std::vector<uint8_t>& decoded = clip->data();
        EXPECT_EQ(decoded.size(), length) << name;
        // The sizes are compared again because the expectation above does not stop the test, and
        // memcmp must not read past the shorter buffer.
        EXPECT_TRUE(decoded.size() == length && std::memcmp(decoded.data(), pcm, length) == 0)
            << name << ": samples differ from SDL's";
        // SDL_LoadWAV allocated the buffer and the caller frees it; no ASSERT stands between the
        // two, so no early return skips this.
        SDL_FreeWAV(pcm);
    }
}

TEST(Music, TheMenuAndPlayHaveTheirOwnPiecesThatFollowTheSoundSwitch) {
    GameTestWorld w;
    w.LoadScene(0);
    w.Frames(2);
    // The pointer is used through both later scene loads, so the test relies on GameContext and
    // its source outliving a scene change.
    auto* music = w.Get("GameContext").GetComponent<engine::AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_EQ(w.SoundsPlayed("music_menu"), 1u);
    w.SkipIntro();
    ASSERT_TRUE(w.Click("btnSound"));
    w.Frames(1);
    EXPECT_TRUE(music->mute());

    w.LoadScene(1);
    w.Frames(2);
    EXPECT_EQ(music->clip()->name(), "music_play");
    EXPECT_EQ(w.SoundsPlayed("music_play"), 1u);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->mute()) << "the switch carries over into play";
    auto voices = engine::Audio::current()->voices();
    // The music is muted at this point and its voice still counts: muting silences the piece but
    // does not stop it.
    ASSERT_EQ(std::count_if(voices.begin(), voices.end(), [](const auto& v) { return v.loop; }), 1)
        << "one piece at a time";
    GameMgr::Instance()->SetMute(false);
    w.Frames(1);
    EXPECT_FALSE(music->mute());
    w.Advance(70);  // past the piece's length: it goes on
    EXPECT_TRUE(music->isPlaying());
    // SoundsPlayed counts starts, so a loop that began the clip anew would show 2.
    EXPECT_EQ(w.SoundsPlayed("music_play"), 1u) << "looped, not restarted";

    w.LoadScene(0);
    w.Frames(2);
    EXPECT_EQ(music->clip()->name(), "music_menu");
    // Coming back to the menu starts its piece again, and the count includes the first start.
    EXPECT_EQ(w.SoundsPlayed("music_menu"), 2u);
}

}  // namespace
