// [Game][GameMgr] starting games, results, levels, the record and the sound switch, played through
// the real scenes and pointer events.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody2D.h"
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
    // The frame that handles the click has already run and is not counted. The search ends after 5
    // s of game time and returns -1, which fails the caller's comparison.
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

    // A restart drops what was held in memory, so the value can be found again only if it was
    // written to disk.
    w.Restart();
    EXPECT_EQ(w.engine().prefs().GetInt(GameMgr::isPlayedGameStr), 1) << "saved to disk at once";
    // A held interstitial stays open until CloseInterstitial is called, which lets the test look
    // at the menu while the advertisement is up.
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
    // Together with the frame above this is just under the 1.5 s wait, and the 0.2 s that follow
    // go past it. So the wait is shown to begin when the advertisement closes and not at the
    // click.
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
    // Defeats are told each time but take no place in the count of results. The wins and misses
    // are numbered on their own: win 1, miss 2, miss 3, win 4 and win 5, of which 1, 3 and 5 are
    // told.
    const Step steps[] = {{Step::Win, true},    {Step::Miss, false}, {Step::Miss, true},
                          {Step::Defeat, true}, {Step::Win, false},  {Step::Defeat, true},
                          {Step::Win, true}};
    // A running total, because the capture keeps all lines since the start of the test.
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
    auto& view = *mgr.gamePlay.As<GamePlay>();
    EXPECT_EQ(view.text("txtCurrentLevel").text(), "1");
    EXPECT_EQ(view.text("txtDistance").text(), "16");
    EXPECT_FLOAT_EQ(w.Get("Archer").transform().position().x, -16);

    mgr.NextLevel();
    EXPECT_EQ(view.text("txtCurrentLevel").text(), "2");
    EXPECT_EQ(view.text("txtDistance").text(), "17.2");
    // The first step up stores nothing. The record begins with the second one and holds the level
    // counted from 0, so 2 is stored when the player sees level 3.
    EXPECT_FALSE(w.engine().filePrefs().HasKey(GameMgr::STR_LEVELMAX));
    w.Advance(0.25);
    float midway = w.Get("Archer").transform().position().x;
    // The glide runs from -16 to -17.2. The bounds leave 0.3 on both sides of the middle at -16.6,
    // so an archer who jumped straight to the end would fail.
    EXPECT_LT(midway, -16.3F);
    EXPECT_GT(midway, -16.9F);
    w.Advance(0.35);
    EXPECT_FLOAT_EQ(w.Get("Archer").transform().position().x, -17.2F);

    mgr.NextLevel();
    EXPECT_EQ(view.text("txtDistance").text(), "18.4");
    EXPECT_EQ(w.engine().filePrefs().GetInt(GameMgr::STR_LEVELMAX), 2);
    // Eight more steps lead to level 10 counted from 0: 16 + 10 * 1.2 = 28.
    for (int k = 0; k < 8; ++k)
        mgr.NextLevel();
    EXPECT_EQ(view.text("txtDistance").text(), "28");

    w.Restart();
    w.LoadScene(1);
    // Read back after the restart, so the record comes from disk.
    EXPECT_EQ(GameMgr::Instance()->levelMax, 10);
}

TEST(GameFlow, SoundButtonMutesTheBowAndTheWallHitAndRemembersTheSwitch) {
    GameTestWorld w;
    w.LoadScene(1);
    GamePlay& view = *GameMgr::Instance()->gamePlay.As<GamePlay>();
    auto* bowSource = BowAndArrow::Instance->GetComponent<engine::AudioSource>();
    ASSERT_NE(bowSource, nullptr);
    EXPECT_EQ(view.text("txtSound").text(), "ON") << "the state from the start";
    // Kept to compare with: the picture has to change when the sound goes off and be this same
    // sprite when it comes back on.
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
    // The fallback is true, so a false answer proves that the value was really stored and not just
    // absent.
    EXPECT_FALSE(w.engine().filePrefs().GetBool(GameMgr::STR_MUTE, true));

    // A stored switch is applied to the bow and the wall hit when the play scene starts.
    ASSERT_TRUE(w.Click("btnSound"));
    w.Frames(1);
    w.Restart();
    w.LoadScene(1);
    EXPECT_TRUE(BowAndArrow::Instance->GetComponent<engine::AudioSource>()->mute());
    EXPECT_TRUE(GameMgr::Instance()->gamePlay.As<GamePlay>()->HitSource->mute());
    EXPECT_EQ(GameMgr::Instance()->gamePlay.As<GamePlay>()->text("txtSound").text(), "OFF")
        << "a muted game says so when the screen opens";
    // The menu has its own label for the same switch, so it is checked as well.
    w.LoadScene(0);
    EXPECT_EQ(w.Get("GameMenu/Buttons/btnSound/txtSound").GetComponent<engine::Text>()->text(),
              "SOUND OFF");
}

}  // namespace

namespace {

// A real shot of the bow, then sent from `from` with `velocity` and no gravity, so it lands where
// the test wants.
engine::Ref<engine::GameObject> Shoot(GameTestWorld& w, engine::Vec2 from, engine::Vec2 velocity) {
    BowAndArrow& bow = *BowAndArrow::Instance;
    // Taken before the shot and handed back, so the caller can tell later whether this arrow still
    // exists.
    engine::Ref<engine::GameObject> arrow(bow.arrow.get());
    // The shot goes through the bow's own methods, in this order, so that the game counts it. That
    // count decides the stars.
    bow.prepareArrow();
    bow.shootArrow();
    // Comes after shootArrow, so it replaces the place and speed that the bow gave the arrow.
    arrow->transform().SetPosition({from.x, from.y, 0});
    auto* rb = arrow->GetComponent<engine::Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity(velocity);
    // At 20 units a second the arrow covers 12 units, so it has landed when the function returns.
    w.Advance(0.6);
    return arrow;
}

// Tells a full star by its sprite, so a star that is visible but empty does not count.
int FullStars(GamePlay& view) {
    int full = 0;
    for (const char* star : {"imgStar1", "imgStar2", "imgStar3"})
        full += view.image(star).sprite() == view.starFull ? 1 : 0;
    return full;
}

}  // namespace

TEST(GameFlow, StarsCountTheShotsOfTheLevelAndANewLevelTakesTheOldArrowsAway) {
    GameTestWorld w;
    w.LoadScene(1);
    w.Frames(2);
    GamePlay& view = *GameMgr::Instance()->gamePlay.As<GamePlay>();
    // All arrows start at x -2 and fly level, so the height chooses what is hit: 2.13 the apple,
    // 3.2 the wall above it and 0 the person.
    const engine::Vec2 apple{-2, 2.13F}, wall{-2, 3.2F}, body{-2, 0}, right{20, 0};
    struct Level {
        std::vector<engine::Vec2> shots;  // the last one wins
        int stars;
    };
    // A win with the first arrow gives three stars, with the second two and with the third one.
    const Level levels[] = {{{apple}, 3}, {{wall, apple}, 2}, {{body, wall, apple}, 1}};
    // Holds the arrows of the level just finished, while spent below collects those of the level
    // being played.
    std::vector<engine::Ref<engine::GameObject>> before;
    for (const Level& level : levels) {
        std::vector<engine::Ref<engine::GameObject>> spent;
        for (size_t k = 0; k < level.shots.size(); ++k) {
            spent.push_back(Shoot(w, level.shots[k], right));
            // Nocks the next arrow for another try. It is left out after the winning shot, which
            // is followed by the button for the next level.
            if (k + 1 < level.shots.size()) GameMgr::Instance()->ContinueGame();
            for (const auto& a : spent)
                EXPECT_TRUE(a) << "an arrow of the level being played stays";
        }
        ASSERT_TRUE(view.image("imgWin").gameObject().activeSelf());
        // Read as soon as the shot is over, to show that the stars are not there together with the
        // panel. The wait that follows covers three star steps and a little more.
        EXPECT_EQ(FullStars(view), 0) << "the stars land after the panel";
        w.Advance(GamePlay::kStarStep * 3 + 0.2);
        EXPECT_EQ(FullStars(view), level.stars) << level.shots.size() << " shots";
        // The title says as much: PERFECT! only for the first arrow.
        EXPECT_EQ(view.image("imgWinRibbon").sprite(), w.engine().resources().Load<engine::Sprite>(
                                                           level.stars == 3   ? "UI/ribbon_perfect"
                                                           : level.stars == 2 ? "UI/ribbon_great"
                                                                              : "UI/ribbon_nice"));
        for (const auto& a : before)
            EXPECT_FALSE(a) << "arrows of the level before are gone";
        ASSERT_TRUE(w.Click("btnNext"));
        // One frame after the click the arrows must still exist, since they fade before they are
        // removed. After another 0.4 s they must be gone.
        w.Frames(1);
        for (const auto& a : spent)
            EXPECT_TRUE(a) << "they fade first";
        w.Advance(0.4);
        for (const auto& a : spent)
            EXPECT_FALSE(a) << "then leave";
        before = spent;
    }
    // The last level had an arrow in the body, which the manager also refers to, so this reference
    // must have become empty too.
    EXPECT_EQ(GameMgr::Instance()->arrow.get(), nullptr) << "the one in the person left too";
}

TEST(GameFlow, TheLoadingPictureHidesTheFieldUntilAPressOnItDrawsTheBow) {
    GameTestWorld w;
    w.LoadScene(0);
    w.SkipIntro();
    ASSERT_TRUE(w.Click("btnPlay"));
    w.Frames(1);
    auto* load = w.Get("GameMenu/Load").GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(load->color().a, 1) << "nothing of the field shows through";
    // Stops in the very frame in which the play scene becomes active, so the press below comes
    // with no other frame in between.
    for (int frame = 0; frame < 300 && w.engine().activeSceneIndex() != 1; ++frame)
        w.Frames(1);
    ASSERT_EQ(w.engine().activeSceneIndex(), 1);
    // A press in the very first frame of the field draws the bow.
    engine::Input::InjectPointerDown({160, 100});
    w.Frames(10);
    // Any draw at all shows that the press was not lost in the change of scene; how far the string
    // came is not the point.
    EXPECT_GT(BowAndArrow::Instance->length, 0);
    // Ends the press, so that the pointer is not still held when the test is over.
    engine::Input::InjectPointerUp({160, 100});
    w.Frames(1);
}

// The browser a promotion or the privacy page opens must not inherit the operator's secrets.
TEST(GameFlow, TheRuntimeKeepsTheSecretVariablesFromTheProgramsItStarts) {
    GameTestWorld w;
    // The variables are asked for by name and none is set by the test. The signing secret must be
    // hidden, while a plain address and PATH must still reach the started programs.
    EXPECT_TRUE(
        engine::Application::IsHiddenFromChildProcesses("ARROW_LEGACY_CHARTBOOST_SIGN_SECRET"));
    EXPECT_FALSE(engine::Application::IsHiddenFromChildProcesses("ARROW_LEGACY_WL_SERVER_URL"));
    EXPECT_FALSE(engine::Application::IsHiddenFromChildProcesses("PATH"));
}
