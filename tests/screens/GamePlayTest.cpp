// [Screens][GamePlay] result panels, the interstitial rule after wins, and the play screen's
// buttons.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/Input.h"
#include "engine/ui/Text.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "screens/GamePlay.h"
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
