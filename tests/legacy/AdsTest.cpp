// [Legacy][Ads] the game's ads bridge on the real ad system and the sandbox network: the
// rewarded free continue after a defeat is paid only when watched, and the second game start
// shows an interstitial before the play scene.
#include <memory>

#include <gtest/gtest.h>

#include "engine/PrefStore.h"
#include "engine/render/Input.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "platform/adnet/Sandbox.h"
#include "screens/GamePlay.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/core/SDKMgr.h"
#include "tests/game/GameTestWorld.h"

namespace {

using gametest::GameTestWorld;
using platform::adnet::Sandbox;

// The whole game with the real ad bootstrap in place of the fake one, past the EEA question.
class RealAds : public ::testing::Test {
  protected:
    RealAds() {
        Sandbox::Reset();
        Sandbox::SetInitDelay(0.1);
        Sandbox::SetRewardSeconds(1);
        VelSDK::SDKMgr::SetAdMgrProvider(
            []() -> VelSDK::IAdMgr* { return &VelSDK::Ad::AdMgr::Instance(); });
        engine::PlayerPrefs::SetInt("SureEU", 1);
        w.StartSdk();
        w.Advance(6);  // the start-up loads
    }
    ~RealAds() override { Sandbox::Reset(); }
    void ClickControl(Sandbox::Control control) {
        auto rect = Sandbox::ControlRect(control);
        ASSERT_TRUE(rect);
        engine::Input::InjectClick(rect->center());
        w.Frames(2);
    }
    // A defeat with the arrow stuck in the person, its panel up.
    engine::Ref<engine::GameObject> Defeat() {
        GameMgr& mgr = *GameMgr::Instance();
        engine::Ref<engine::GameObject> stuck(BowAndArrow::Instance->arrow.get());
        mgr.arrow = stuck;
        mgr.Defeated();
        w.Advance(0.5);
        return stuck;
    }
    bool DefeatPanelUp() {
        return GameMgr::Instance()->gamePlay->image("imgDefeated").gameObject().activeSelf();
    }
    GameTestWorld w;
};

TEST_F(RealAds, AWatchedRewardedAdContinuesTheGameAndAnEarlyCloseDoesNot) {
    w.LoadScene(1);
    Defeat();
    ASSERT_TRUE(w.Click("btnGetFree"));
    w.Advance(1);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    ASSERT_EQ(Sandbox::FullScreenAd()->format, "rewarded");
    ClickControl(Sandbox::Control::Close);
    ASSERT_TRUE(Sandbox::FullScreenAd()->confirming);
    ClickControl(Sandbox::Control::ConfirmClose);
    w.Advance(1);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_TRUE(DefeatPanelUp());  // forfeited: nothing paid

    engine::Ref<engine::GameObject> stuck(GameMgr::Instance()->arrow);
    ASSERT_TRUE(w.Click("btnGetFree"));
    w.Advance(2.5);  // the ad loads within the wait and counts down its second
    ASSERT_TRUE(Sandbox::FullScreenAd() && Sandbox::FullScreenAd()->rewardEarned);
    ClickControl(Sandbox::Control::Close);
    w.Advance(0.5);
    EXPECT_FALSE(DefeatPanelUp());
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(BowAndArrow::Instance->arrow);
}

TEST_F(RealAds, EveryGameStartButTheFirstShowsAnInterstitialFirst) {
    w.LoadScene(0);
    w.SkipIntro();
    GameMgr::Instance()->StartGame();
    w.Advance(2);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(w.engine().activeSceneIndex(), 1);

    GameMgr::Instance()->StartGame();
    w.Advance(0.5);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    EXPECT_EQ(Sandbox::FullScreenAd()->format, "interstitial");
    ClickControl(Sandbox::Control::Close);
    w.Advance(2);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(w.engine().activeSceneIndex(), 1);
}

}  // namespace
