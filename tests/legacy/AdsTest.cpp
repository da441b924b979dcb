// [Legacy][Ads] the game's ads bridge on the real ad system and the sandbox network: the
// rewarded free continue after a defeat is paid only when watched, and the second game start
// shows an interstitial before the play scene.
#include <memory>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/render/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/BowAndArrow.h"
#include "game/GameMgr.h"
#include "platform/adnet/Sandbox.h"
#include "screens/GamePlay.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/selfads/FullSelfAdsPanel.h"
#include "sdk/selfads/MoreSelfAdsPanel.h"
#include "sdk/selfads/SelfAdsMgr.h"
#include "tests/game/GameTestWorld.h"
#include "tools/bot/ArcherBot.h"

namespace {

using gametest::GameTestWorld;
using platform::adnet::Sandbox;

// The whole game with the real ad bootstrap in place of the fake one, past the EEA question.
class RealAds : public ::testing::Test {
  protected:
    explicit RealAds(bool inEEA = false) {
        Sandbox::Reset();
        if (inEEA) engine::PlayerPrefs::SetInt("EU", 1);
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
        return GameMgr::Instance()
            ->gamePlay.As<GamePlay>()
            ->image("imgDefeated")
            .gameObject()
            .activeSelf();
    }
    GameTestWorld w;
};

TEST_F(RealAds, AWatchedRewardedAdContinuesTheGameAndAnEarlyCloseDoesNot) {
    w.LoadScene(1);
    Defeat();
    ASSERT_TRUE(w.Click("btnGetFree"));
    // One second is enough for the ad to open but not for its one-second reward countdown to
    // finish as well, so the close that follows is an early one and has to be confirmed.
    w.Advance(1);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    ASSERT_EQ(Sandbox::FullScreenAd()->format, "rewarded");
    ClickControl(Sandbox::Control::Close);
    ASSERT_TRUE(Sandbox::FullScreenAd()->confirming);
    ClickControl(Sandbox::Control::ConfirmClose);
    w.Advance(1);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_TRUE(DefeatPanelUp());  // forfeited: nothing paid

    // The refused reward left the same arrow in the manager. Watching it through a Ref shows
    // whether the paid continue destroys it.
    engine::Ref<engine::GameObject> stuck(GameMgr::Instance()->arrow);
    ASSERT_TRUE(w.Click("btnGetFree"));
    w.Advance(2.5);  // the ad loads within the wait and counts down its second
    ASSERT_TRUE(Sandbox::FullScreenAd() && Sandbox::FullScreenAd()->rewardEarned);
    // With the reward earned, one Close is enough and no confirmation step follows.
    ClickControl(Sandbox::Control::Close);
    w.Advance(0.5);
    EXPECT_FALSE(DefeatPanelUp());
    EXPECT_FALSE(stuck);
    // The stuck arrow is gone and the bow holds a new one, so play can go on.
    EXPECT_TRUE(BowAndArrow::Instance->arrow);
}

TEST_F(RealAds, EveryGameStartButTheFirstShowsAnInterstitialFirst) {
    w.LoadScene(0);
    w.SkipIntro();
    GameMgr::Instance()->StartGame();
    // Two seconds cover the change to scene 1, and no ad may have come up in that time.
    w.Advance(2);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(w.engine().activeSceneIndex(), 1);

    GameMgr::Instance()->StartGame();
    // Half a second after the second start the ad must already be up. Closing it lets the start
    // carry on into the play scene.
    w.Advance(0.5);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    EXPECT_EQ(Sandbox::FullScreenAd()->format, "interstitial");
    ClickControl(Sandbox::Control::Close);
    w.Advance(2);
    EXPECT_FALSE(Sandbox::FullScreenAd());
    EXPECT_EQ(w.engine().activeSceneIndex(), 1);
}

TEST_F(RealAds, TheBotClosesInterstitialsAndWatchesARewardedAdForTheFreeContinue) {
    w.LoadScene(0);
    // The fixed seed makes the run repeatable, and the forced defeat at level 2 leads the bot to
    // the free continue.
    ArcherBot::Config config;
    config.levels = 3;
    config.seed = 5;
    config.defeatOnceAtLevel = 2;
    ArcherBot bot(config);
    // The limit of 3600 frames ends a stuck run. The bot acts before the frame, so that frame
    // handles its input.
    for (int frame = 0; frame < 60 * 60 && !bot.done(); ++frame) {
        bot.Tick();
        w.Frames(1);
    }
    ASSERT_TRUE(bot.done());
    auto report = bot.Report();
    EXPECT_TRUE(bot.succeeded()) << report.dump();
    // The levels array counts from 0, so index 1 is level 2, whose first shot is the forced
    // defeat.
    EXPECT_EQ(report["levels"][1]["shots"][0], "defeat") << report.dump();
    EXPECT_EQ(report["ads"]["rewardedWatched"], 1) << report.dump();
    EXPECT_EQ(report["ads"]["interstitialsClosed"], 1) << report.dump();  // after level 2
}

// With no network fill every chain ends in a self-ad unit: the bot closes the self-ad
// interstitial once its close button takes presses, watches the rewarded self-ad's count-down to
// its end for the free continue, and never presses a promoted game.
TEST_F(RealAds, WithNoFillTheBotAnswersTheSelfAdPanelsAndPlaysOn) {
    platform::adnet::FillModel none;
    none.fillRate = 0;
    none.latencySeconds = 0.1;
    Sandbox::SetDefaultModel(none);
    engine::LogCapture log;
    w.LoadScene(0);
    ArcherBot::Config config;
    config.levels = 4;
    config.seed = 3;
    config.defeatOnceAtLevel = 2;
    ArcherBot bot(config);
    for (int frame = 0; frame < 60 * 180 && !bot.done(); ++frame) {
        bot.Tick();
        w.Frames(1);
    }
    ASSERT_TRUE(bot.done());
    auto report = bot.Report();
    EXPECT_TRUE(bot.succeeded()) << report.dump();
    EXPECT_EQ(report["levels"][1]["shots"][0], "defeat") << report.dump();
    EXPECT_EQ(report["ads"]["rewardedWatched"], 1) << report.dump();
    EXPECT_GE(report["ads"]["interstitialsClosed"], 1) << report.dump();
    EXPECT_EQ(log.Count("AD: Reward UserEarnedReward"), 1U);
    EXPECT_EQ(log.Count("Download: "), 0U);  // no promoted game was pressed
}

// Each full-screen self-ad panel, shown on its own, is answered by the bot's presses alone: the
// interstitial after its close blocker, the more-games panel at once, the rewarded show after its
// count-down (the reward paid); a person who leaves early answers the confirm window and gets no
// reward. No promoted game is ever opened.
TEST_F(RealAds, TheBotAnswersEachSelfAdPanel) {
    using VelSDK::Ad::AdState;
    using VelSDK::SelfAds::FullSelfAdsPanel;
    using VelSDK::SelfAds::MoreSelfAdsPanel;
    using VelSDK::SelfAds::SelfAdsMgr;
    engine::LogCapture log;
    auto& engine = w.engine();
    auto panelUp = [&] {
        return engine.FindObjectOfType<FullSelfAdsPanel>() ||
               engine.FindObjectOfType<MoreSelfAdsPanel>();
    };
    // Runs the bot until the panel is gone; the frames that took.
    auto answer = [&](ArcherBot& bot) {
        int frames = 0;
        for (; frames < 60 * 60 && panelUp(); ++frames) {
            bot.Tick();
            w.Frames(1);
        }
        return frames;
    };
    std::vector<AdState> states;
    auto record = [&](AdState s) { states.push_back(s); };

    ArcherBot exact({});
    SelfAdsMgr::Instance().ShowFullSelfAds(record, 10);
    w.Frames(1);
    ASSERT_TRUE(panelUp());
    EXPECT_LT(answer(exact), 60 * 5) << "closed once the blocker is gone, not after a count-down";
    EXPECT_FALSE(panelUp());
    EXPECT_EQ(states.back(), AdState::OnAdClosed);

    SelfAdsMgr::Instance().ShowMoreSelfAd(false, 10);
    w.Frames(1);
    ASSERT_TRUE(panelUp());
    answer(exact);
    EXPECT_FALSE(panelUp());

    states.clear();
    int rewards = 0;
    SelfAdsMgr::Instance().ShowRewardSelfAds(
        record, [&] { ++rewards; }, 10);
    w.Frames(1);
    ASSERT_TRUE(panelUp());
    EXPECT_GE(answer(exact), 60 * 15) << "the whole count-down was watched";
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(exact.Report()["ads"]["rewardedWatched"], 1);

    // A beginner leaves some rewarded shows early, through the confirm window.
    int early = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        ArcherBot person({.seed = seed, .skill = 0.0F});
        rewards = 0;
        SelfAdsMgr::Instance().ShowRewardSelfAds(
            record, [&] { ++rewards; }, 10);
        w.Frames(1);
        answer(person);
        ASSERT_FALSE(panelUp());
        const int closedEarly = person.Report()["ads"]["rewardedClosedEarly"];
        EXPECT_EQ(rewards, 1 - closedEarly) << seed;
        early += closedEarly;
    }
    EXPECT_GT(early, 0);
    EXPECT_EQ(log.Count("Download: "), 0U);
}

TEST_F(RealAds, OutsideTheEEAPrivacyOpensThePrivacyPage) {
    w.LoadScene(0);
    w.SkipIntro();
    ASSERT_TRUE(w.Click("btnPrivate"));
    w.Frames(2);
    EXPECT_EQ(w.engine().FindObjectOfType<SdkGDPRConsentDialog>(), nullptr);
    // The list must not be empty before back() is read.
    ASSERT_FALSE(w.engine().app().openedUrls().empty());
    EXPECT_EQ(w.engine().app().openedUrls().back(),
              *VelSDK::Config::SDKConfig::Instance().Url_Privacy());
}

// The region goes through the base constructor because that constructor already starts the SDK: a
// preference set in this class's own body would come after the start-up.
class RealAdsInEEA : public RealAds {
  protected:
    RealAdsInEEA() : RealAds(true) {}
};

TEST_F(RealAdsInEEA, PrivacyOpensTheConsentDialogAndARefusalMakesRequestsNonPersonalised) {
    w.LoadScene(0);
    w.SkipIntro();
    ASSERT_TRUE(w.Click("btnPrivate"));
    w.Frames(2);
    auto* dialog = w.engine().FindObjectOfType<SdkGDPRConsentDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->slidingToggle(), nullptr);
    dialog->slidingToggle()->SetIsOn(false);  // the player slides personalised ads off
    // Click takes an object name, so the name is read from the dialog's own close button.
    ASSERT_TRUE(w.Click(dialog->closeButton()->gameObject().name()));
    w.Frames(2);
    EXPECT_EQ(w.engine().FindObjectOfType<SdkGDPRConsentDialog>(), nullptr);
    // The fallback is 1, so a 0 can come only from a stored refusal.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("EU_AcceptPersonalizedAds", 1), 0);
    // Requests made during start-up came before the refusal, so the check starts behind them.
    size_t before = Sandbox::Requests().size();
    GameMgr::Instance()->StartGame();  // the first start: no interstitial, the banner hides
    w.Advance(2);
    GameMgr::Instance()->StartGame();
    w.Advance(0.5);
    ASSERT_TRUE(Sandbox::FullScreenAd());
    ClickControl(Sandbox::Control::Close);  // its close asks for the next interstitial
    w.Advance(1);
    auto requests = Sandbox::Requests();
    // Without at least one new request the loop below would pass without checking anything.
    ASSERT_GT(requests.size(), before);
    for (size_t i = before; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].extras.count("npa"), 1U) << requests[i].adUnitId;
}

}  // namespace
