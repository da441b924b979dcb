// [Ad][Formats] the show flows of the slot managers: the interstitial's cool-down, overlay and
// follow-up action; the rewarded ad's wait, fall-back, reward and cancel; the banner's
// self-promotion rule. The follow-up, reward and cancel actions run at most once on every path.
#include <memory>
#include <string>
#include <vector>

#include "sdk/ad/BannerManager.h"
#include "sdk/ad/InterstitialManager.h"
#include "sdk/ad/RewardManager.h"
#include "sdk/core/SdkLoading.h"
#include "tests/sdk/ad/AdTestWorld.h"

namespace {

using adtest::AdTest;
using platform::adnet::FillModel;
using platform::adnet::ForcedAnswer;
using platform::adnet::Sandbox;
using VelSDK::Ad::AdState;
using VelSDK::Ad::ADType;

// A missing instance counts as hidden, so tests can ask before anything has created the overlay.
bool OverlayUp() {
    VelSDK::SdkLoading* loading = VelSDK::SdkLoading::Instance();
    return loading && loading->gameObject().activeSelf();
}

class InterstitialTest : public AdTest {
  protected:
    // A manager ready to request, optionally with its network unit loaded.
    void Make(bool load) {
        manager = std::make_unique<VelSDK::Ad::InterstitialManager>(false, true, false);
        // Stands in for the bootstrap, which these tests leave out. A manager that is not marked
        // as initialised refuses its requests.
        manager->SetIsInited(true);
        if (!load) return;
        manager->RequestAd();
        Run(0.5);
        // A failed ASSERT leaves this helper and not the calling test, which then carries on and
        // reports further failures.
        ASSERT_EQ(manager->AdList()[0]->AdLoadState(), AdState::OnAdLoaded);
    }
    // Each call passes an action that adds to the shared counter, so the counter totals the
    // follow-ups of all the shows in a test. The default cool-down of 0 holds nothing back.
    void Show(float cd = 0, bool selfAd = true) {
        manager->ShowInterstitial(
            "Level", [this] { ++actions; }, selfAd, cd);
    }
    // As a member of the derived fixture it is destroyed before the base's world, so the manager
    // goes while the engine still exists.
    std::unique_ptr<VelSDK::Ad::InterstitialManager> manager;
    int actions = 0;
};

TEST_F(InterstitialTest, AShownAdLetsTheGameGoOnWhenItOpensAndOnlyThen) {
    Make(true);
    Show();
    // Checked without a frame in between: the overlay must cover the game from the call itself
    // until the ad opens.
    EXPECT_TRUE(OverlayUp());
    EXPECT_EQ(actions, 0);
    Run(0.5);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(actions, 1);  // at the opening, not at the close
    EXPECT_FALSE(OverlayUp());
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(Sent("AD_Itt_TriggerShow_Level"));
}

TEST_F(InterstitialTest, TheCoolDownHoldsBackASecondShowOutsideTestMode) {
    // Test mode ignores the cool-down, so it has to be off for this test to see one.
    VelSDK::Config::SDKConfig::Instance().SetIsTest(false);
    Make(true);
    Show(60);
    Run(0.5);
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(1);  // the close asks for the next ad
    // Comes a little over 1.5 s after the first show, well inside the 60 s. The next ad has been
    // requested since the close, so it is the cool-down and not a missing ad that holds this show
    // back.
    Show(60);
    EXPECT_TRUE(log.Contains("AD: ShowInterstitial at CD time 60"));
    EXPECT_TRUE(Sent("AD_Itt_Show_AtCDtime_60_Level"));
    EXPECT_EQ(actions, 2);  // the second at once
    EXPECT_FALSE(OverlayUp());
    Run(0.5);
    EXPECT_FALSE(Shown());

    Show(0);  // a cool-down of 0 never holds back
    Run(0.5);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(actions, 3);
}

TEST_F(InterstitialTest, TestModeSkipsTheCoolDown) {
    Make(true);
    Show(60);
    Run(0.5);
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(1);
    Show(60);
    Run(0.5);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(actions, 2);
    EXPECT_FALSE(log.Contains("AD: ShowInterstitial at CD time"));
}

TEST_F(InterstitialTest, NothingLoadedRunsTheActionAtOnceRequestsAndShowsTheSelfAd) {
    Make(false);
    Show();
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(OverlayUp());
    // The request goes out inside the call, before any frame. The network ad is then too late for
    // this show, which has already run its action.
    EXPECT_EQ(RequestsOf(adtest::kInterstitial), 1U);
    ASSERT_NE(Self(ADType::Itt), nullptr);
    EXPECT_EQ(Self(ADType::Itt)->shows, 1);
    Run(1);
    EXPECT_EQ(actions, 1);  // the network unit that loads afterwards changes nothing
}

TEST_F(InterstitialTest, RemovedAdsRunTheActionOnceAndShowNothing) {
    Make(true);
    // Set after the load, so an ad that is ready must be held back too.
    manager->SetIsRemoveAds(true);
    Show();
    Run(1);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Self(ADType::Itt)->shows, 0);
}

TEST_F(InterstitialTest, AFailedShowRunsTheActionOnce) {
    // The ad loads normally after 0.2 s and then fails at each show. The model has to be set
    // before Make, which sends the request.
    FillModel broken;
    broken.latencySeconds = 0.2;
    broken.showFailureRate = 1;
    Sandbox::SetModel(adtest::kInterstitial, broken);
    Make(true);
    Show();
    Run(1);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(OverlayUp());
    EXPECT_TRUE(log.Contains("AD: Interstitial FailedToShow, Id:0"));
}

TEST_F(InterstitialTest, AnAdThatNeverOpensLetsTheGameGoOnWhenTheOverlayGivesUp) {
    // Only the self-promotion unit, loaded; its show reports nothing after OnAdShow.
    auto& config = VelSDK::Config::SDKConfig::Instance();
    // Clears the three network identifiers through pointers to their setters. This comes before
    // Make so that the manager builds its chain from the self-promotion unit alone.
    for (auto set : {&VelSDK::Config::SDKConfig::Set_t_InterstitialAdID1,
                     &VelSDK::Config::SDKConfig::Set_t_InterstitialAdID2,
                     &VelSDK::Config::SDKConfig::Set_t_InterstitialAdID3})
        (config.*set)(std::nullopt);
    Make(false);
    manager->RequestAd();
    Run(0.5);
    Show();
    EXPECT_EQ(Self(ADType::Itt)->shows, 1);
    // At 6 s the 5 s of waiting are over but the 2 s message is still up, so the action has not
    // run yet. It runs at 7 s, inside the next 2 s.
    Run(6);
    EXPECT_EQ(actions, 0);
    Run(2);  // 5 s of waiting and 2 s of the message
    EXPECT_EQ(actions, 1);
    // The action was used up when the overlay gave up, so the close that arrives now must find
    // nothing left to run.
    Self(ADType::Itt)->Close();  // a late answer
    Run(1);
    EXPECT_EQ(actions, 1);
}

TEST_F(InterstitialTest, AFollowUpThatAsksForAnotherInterstitialDoesNotRunTwice) {
    Make(false);
    int nested = 0;
    manager->ShowInterstitial(
        "Level",
        [&] {
            ++actions;
            // Starts a second show from inside the first one's action. The first action must
            // already be taken out of the manager by then, or the nested call could run it again.
            manager->ShowInterstitial(
                "Again", [&] { ++nested; }, false, 0);
        },
        false, 0);
    Run(1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(nested, 1);
}

TEST_F(InterstitialTest, AHundredPressesInOneSecondGiveOneAdAndEveryCallersActionOnce) {
    Make(true);
    std::vector<int> order;
    // Ten presses in each of ten frames, numbered by time: frame 3, press 7 is caller 37. The ad
    // opens during these frames, so early callers wait for the opening while later ones arrive
    // after it, and the order must hold across that change.
    for (int frame = 0; frame < 10; ++frame) {
        for (int press = 0; press < 10; ++press) {
            int caller = frame * 10 + press;
            manager->ShowInterstitial(
                "Level", [&order, caller] { order.push_back(caller); }, true, 0);
        }
        Frame();
    }
    EXPECT_EQ(log.Count("AD: Itt Show, Id:"), 1U);
    EXPECT_TRUE(Shown());
    ASSERT_EQ(order.size(), 100U);
    for (int caller = 0; caller < 100; ++caller)
        EXPECT_EQ(order[caller], caller) << "the first caller's first, each once";
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    // Long enough for leftover timers of the show to fire. An action kept by mistake would add a
    // 101st entry.
    Run(130);
    EXPECT_EQ(order.size(), 100U);
}

TEST_F(InterstitialTest, CallersJoiningAnAdThatNeverClosesGoOnWhenItsShowSettles) {
    // Only the self-promotion unit, loaded; its show reports OnAdShow and nothing more.
    auto& config = VelSDK::Config::SDKConfig::Instance();
    for (auto set : {&VelSDK::Config::SDKConfig::Set_t_InterstitialAdID1,
                     &VelSDK::Config::SDKConfig::Set_t_InterstitialAdID2,
                     &VelSDK::Config::SDKConfig::Set_t_InterstitialAdID3})
        (config.*set)(std::nullopt);
    Make(false);
    manager->RequestAd();
    Run(0.5);
    Show();
    Run(1);
    // These two come 1 s into the first show, while its overlay is still waiting. They join it,
    // and all three actions run together when it settles at 7 s.
    Show();
    Show();
    EXPECT_EQ(actions, 0) << "joined: they wait with the first";
    Run(7);  // the overlay gives up: the shared show settles
    EXPECT_EQ(actions, 3);
    Show();  // the ad is still on screen and has settled: this caller goes on now
    EXPECT_EQ(actions, 4);
    EXPECT_EQ(Self(ADType::Itt)->shows, 1);
    // The unit reports no close, so only time can end this show. After 130 s the manager must
    // accept a new one, which the second count of shows proves.
    Run(130);
    EXPECT_EQ(actions, 4);
    Show();  // the silent ad no longer holds shows back
    EXPECT_EQ(Self(ADType::Itt)->shows, 2);
    // The new show is just as silent, so its action again comes after the 7 s of the overlay.
    Run(8);
    EXPECT_EQ(actions, 5);
}

class RewardTest : public AdTest {
  protected:
    // The reward is earned after 2 s of watching. Watch() runs 3 s to be past it, while the
    // early-close test presses after 0.5 s.
    RewardTest() { Sandbox::SetRewardSeconds(2); }
    void Make(bool load) {
        manager = std::make_unique<VelSDK::Ad::RewardManager>(false, true, false);
        manager->SetIsInited(true);
        if (!load) return;
        manager->RequestAd();
        Run(0.5);
        ASSERT_EQ(manager->AdList()[0]->AdLoadState(), AdState::OnAdLoaded);
    }
    // Reward and cancel have separate counters, so a test can tell which one ran and that the
    // other did not.
    void Show() {
        manager->ShowReward([this] { ++rewards; }, "Free", [this] { ++cancels; },
                            std::string("Network Error"));
    }
    // Watches the shown ad to its end and closes it.
    void Watch() {
        Run(3);
        // Pressed after the reward is earned, so the ad closes directly. Before that point the
        // same control brings up a confirmation.
        ASSERT_TRUE(Press(Sandbox::Control::Close));
        Run(0.5);
    }
    std::unique_ptr<VelSDK::Ad::RewardManager> manager;
    int rewards = 0;
    int cancels = 0;
};

TEST_F(RewardTest, ALoadedAdShowsAtOnceAndItsRewardRunsOnce) {
    Make(true);
    Show();
    Run(0.3);
    ASSERT_TRUE(Shown());
    EXPECT_FALSE(OverlayUp());
    Watch();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(cancels, 0);
    Run(2);  // the reload after the close shows nothing by itself
    EXPECT_FALSE(Shown());
}

TEST_F(RewardTest, AnAdThatLoadsWithinTheWaitIsShown) {
    // Nothing has been requested yet, so ShowReward must send the request itself and show the ad
    // when it arrives.
    Make(false);
    Show();
    EXPECT_TRUE(OverlayUp());
    Run(0.5);
    ASSERT_TRUE(Shown());
    Watch();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(cancels, 0);
}

TEST_F(RewardTest, WhenTheWaitRunsOutTheSelfAdFillsInAndALateAdIsNotShown) {
    FillModel slow;
    slow.latencySeconds = 20;
    Sandbox::SetModel(adtest::kRewarded, slow);
    Make(false);
    Show();
    // Longer than the overlay's wait but far short of the 20 s load, so the self-promotion unit
    // has taken over by now.
    Run(8);
    ASSERT_NE(Self(ADType::Reward), nullptr);
    EXPECT_EQ(Self(ADType::Reward)->shows, 1);
    Run(15);  // the network ad loads after the wait
    // Confirms at about 23 s that the network ad did load, so its absence from the screen is a
    // decision of the manager and not a missing ad.
    EXPECT_EQ(manager->AdList()[0]->AdLoadState(), AdState::OnAdLoaded);
    EXPECT_FALSE(Shown());
    // Reports in the order of a watched ad, reward first and close second. The close must then not
    // count as a cancel.
    Self(ADType::Reward)->Reward();
    Self(ADType::Reward)->Close();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(cancels, 0);
}

TEST_F(RewardTest, AWaitThatRunsOutWithNothingToShowEndsTheShowAndFreesTheNext) {
    // Removes the self-promotion fallback before the manager builds its chain. The forced time-out
    // applies to one request, so the later show can load its ad normally.
    VelSDK::Ad::SelfAdUnits::Set({});
    Sandbox::ForceNextAnswer(adtest::kRewarded, ForcedAnswer::TimeOut);
    Make(false);
    Show();
    Run(8);
    EXPECT_EQ(rewards + cancels, 0);
    // The state has to be released even though no action ran. Otherwise the next show would join
    // one that has already ended.
    EXPECT_FALSE(manager->IsShowing());
    Run(30);  // the request times out; the next show asks again
    Show();
    Run(0.5);
    ASSERT_TRUE(Shown());
    Watch();
    EXPECT_EQ(rewards, 1);
}

TEST_F(RewardTest, AnEarlyCloseRunsTheCancelAndNeverTheReward) {
    Make(true);
    Show();
    Run(0.5);
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    // The first press only asks for confirmation, since the reward is not yet earned. The second
    // one really closes the ad and runs the cancel.
    ASSERT_TRUE(Shown() && Shown()->confirming);
    ASSERT_TRUE(Press(Sandbox::Control::ConfirmClose));
    Run(3);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(rewards, 0);
}

TEST_F(RewardTest, AFailedShowRunsNeitherAction) {
    FillModel broken;
    broken.latencySeconds = 0.2;
    broken.showFailureRate = 1;
    Sandbox::SetModel(adtest::kRewarded, broken);
    Make(true);
    Show();
    // Covers the overlay's whole wait, so a reward or cancel that came with its end would be
    // counted as well.
    Run(8);
    EXPECT_EQ(rewards + cancels, 0);
    EXPECT_FALSE(OverlayUp());
    EXPECT_FALSE(manager->IsShowing());
}

TEST_F(RewardTest, AHundredPressesInOneSecondGiveOneAdAndOneReward) {
    Make(true);
    for (int frame = 0; frame < 10; ++frame) {
        for (int press = 0; press < 10; ++press)
            Show();
        Frame();
    }
    Watch();
    // Unlike interstitial callers, who each get their follow-up, the 99 joining calls are dropped:
    // one watched ad pays once.
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(log.Count("AD: Reward Show, Id:"), 1U);
}

TEST_F(RewardTest, AShowAskedForDuringTheWaitIsCountedButGrantsNothingOfItsOwn) {
    FillModel slow;
    // A load of 1 s keeps the first show waiting while the second is asked for.
    slow.latencySeconds = 1;
    Sandbox::SetModel(adtest::kRewarded, slow);
    Make(false);
    Show();
    int late = 0;
    manager->ShowReward([&] { ++late; }, "Again", [&] { ++late; }, std::string("Network Error"));
    EXPECT_TRUE(Sent("AD_Reward_Should_Show_Again"));
    EXPECT_TRUE(log.Contains("AD: ShowReward joins the show already under way"));
    Run(1.5);
    ASSERT_TRUE(Shown());
    Watch();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(cancels, 0);
    // Counts both actions of the second caller, so neither its reward nor its cancel may run.
    EXPECT_EQ(late, 0);
    EXPECT_EQ(log.Count("AD: Reward Show, Id:"), 1U);
}

TEST_F(AdTest, AdLogLinesGiveTimesWithAllTheirDigits) {
    VelSDK::Config::SDKConfig::Instance().SetIsTest(false);
    // More digits than a default stream prints: with six significant digits this would appear as
    // 1234.57.
    world->Step(1234.5671);
    VelSDK::Ad::InterstitialManager interstitial(false, true, false);
    interstitial.ShowInterstitial("Level", nullptr, true, 0);  // the self ad starts the cool-down
    EXPECT_TRUE(log.Contains("AD: RealtimeSinceStartup: 1234.5671"));
    // The clock has not moved since the first show, so this one falls inside the cool-down and
    // logs its length with all seven digits.
    interstitial.ShowInterstitial("Level", nullptr, false, 7.654321F);
    EXPECT_TRUE(log.Contains("AD: ShowInterstitial at CD time 7.654321"));
    VelSDK::Ad::BannerManager banner(false, {}, {}, true, false);
    banner.ShowBanner("Menu");
    EXPECT_TRUE(log.Contains("AD: Banner, RealtimeSinceStartup: 1234.5671"));
}

TEST_F(AdTest, WhileTheSelfBannerIsShownTheNetworkIsAskedAgainAtMostEvery30Seconds) {
    auto& config = VelSDK::Config::SDKConfig::Instance();
    config.Set_t_BannerID1("ban-A");
    config.Set_t_BannerID2(std::nullopt);
    config.Set_t_BannerID3(std::nullopt);
    FillModel empty;
    empty.latencySeconds = 0.2;
    // The network unit never fills, so the chain always ends at the self-promotion banner. A
    // single network identifier keeps the request count easy to follow.
    empty.fillRate = 0;
    Sandbox::SetModel("ban-A", empty);
    VelSDK::Ad::BannerManager banners(true, VelSDK::Config::kAdSizeBanner,
                                      VelSDK::Config::AdPosition::Bottom, true, false);
    banners.SetIsInited(true);
    banners.RequestAd();
    Run(1);
    ASSERT_EQ(banners.CurShowedAd(), Self(ADType::Banner));

    banners.ShowBanner("Menu");
    EXPECT_TRUE(log.Contains("AD: Banner, RequestAd Reason Showed Banner Is Self Ad"));
    EXPECT_TRUE(Sent("AD_Banner_RequestAd_ReasonSelfAds_Menu"));
    // Ten seconds after the request made by the first ShowBanner, so the second one is held back.
    // The count stays at 2: the opening RequestAd and that first ShowBanner. The opening request
    // did not start the 30 s, or the first ShowBanner, 1 s later, would have been held back too.
    Run(10);
    banners.ShowBanner("Menu");
    EXPECT_TRUE(log.Contains("AD: Banner, LoadBanner at CD time 30"));
    EXPECT_TRUE(Sent("AD_Banner_RequestAd_AtCDtime_30"));
    EXPECT_TRUE(Sent("AD_Banner_RequestAd_AtCDtime_30_Menu"));
    EXPECT_EQ(RequestsOf("ban-A"), 2U);
    // Brings the gap to 31 s, counted from the last request that was sent and not from the one
    // held back.
    Run(21);
    banners.ShowBanner("Menu");
    EXPECT_EQ(RequestsOf("ban-A"), 3U);
}

}  // namespace
