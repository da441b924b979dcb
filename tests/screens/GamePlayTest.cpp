// [Screens][GamePlay] result panels, the interstitial rule after wins, and the play screen's
// buttons.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/Text.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "game/RotateArrow.h"
#include "screens/GamePlay.h"
#include "screens/ResultWords.h"
#include "sdk/analytics/Analytics.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;

class GamePlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w.StartSdk();
        w.LoadScene(1);
        mgr = GameMgr::Instance();
        view = mgr->gamePlay.As<GamePlay>().get();
    }
    bool Shown(const char* panel) const { return view->image(panel).gameObject().activeSelf(); }

    GameTestWorld w;
    GameMgr* mgr = nullptr;
    GamePlay* view = nullptr;
};

TEST_F(GamePlayTest, PanelsFollowTheirResultsAfterAFifthOfASecond) {
    mgr->ShowResult(true);
    w.Advance(0.1);
    mgr->Defeated();  // the same arrow went on into the person
    w.Advance(0.08);
    EXPECT_FALSE(Shown("imgWin"));
    w.Advance(0.04);
    EXPECT_TRUE(Shown("imgWin"));
    EXPECT_FALSE(Shown("imgDefeated"));
    w.Advance(0.1);
    EXPECT_TRUE(Shown("imgDefeated"));
    EXPECT_FALSE(Shown("imgOver"));
    mgr->ShowResult(false);
    w.Advance(0.25);
    EXPECT_TRUE(Shown("imgOver"));

    w.ClearSounds();
    ASSERT_TRUE(w.Click("btnContinueDefeated"));
    w.Frames(1);
    EXPECT_FALSE(Shown("imgOver"));
    EXPECT_FALSE(Shown("imgDefeated"));
    EXPECT_TRUE(Shown("imgWin"));
    EXPECT_EQ(w.SoundsPlayed("button_click"), 1u) << "Retry clicks although its panel closes";
    ASSERT_TRUE(w.Click("btnNext"));
    w.Frames(1);
    EXPECT_FALSE(Shown("imgWin"));
    EXPECT_EQ(w.SoundsPlayed("button_click"), 2u);
    EXPECT_EQ(mgr->currentLevel, 1);
    EXPECT_EQ(view->text("txtCurrentLevel").text(), "2");
}

TEST_F(GamePlayTest, TheHintLeavesAfterTheFirstWinAndStaysAwayAfterARestart) {
    auto hint = [this] { return view->text("txtHint").gameObject().activeSelf(); };
    EXPECT_TRUE(hint()) << "a fresh first start shows it";
    mgr->ShowResult(false);
    w.Advance(0.3);
    EXPECT_TRUE(hint()) << "a miss is not a win";
    mgr->ShowResult(true);
    w.Advance(0.3);
    EXPECT_FALSE(hint());
    mgr->NextLevel();
    w.Frames(1);
    EXPECT_FALSE(hint());
    w.Restart();
    w.LoadScene(1);
    view = GameMgr::Instance()->gamePlay.As<GamePlay>().get();
    EXPECT_FALSE(hint());
}

TEST_F(GamePlayTest, EachPanelsContinueButtonHidesBothPanelsAndGivesAFreshArrow) {
    for (auto [panel, button] : {std::pair{"imgOver", "btnContinueOver"},
                                 std::pair{"imgDefeated", "btnContinueDefeated"}}) {
        SCOPED_TRACE(button);
        if (std::string(panel) == "imgOver")
            mgr->ShowResult(false);
        else
            mgr->Defeated();
        w.Advance(0.25);
        ASSERT_TRUE(Shown(panel));
        engine::GameObject* before = BowAndArrow::Instance->arrow.get();
        ASSERT_TRUE(w.Click(button));
        w.Frames(1);
        EXPECT_FALSE(Shown("imgOver"));
        EXPECT_FALSE(Shown("imgDefeated"));
        EXPECT_NE(BowAndArrow::Instance->arrow.get(), before) << "a fresh arrow";
        EXPECT_EQ(mgr->currentLevel, 0);
    }
}

TEST_F(GamePlayTest, WinsOfTheLevelsShownAsTwoAndFiveAskForAnInterstitialFirst) {
    w.ads().holdInterstitials = true;
    const bool asks[] = {false, true, false, false, true};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        mgr->currentLevel = level;
        int before = w.ads().interstitials;
        mgr->ShowResult(true);
        w.Advance(0.25);
        EXPECT_EQ(w.ads().interstitials - before, asks[level] ? 1 : 0);
        EXPECT_EQ(Shown("imgWin"), !asks[level]) << "the panel waits for the advertisement";
        w.ads().CloseInterstitial();
        EXPECT_TRUE(Shown("imgWin"));
        view->image("imgWin").gameObject().SetActive(false);
    }
}

TEST_F(GamePlayTest, BackButtonsReturnToTheMenuAndOnlyOneShowsTheBanner) {
    engine::LogCapture log;
    ASSERT_TRUE(w.Click("btnBack1"));
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0);
    EXPECT_EQ(w.ads().bannersShown, 0);
    EXPECT_EQ(log.Count("WLT++ExitMenu"), 1u);

    w.LoadScene(1);
    GameMgr::Instance()->ShowResult(true);
    w.Advance(0.3);
    ASSERT_TRUE(w.Click("btnBack"));
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0);
    EXPECT_EQ(w.ads().bannersShown, 1);

    // What the README tells the player: the play screen's MENU button is the one without the
    // banner, and Esc leaves as the win panel's home button does.
    w.LoadScene(1);
    view = GameMgr::Instance()->gamePlay.As<GamePlay>().get();
    ASSERT_NE(view, nullptr);
    engine::Transform* caption = view->transform().Find("btnBack1/btnBack1Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text(), "MENU");
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneIndex(), 0);
    EXPECT_EQ(w.ads().bannersShown, 2);
}

TEST_F(GamePlayTest, AWatchedVideoRemovesTheStuckArrowAndAnUnwatchedOneChangesNothing) {
    engine::Ref<engine::GameObject> stuck(BowAndArrow::Instance->arrow.get());
    mgr->arrow = stuck;
    mgr->Defeated();
    w.Advance(0.3);
    ASSERT_TRUE(Shown("imgDefeated"));

    w.ads().payRewards = false;
    engine::LogCapture log;
    ASSERT_TRUE(w.Click("btnGetFree"));
    w.Frames(2);
    EXPECT_EQ(log.Count("WLT++GetFreeCoint"), 1u);
    EXPECT_EQ(w.ads().rewards, 1);
    EXPECT_TRUE(Shown("imgDefeated"));
    EXPECT_TRUE(stuck);

    w.ads().payRewards = true;
    ASSERT_TRUE(w.Click("btnGetFree"));
    w.Frames(2);
    EXPECT_FALSE(stuck) << "destroyed";
    EXPECT_EQ(mgr->arrow, nullptr);
    EXPECT_FALSE(Shown("imgDefeated"));
    EXPECT_NE(BowAndArrow::Instance->arrow.get(), nullptr);
    EXPECT_TRUE(BowAndArrow::Instance->canPull);
}

TEST(GamePlayFormat, DistancesReadAsTheGeneralFormat) {
    EXPECT_EQ(GamePlay::FormatDistance(GameMgr::DistanceOf(0)), "16");
    EXPECT_EQ(GamePlay::FormatDistance(GameMgr::DistanceOf(1)), "17.2");
    EXPECT_EQ(GamePlay::FormatDistance(GameMgr::DistanceOf(2)), "18.4");
    EXPECT_EQ(GamePlay::FormatDistance(GameMgr::DistanceOf(10)), "28");
    EXPECT_EQ(GamePlay::FormatDistance(GameMgr::DistanceOf(7)), "24.4");
    EXPECT_EQ(GamePlay::FormatDistance(GameMgr::DistanceOf(99)), "134.8");
}

}  // namespace

namespace {

// Sends the nocked arrow from `from` with `velocity`, without gravity, as the bow would.
void Fly(engine::Vec2 from, engine::Vec2 velocity) {
    engine::GameObject& a = *BowAndArrow::Instance->arrow;
    a.transform().SetParent(nullptr, true);
    a.transform().SetPosition({from.x, from.y, 0});
    auto* rb = a.GetComponent<engine::Rigidbody2D>();
    rb->SetGravityScale(0);
    a.GetComponent<RotateArrow>()->SetEnabled(true);
    rb->SetIsKinematic(false);
    rb->SetVelocity(velocity);
}

// Frames until `done` or `limit` frames; returns the frames run.
int FramesUntil(GameTestWorld& w, const std::function<bool()>& done, int limit = 240) {
    int n = 0;
    while (!done() && n < limit) {
        w.Frames(1);
        ++n;
    }
    return n;
}

bool Heard(const std::string& clip) {
    for (const auto& r : engine::Audio::current()->journal())
        if (r.clip.find(clip) != std::string::npos && r.volume > 0) return true;
    return false;
}

}  // namespace

TEST(GamePlayMoments, AWinSlowsTheGameBrieflyThenTheStarsLandOneByOneAndAToastSaysWhatWasWon) {
    for (bool mute : {false, true}) {
        SCOPED_TRACE(mute ? "sound off" : "sound on");
        GameTestWorld w;
        w.LoadScene(1);
        w.Frames(2);
        GameMgr& mgr = *GameMgr::Instance();
        mgr.SetMute(mute);
        GamePlay& view = *mgr.gamePlay.As<GamePlay>();
        auto shown = [&](const char* name) { return view.image(name).gameObject().activeSelf(); };
        VelSDK::Analytics::Analytics::EventList.clear();
        w.ClearSounds();
        Fly({-2, 2.13F}, {20, 0});
        FramesUntil(w, [] { return engine::Time::timeScale() != 1; });
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), GamePlay::kSlowScale);
        // Not later than the panel comes today by more than the slow motion lasts.
        const int frames = FramesUntil(w, [&] { return shown("imgWin"); });
        EXPECT_LE(frames * GameTestWorld::kFrame,
                  GamePlay::kPanelDelay + GamePlay::kSlowSeconds + 2 * GameTestWorld::kFrame);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
        EXPECT_EQ(view.image("imgWinRibbon").sprite(),
                  w.engine().resources().Load<engine::Sprite>("UI/ribbon_perfect"));
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(view.starsShown(), k - 1);
            const int step = FramesUntil(w, [&] { return view.starsShown() == k; });
            EXPECT_NEAR(step * GameTestWorld::kFrame, GamePlay::kStarStep,
                        4 * GameTestWorld::kFrame);
            w.Frames(4);
            EXPECT_EQ(w.SoundsPlayed("star" + std::to_string(k)), 1u);
            EXPECT_EQ(Heard("star" + std::to_string(k)), !mute);
        }
        // The first win earns two at once: one toast after the other.
        ASSERT_TRUE(shown("imgToast"));
        EXPECT_EQ(view.text("txtToast").text(), "First Apple");
        EXPECT_EQ(Heard("achievement"), !mute);
        w.Advance(GamePlay::kToastSeconds);
        EXPECT_EQ(view.text("txtToast").text(), "Three Stars");
        w.Advance(GamePlay::kToastSeconds + 0.1);
        EXPECT_FALSE(shown("imgToast"));
        const auto& events = VelSDK::Analytics::Analytics::EventList;
        for (const char* name :
             {"Game_Achievement", "Game_Achievement_FirstWin", "Game_Achievement_FirstPerfect"})
            EXPECT_NE(std::find(events.begin(), events.end(), std::optional<std::string>(name)),
                      events.end())
                << name;
        mgr.SetMute(false);
    }
}

TEST(GamePlayMoments, AHitOfThePersonStopsTheGameAMomentShakesTheCameraAndNamesThePart) {
    GameTestWorld w;
    w.LoadScene(1);
    w.Frames(2);
    GamePlay& view = *GameMgr::Instance()->gamePlay.As<GamePlay>();
    engine::Transform& cam = engine::Camera::main()->transform();
    const engine::Vec3 still = cam.position();
    Fly({-2, 0}, {20, 0});
    FramesUntil(w, [] { return engine::Time::timeScale() != 1; });
    EXPECT_EQ(engine::Time::timeScale(), 0);
    w.Advance(GamePlay::kHitStopSeconds + GameTestWorld::kFrame);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    w.Frames(2);
    EXPECT_GT(engine::Vec3::Distance(cam.position(), still), 0.001F) << "shaking";
    w.Advance(GamePlay::kShakeSeconds + 0.1);
    EXPECT_EQ(cam.position().x, still.x);
    EXPECT_EQ(cam.position().y, still.y);
    ASSERT_TRUE(view.image("imgDefeated").gameObject().activeSelf());
    const ShotOutcome& shot = GameMgr::Instance()->reported();
    EXPECT_NE(shot.part, BodyPart::None);
    const ResultWords words = WordsFor(shot);
    EXPECT_EQ(view.image("imgDefeatedRibbon").sprite(),
              w.engine().resources().Load<engine::Sprite>(words.ribbon));
    EXPECT_EQ(view.image("imgDefeated")
                  .transform()
                  .Find("imgDefeatedCard/DefeatMessage")
                  ->GetComponent<engine::Text>()
                  ->text(),
              words.line);
}
