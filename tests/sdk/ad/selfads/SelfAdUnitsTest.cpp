// [SDK][Ad][SelfAds] the self-ad units: answers to requests and their cool-down, the banner made
// once and reused, the report mapping of the panels, and the chains that end in them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "sdk/ad/BannerManager.h"
#include "sdk/ad/InterstitialManager.h"
#include "sdk/ad/RewardManager.h"
#include "sdk/ad/SelfAdUnits.h"
#include "sdk/ad/selfads/Banner.h"
#include "sdk/ad/selfads/Interstitial.h"
#include "sdk/ad/selfads/Reward.h"
#include "sdk/ad/selfads/SelfAdUnitsRegistration.h"
#include "tests/sdk/selfads/SelfAdsWorld.h"

namespace {

using VelSDK::Ad::AdState;
using VelSDK::Ad::IAd;
namespace units = VelSDK::Ad::SelfAds;

// Units report into one shared list, so a test can check the order of the states as well as the
// last one.
class SelfAdUnitsTest : public selfadstest::SelfAdsWorld {
  protected:
    // The registered units are static and outlive a test, so they are emptied here before the next
    // test builds its managers.
    ~SelfAdUnitsTest() override { VelSDK::Ad::SelfAdUnits::Set({}); }

    // A callback that records what the unit reports to its chain.
    VelSDK::Ad::AdStateCallback Chain() {
        // The callback holds the fixture, not the unit, so recorded states stay readable after a
        // unit is gone.
        return [this](AdState s, IAd*) { chain.push_back(s); };
    }
    // The state the chain heard last after a request and a frame of the queue.
    AdState Request(IAd& unit) {
        // Cleared first, so both the check below and the returned state belong to this request
        // alone. OnAdLoading comes during the call and the answer a frame later; a unit that never
        // answers returns OnAdLoading here and fails the caller's comparison.
        chain.clear();
        unit.RequestAd(Chain());
        EXPECT_EQ(chain, std::vector<AdState>{AdState::OnAdLoading});  // nothing else yet
        Frame();
        return chain.back();
    }
    std::vector<AdState> chain;
};

TEST_F(SelfAdUnitsTest, TheTwoPictureInterstitialFailsEveryOtherRequestAndTheCentredOneNone) {
    units::Interstitial two(4, "SelfAd_Inters", false);
    units::InterstitialCenter centre(1, "SelfAd_Inters", false);
    EXPECT_EQ(two.ADType(), VelSDK::Ad::ADType::Itt);
    std::vector<AdState> got, gotCentre;
    // Three rounds tell a repeating pattern from a single failure: the two-picture unit fails,
    // loads and fails, while the centred one loads each time.
    for (int i = 0; i < 3; ++i) {
        got.push_back(Request(two));
        gotCentre.push_back(Request(centre));
    }
    EXPECT_EQ(got, (std::vector<AdState>{AdState::OnAdFailedToLoad, AdState::OnAdLoaded,
                                         AdState::OnAdFailedToLoad}));
    EXPECT_EQ(gotCentre, std::vector<AdState>(3, AdState::OnAdLoaded));
    // The load of the second request does not survive the failure of the third.
    EXPECT_FALSE(two.IsLoaded());
    // Both failures belong to the unit with id 4, so the general event and the one with the id are
    // each counted twice.
    EXPECT_EQ(CountEvents("AD_I_FL"), 2U);
    EXPECT_EQ(CountEvents("AD_I_FL_Id_4"), 2U);
}

TEST_F(SelfAdUnitsTest, AMediumRectangleAtTopLeftIsShownTopCentreAndOneBannerIsReused) {
    units::Banner banner(2, "SelfAd_Banner", false, VelSDK::Config::kAdSizeMediumRectangle,
                         VelSDK::Config::AdPosition::TopLeft);
    EXPECT_EQ(Request(banner), AdState::OnAdLoaded);
    // The capture starts after the request, so the lines found below come from the show.
    engine::LogCapture log;
    banner.Show(std::string("Menu"));
    VelSDK::SelfAds::SdkSelfAds* shown = banner.sdkSelfAds();
    ASSERT_NE(shown, nullptr);
    // The number in the name is not the unit's id: the standard banner in the next test has id 0
    // and a name ending in 1.
    EXPECT_TRUE(shown->name().starts_with("BtnBannerSelfAds2"));
    auto& rect = dynamic_cast<engine::RectTransform&>(shown->transform());
    // TopLeft was asked for, yet x is 0.5 and y is 1, the middle of the top edge. Anchor and pivot
    // agree, so the banner hangs from that point.
    EXPECT_EQ(rect.anchorMin(), engine::Vec2(0.5F, 1));
    EXPECT_EQ(rect.pivot(), engine::Vec2(0.5F, 1));
    Frame();
    EXPECT_EQ(chain.back(), AdState::OnAdOpening);  // the banner's impression opens it
    EXPECT_TRUE(log.Contains("AD: Banner AdOpened, Id:2"));

    banner.Hide();
    // Hiding switches the object off and keeps it. The second show must return the same pointer
    // and leave one object in the world; a new banner for each show would make the last check 2.
    EXPECT_FALSE(shown->gameObject().activeSelf());
    banner.Show(std::string("Menu"));
    EXPECT_EQ(banner.sdkSelfAds(), shown);
    EXPECT_TRUE(shown->gameObject().activeSelf());
    EXPECT_EQ(world->FindObjectsOfType<VelSDK::SelfAds::SdkSelfAds>(true).size(), 1U);
}

TEST_F(SelfAdUnitsTest, AStandardBannerAtACornerOrTheBottom) {
    struct Case {
        VelSDK::Config::AdPosition position;
        engine::Vec2 anchor;
    };
    // Even a bottom corner goes to the top centre, (0.5, 1), while Bottom and Center keep their
    // own height. Each case uses a new unit, since a unit reuses the banner it has made.
    for (auto [position, anchor] : {Case{VelSDK::Config::AdPosition::BottomRight, {0.5F, 1}},
                                    Case{VelSDK::Config::AdPosition::Bottom, {0.5F, 0}},
                                    Case{VelSDK::Config::AdPosition::Center, {0.5F, 0.5F}}}) {
        units::Banner banner(0, "SelfAd_Banner", false, VelSDK::Config::kAdSizeBanner, position);
        // No request came before and no position name is given; the unit must still make its
        // banner.
        banner.Show(std::nullopt);
        ASSERT_NE(banner.sdkSelfAds(), nullptr);
        EXPECT_TRUE(banner.sdkSelfAds()->name().starts_with("BtnBannerSelfAds1"));
        EXPECT_EQ(
            dynamic_cast<engine::RectTransform&>(banner.sdkSelfAds()->transform()).anchorMin(),
            anchor);
    }
}

TEST_F(SelfAdUnitsTest, ARewardWatchedToTheEndReachesTheChainBeforeTheCloseAndAnEarlyCloseDoesNot) {
    units::Reward reward(1, "SelfAd_Reward", false);
    EXPECT_EQ(Request(reward), AdState::OnAdLoaded);
    engine::LogCapture log;
    reward.Show(std::string("GetFree"));
    auto& panel = *world->FindObjectOfType<VelSDK::SelfAds::FullSelfAdsPanel>();
    // Just past the longest countdown, so the close button ends the ad with its reward instead of
    // asking for confirmation.
    Run(panel.maxCountDown() + 0.1);
    Press(panel, "BtnClose");
    Frame();
    // The list also holds the loading and loaded states of the request, so just the last three are
    // compared. The reward must come before the close, because a chain that hears the close first
    // would take it for a cancel.
    std::vector<AdState> tail(chain.end() - 3, chain.end());
    EXPECT_EQ(tail, (std::vector<AdState>{AdState::OnAdDidRecordImpression, AdState::OnAdReward,
                                          AdState::OnAdClosed}));
    auto messages = log.messages();
    auto at = [&](const std::string& text) {
        return std::find_if(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find(text) != std::string::npos;
        });
    };
    // A missing text gives the end of the list, which lies after every line, so the order check
    // below would pass without a reward line. This check rules that out.
    EXPECT_NE(at("AD: Reward UserEarnedReward, Id:1"), messages.end());
    EXPECT_LT(at("AD: Reward AdDidRecordImpression, Id:1"),
              at("AD: Reward UserEarnedReward, Id:1"));
    EXPECT_EQ(CountEvents("AD_Reward_OnUserEarnedReward_Id_1"), 1U);

    // Cleared so that the reward of the first show does not count against the second.
    chain.clear();
    reward.Show(std::string("GetFree"));
    // Three seconds is before the end of the countdown, so the first press opens the confirmation
    // window and its own button closes the ad. The panel reference is still good because the
    // second show uses the same panel.
    Run(3);
    Press(panel, "BtnClose");
    Press(panel, "ImgConfirmWindow/ImgBg/BtnClose");
    Frame();
    EXPECT_EQ(std::count(chain.begin(), chain.end(), AdState::OnAdReward), 0);
    EXPECT_EQ(chain.back(), AdState::OnAdClosed);
}

TEST_F(SelfAdUnitsTest, TheCentredInterstitialClosesThroughItsPanelAndAGoneUnitHearsNothing) {
    // Held by pointer so that the test can destroy the unit while its panel is still open.
    auto centre = std::make_unique<units::InterstitialCenter>(1, "SelfAd_Inters", false);
    Request(*centre);
    centre->Show(std::string("Next"));
    Frame();
    EXPECT_EQ(chain.back(), AdState::OnAdDidRecordImpression);
    auto& panel = *world->FindObjectOfType<VelSDK::SelfAds::FullCenterSelfAdsPanel>();
    Press(panel, "BtnGame1");  // a click is the manager's business, not the chain's
    Frame();
    EXPECT_EQ(chain.back(), AdState::OnAdDidRecordImpression);
    Press(panel, "BtnGame1/BtnClose");
    Frame();
    EXPECT_EQ(chain.back(), AdState::OnAdClosed);

    centre->Show(std::string("Next"));
    centre.reset();  // the panel outlives the unit
    // The close must not reach the destroyed unit. Nothing is compared afterwards: the test passes
    // when the press and the following frame do no harm.
    Press(panel, "BtnGame1/BtnClose");
    Frame();
}

TEST_F(SelfAdUnitsTest, EveryChainEndsInItsSelfAdUnit) {
    VelSDK::Config::SDKConfig::Instance().SetIsTest(true);
    // The units are registered before the managers are built, because the managers take them into
    // their lists at construction.
    units::RegisterSelfAdUnits();
    VelSDK::Ad::BannerManager banners(false, VelSDK::Config::kAdSizeBanner,
                                      VelSDK::Config::AdPosition::Bottom, true, false);
    VelSDK::Ad::InterstitialManager interstitials(false, true, false);
    VelSDK::Ad::RewardManager rewards(false, true, false);
    // The self-ad unit stands last, so the network units come before it. The casts check the
    // concrete type, which for interstitials is the centred one and not the two-picture one.
    EXPECT_NE(dynamic_cast<units::Banner*>(banners.AdList().back().get()), nullptr);
    EXPECT_NE(dynamic_cast<units::InterstitialCenter*>(interstitials.AdList().back().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<units::Reward*>(rewards.AdList().back().get()), nullptr);
    EXPECT_EQ(rewards.AdList().back()->AdUnitId(),
              VelSDK::Config::SDKConfig::Instance().SelfAds_RewardedAdID());
}

}  // namespace
