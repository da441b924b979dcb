// [Game][GameMgr] starting games, results, levels, the record and the sound switch, played through
// the real scenes and pointer events.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "screens/GamePlay.h"
#include "screens/LoadingView.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;

// Presses play on the menu and reports the frame (from the click) in which the play scene came.
int PressPlayAndCountFrames(GameTestWorld& w) {
    w.LoadScene(0);
    w.SkipIntro();
    EXPECT_TRUE(w.Click("btnPlay"));
    w.Frames(1);
    EXPECT_TRUE(w.Get("GameMenu/Load").activeSelf()) << "the loading picture shows at once";
    for (int frame = 1; frame < 300; ++frame) {
        w.Frames(1);
        if (w.engine().activeSceneIndex() == 1) return frame;
    }
    return -1;
}

TEST(GameFlow, FirstStartSkipsTheInterstitialAndLaterStartsAskForOne) {
    GameTestWorld w;
    int frames = PressPlayAndCountFrames(w);
    // 0.2 s to StartGame, then 1.5 s of real time: 102 frames at 60 per second.
    EXPECT_NEAR(frames, 102, 2);
    EXPECT_EQ(w.ads().interstitials, 0);
    EXPECT_GE(w.ads().bannersHidden, 1);
    EXPECT_EQ(w.engine().prefs().GetInt(GameMgr::isPlayedGameStr), 1);

    w.Restart();
    EXPECT_EQ(w.engine().prefs().GetInt(GameMgr::isPlayedGameStr), 1) << "saved to disk at once";
    w.ads().holdInterstitials = true;
    w.LoadScene(0);
    w.SkipIntro();
    ASSERT_TRUE(w.Click("btnPlay"));
    w.Advance(1.0);
    EXPECT_EQ(w.ads().interstitials, 1);
    EXPECT_FALSE(w.Get("GameMenu/LoadingView/Overlay").activeSelf());
    // The play scene waits for the advertisement to close, then loads 1.5 s later.
    w.ads().CloseInterstitial();
    w.Frames(1);
    EXPECT_TRUE(w.Get("GameMenu/LoadingView/Overlay").activeSelf());
    w.Advance(1.4);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0);
    w.Advance(0.2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 1);
}

TEST(GameFlow, BridgeHearsGameOverOnFirstThirdFifthResultAndEveryDefeat) {
    GameTestWorld w;
    w.LoadScene(1);
    GameMgr& mgr = *GameMgr::Instance();
    engine::LogCapture log;
    struct Step {
        enum { Win, Miss, Defeat } kind;
        bool told;
    };
    const Step steps[] = {{Step::Win, true},    {Step::Miss, false}, {Step::Miss, true},
                          {Step::Defeat, true}, {Step::Win, false},  {Step::Defeat, true},
                          {Step::Win, true}};
    size_t expected = 0;
    for (const Step& s : steps) {
        if (s.kind == Step::Defeat)
            mgr.Defeated();
        else
            mgr.ShowResult(s.kind == Step::Win);
        expected += s.told ? 1 : 0;
        EXPECT_EQ(log.Count("WLT++GameOver"), expected);
    }
}

TEST(GameFlow, NextLevelGlidesTheArcherAndStoresTheRecordFromLevelTwo) {
    GameTestWorld w;
    w.LoadScene(1);
    GameMgr& mgr = *GameMgr::Instance();
    auto& view = *mgr.gamePlay;
    EXPECT_EQ(view.text("txtCurrentLevel").text(), "1");
    EXPECT_EQ(view.text("txtDistance").text(), "16");
    EXPECT_FLOAT_EQ(w.Get("Archer").transform().position().x, -16);

    mgr.NextLevel();
    EXPECT_EQ(view.text("txtCurrentLevel").text(), "2");
    EXPECT_EQ(view.text("txtDistance").text(), "17.2");
    EXPECT_FALSE(w.engine().filePrefs().HasKey(GameMgr::STR_LEVELMAX));
    w.Advance(0.25);
    float midway = w.Get("Archer").transform().position().x;
    EXPECT_LT(midway, -16.3F);
    EXPECT_GT(midway, -16.9F);
    w.Advance(0.35);
    EXPECT_FLOAT_EQ(w.Get("Archer").transform().position().x, -17.2F);

    mgr.NextLevel();
    EXPECT_EQ(view.text("txtDistance").text(), "18.4");
    EXPECT_EQ(w.engine().filePrefs().GetInt(GameMgr::STR_LEVELMAX), 2);
    for (int k = 0; k < 8; ++k)
        mgr.NextLevel();
    EXPECT_EQ(view.text("txtDistance").text(), "28");

    w.Restart();
    w.LoadScene(1);
    EXPECT_EQ(GameMgr::Instance()->levelMax, 10);
}

TEST(GameFlow, SoundButtonMutesTheBowAndTheWallHitAndRemembersTheSwitch) {
    GameTestWorld w;
    w.LoadScene(1);
    GamePlay& view = *GameMgr::Instance()->gamePlay;
    auto* bowSource = BowAndArrow::Instance->GetComponent<engine::AudioSource>();
    ASSERT_NE(bowSource, nullptr);
    EXPECT_EQ(view.text("txtSound").text(), "SOUND") << "scene text until first used";
    auto on = view.image("imgState").sprite();

    ASSERT_TRUE(w.Click("btnSound"));
    w.Frames(1);
    EXPECT_TRUE(bowSource->mute());
    EXPECT_TRUE(view.HitSource->mute());
    EXPECT_EQ(view.text("txtSound").text(), "OFF");
    EXPECT_NE(view.image("imgState").sprite(), on);
    EXPECT_TRUE(w.engine().filePrefs().GetBool(GameMgr::STR_MUTE));

    ASSERT_TRUE(w.Click("btnSound"));
    w.Frames(1);
    EXPECT_FALSE(bowSource->mute());
    EXPECT_FALSE(view.HitSource->mute());
    EXPECT_EQ(view.text("txtSound").text(), "ON");
    EXPECT_EQ(view.image("imgState").sprite(), on);
    EXPECT_FALSE(w.engine().filePrefs().GetBool(GameMgr::STR_MUTE, true));

    // A stored switch is applied to the bow and the wall hit when the play scene starts.
    ASSERT_TRUE(w.Click("btnSound"));
    w.Frames(1);
    w.Restart();
    w.LoadScene(1);
    EXPECT_TRUE(BowAndArrow::Instance->GetComponent<engine::AudioSource>()->mute());
    EXPECT_TRUE(GameMgr::Instance()->gamePlay->HitSource->mute());
}

}  // namespace
