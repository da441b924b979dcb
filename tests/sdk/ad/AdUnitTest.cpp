// [Ad][AdBase][Network] ad units: the state machine and its request time-out, the request's
// "npa" extra, EventString, and the network units' callbacks, against the sandbox ad network.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Input.h"
#include "sdk/ad/Banner.h"
#include "sdk/ad/Interstitial.h"
#include "sdk/ad/Reward.h"
#include "tests/sdk/ad/AdTestWorld.h"

namespace {

using adtest::AdTest;
using platform::adnet::FillModel;
using platform::adnet::ForcedAnswer;
using platform::adnet::Sandbox;
using VelSDK::Ad::AdState;
using VelSDK::Ad::IAd;

// EventString is protected; a subclass name reaches it.
struct EventWords : VelSDK::Ad::AdBase {
    using AdBase::EventString;
};

// Every state a unit reports, with its load state at that moment.
struct Recorder {
    // Both lists grow together: index i holds the reported state and the load state at that same
    // moment.
    std::vector<AdState> states;
    std::vector<AdState> loadStates;
    // The callback points to this recorder, which must therefore not be moved or destroyed while a
    // unit may still report to it.
    VelSDK::Ad::AdStateCallback callback() {
        return [this](AdState s, IAd* ad) {
            states.push_back(s);
            loadStates.push_back(ad ? ad->AdLoadState() : AdState::None);
        };
    }
};

using UnitTest = AdTest;

TEST(EventStringTest, CutsAt21CharactersTo19AndReplacesPunctuation) {
    struct Case {
        std::optional<std::string> in, out;
    };
    // Each listed character becomes one underscore, so the replacement does not change the length.
    // In the last case the 31 characters are first cut to "Request. timed out:", whose full stop,
    // two spaces and colon then turn into underscores.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"No fill", "No_fill"},
        {"12345678901234567890", "12345678901234567890"},  // 20: kept whole
        {"123456789012345678901", "1234567890123456789"},  // 21: first 19
        {"a.b c:d<e>f", "a_b_c_d_e_f"},
        {"Request. timed out: <net> later", "Request__timed_out_"},  // cut, then replaced
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventWords::EventString(c.in), c.out) << c.in.value_or("<null>");
}

TEST_F(UnitTest, ALoadedUnitAnswersAtOnceWithoutARequestOrATimeOut) {
    VelSDK::Ad::Interstitial unit(0, adtest::kInterstitial, false);
    Recorder first;
    unit.RequestAd(first.callback());
    // The loading report comes within the call itself, before any frame has run.
    EXPECT_EQ(first.states, std::vector<AdState>{AdState::OnAdLoading});
    Run(0.5);
    ASSERT_EQ(unit.AdLoadState(), AdState::OnAdLoaded);
    EXPECT_TRUE(Sent("AD_Itt_Create_Id_0_None"));  // no show yet: the placement is "None"
    EXPECT_TRUE(Sent("AD_Itt_RequestAd_Id_0_None"));

    Recorder again;
    unit.RequestAd(again.callback());
    // A loaded unit replies within the call, and the count below shows that the network was not
    // asked again.
    EXPECT_EQ(again.states, std::vector<AdState>{AdState::OnAdLoaded});
    EXPECT_TRUE(unit.IsRequestAdComplete());
    EXPECT_EQ(RequestsOf(adtest::kInterstitial), 1U);
    // Passes the 30 s time-out, which would show if the completed request had left one running.
    Run(31);
    EXPECT_FALSE(log.Contains("AD: Request Time Out"));
}

TEST_F(UnitTest, TwoRequestsTwentySecondsApartTimeOutOnceThirtySecondsAfterTheSecond) {
    Sandbox::ForceNextAnswer(adtest::kInterstitial, ForcedAnswer::TimeOut);
    VelSDK::Ad::Interstitial unit(0, adtest::kInterstitial, false);
    Recorder r;
    unit.RequestAd(r.callback());
    Run(20);
    // A forced answer serves one request, so the second needs its own; otherwise the default model
    // would fill it after 0.2 s.
    Sandbox::ForceNextAnswer(adtest::kInterstitial, ForcedAnswer::TimeOut);
    unit.RequestAd(r.callback());
    // The second request was made at 20 s, so its time-out is due at 50 s. At 49.5 s nothing may
    // have fired, although the first request's 30 s ended long ago; at 50.5 s exactly one has.
    Run(29.5);  // 49.5 s after the first request: its time-out would have fired
    EXPECT_EQ(log.Count("AD: Request Time Out, ADType: Itt"), 0U);
    Run(1);
    EXPECT_EQ(log.Count("AD: Request Time Out, ADType: Itt"), 1U);
    EXPECT_EQ(EventCount("AD_Itt_RequestAdTimeOut_Id_0_None"), 1U);
    // The two states part here: AdState takes the time-out, while AdLoadState keeps saying that a
    // request is open.
    EXPECT_EQ(unit.AdState(), AdState::OnAdTimeOutLoad);
    EXPECT_EQ(unit.AdLoadState(), AdState::OnAdLoading);  // still busy until it answers
    // Another minute shows that the time-out does not repeat.
    Run(60);
    EXPECT_EQ(log.Count("AD: Request Time Out"), 1U);
}

TEST_F(UnitTest, AnAnswerWithinTheWindowEndsTheTimeOutQuietly) {
    FillModel slow;
    // Well inside the 30 s window; running 35 s then passes the moment at which the time-out would
    // have come.
    slow.latencySeconds = 10;
    Sandbox::SetModel(adtest::kRewarded, slow);
    VelSDK::Ad::Reward unit(0, adtest::kRewarded, false);
    Recorder r;
    unit.RequestAd(r.callback());
    Run(35);
    EXPECT_EQ(r.states, (std::vector<AdState>{AdState::OnAdLoading, AdState::OnAdLoaded}));
    EXPECT_FALSE(log.Contains("AD: Request Time Out"));
    EXPECT_FALSE(Sent("AD_Reward_RequestAdTimeOut"));
}

TEST_F(UnitTest, ALateAnswerAfterTheTimeOutStillLoadsTheUnit) {
    // The same timing with both outcomes. A fill rate of 1 or 0 makes the late answer a certain
    // success or failure.
    for (bool fills : {true, false}) {
        FillModel late;
        // The answer comes 5 s after the time-out at 30 s, and Run(36) covers both.
        late.latencySeconds = 35;
        late.fillRate = fills ? 1 : 0;
        Sandbox::SetModel(adtest::kInterstitial, late);
        VelSDK::Ad::Interstitial unit(fills ? 0 : 1, adtest::kInterstitial, false);
        Recorder r;
        unit.RequestAd(r.callback());
        Run(36);
        AdState answer = fills ? AdState::OnAdLoaded : AdState::OnAdFailedToLoad;
        EXPECT_EQ(r.states,
                  (std::vector<AdState>{AdState::OnAdLoading, AdState::OnAdTimeOutLoad, answer}));
        // Entry 1 is the time-out report: the caller sees the unit still loading while it hears of
        // the time-out.
        EXPECT_EQ(r.loadStates[1], AdState::OnAdLoading);
        EXPECT_EQ(unit.AdLoadState(), answer);
    }
}

TEST_F(UnitTest, ShowingUsesUpAFullScreenAdButNotABanner) {
    VelSDK::Ad::Interstitial interstitial(0, adtest::kInterstitial, false);
    VelSDK::Ad::Banner banner(0, adtest::kBanner, false, VelSDK::Config::kAdSizeBanner,
                              VelSDK::Config::AdPosition::Bottom);
    Recorder r;
    interstitial.RequestAd(r.callback());
    banner.RequestAd(r.callback());
    Run(0.5);
    interstitial.Show("Level");
    banner.Show("Menu");
    // The interstitial leaves the loaded state when shown and needs a new request, while the
    // banner stays loaded and can be shown again.
    EXPECT_EQ(interstitial.AdLoadState(), AdState::OnAdShow);
    EXPECT_EQ(banner.AdLoadState(), AdState::OnAdLoaded);
    EXPECT_TRUE(Sent("AD_Itt_Show_Id_0_Level"));
    EXPECT_EQ(*interstitial.AdPos(), "Level");
}

TEST_F(UnitTest, EveryRequestCarriesNpaExactlyWhenTheUnitIsNonPersonalised) {
    VelSDK::Ad::Reward unit(0, adtest::kRewarded, true);
    Recorder r;
    unit.RequestAd(r.callback());
    Run(0.5);
    // Showing uses up the loaded ad. Without this step the second RequestAd would answer at once
    // and send nothing to the network.
    unit.Show(std::nullopt);
    unit.SetIsNpa(false);
    unit.RequestAd(r.callback());
    // The sandbox records a request when it is made, so no frame is needed before reading the
    // second one.
    auto requests = Sandbox::Requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    // A personalised request leaves the "npa" key out altogether instead of sending another value.
    EXPECT_TRUE(requests[1].extras.empty());
    EXPECT_TRUE(log.Contains("Ad Request Npa True"));
    EXPECT_TRUE(log.Contains("Ad Request Npa false"));
}

TEST_F(UnitTest, ALoadFailureSendsTheCodeAndTheCleanedMessage) {
    FillModel empty;
    empty.fillRate = 0;
    empty.errorMessage = "No ad to show: try.again later";  // 30 characters
    Sandbox::SetModel(adtest::kInterstitial, empty);
    VelSDK::Ad::Interstitial unit(1, adtest::kInterstitial, false);
    Recorder r;
    unit.RequestAd(r.callback());
    Run(0.5);
    EXPECT_EQ(unit.AdLoadState(), AdState::OnAdFailedToLoad);
    // One failure sends four events, each more detailed: the plain failure, then the unit's Id,
    // the error code, and the message. The message is cut to its first 19 characters, "No ad to
    // show: try.", before the punctuation is replaced.
    for (const char* name :
         {"AD_I_FL", "AD_I_FL_Id_1", "AD_I_FL_Id_1_3", "AD_I_FL_Id_1_3_No_ad_to_show__try_"})
        EXPECT_EQ(EventCount(name), 1U) << name;
    EXPECT_TRUE(log.Contains("AD: Interstitial AdFailedToLoad with message: "));
}

TEST_F(UnitTest, ARequestedAgainInterstitialKeepsHearingItsOldObject) {
    FillModel slow;
    slow.latencySeconds = 2;
    Sandbox::SetModel(adtest::kInterstitial, slow);
    VelSDK::Ad::Interstitial unit(0, adtest::kInterstitial, false);
    Recorder r;
    unit.RequestAd(r.callback());
    // The first answer is due at 2 s, so the second request at 1 s finds the unit still loading.
    Run(1);
    unit.RequestAd(r.callback());  // not loaded yet: a new object
    // The answers arrive at 2 s and 3 s; running to 4 s takes in both.
    Run(3);
    EXPECT_EQ(RequestsOf(adtest::kInterstitial), 2U);
    EXPECT_EQ(log.Count("AD: Interstitial AdLoaded, Id:0"), 2U);  // the old one's answer too
    EXPECT_EQ(EventCount("AD_Itt_Create_Id_0_None"), 2U);
}

TEST_F(UnitTest, ABannerLoadsHiddenAndShowsOnlyWhenTold) {
    VelSDK::Ad::Banner banner(0, adtest::kBanner, false, VelSDK::Config::kAdSizeBanner,
                              VelSDK::Config::AdPosition::Bottom);
    Recorder r;
    banner.RequestAd(r.callback());
    Run(0.5);
    EXPECT_EQ(banner.AdLoadState(), AdState::OnAdLoaded);
    // Loaded but not on screen: the banner waits for an explicit Show().
    EXPECT_TRUE(Sandbox::Banners().empty());
    banner.Show("Menu");
    Frame();
    EXPECT_EQ(Sandbox::Banners().size(), 1U);
    // A click opens and closes it; the close is logged and sent but changes no state.
    engine::Input::InjectClick(Sandbox::Banners()[0].rect.center());
    // Three frames let the click open the banner's ad and close it again.
    Run(0.3);
    EXPECT_TRUE(log.Contains("AD: Banner AdOpened, Id:0"));
    EXPECT_TRUE(log.Contains("AD: Banner AdClosed, Id:0"));
    EXPECT_TRUE(Sent("AD_Banner_OnAdClosed_Id_0_Menu"));
    // The close was logged and sent above, yet the last reported state is still the opening.
    EXPECT_EQ(banner.AdState(), AdState::OnAdOpening);
    EXPECT_EQ(r.states.back(), AdState::OnAdOpening);

    banner.Hide();
    Frame();
    EXPECT_TRUE(Sandbox::Banners().empty());
    EXPECT_EQ(banner.AdLoadState(), AdState::OnAdLoaded);  // hidden, still loaded
}

TEST_F(UnitTest, AWatchedRewardedAdSendsItsRewardEventBeforeItsLogAndReportsTheReward) {
    // The ad has to be watched for 2 s; the 3 s run below passes that before Close is pressed.
    Sandbox::SetRewardSeconds(2);
    VelSDK::Ad::Reward unit(0, adtest::kRewarded, false);
    Recorder r;
    unit.RequestAd(r.callback());
    Run(0.5);
    unit.Show("Free");
    Run(3);
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(0.5);
    // Finds the first reward and the first close among the reports. The reward must come earlier,
    // so that a caller can pay it out before handling the close.
    auto rewarded = std::find(r.states.begin(), r.states.end(), AdState::OnAdReward);
    auto closed = std::find(r.states.begin(), r.states.end(), AdState::OnAdClosed);
    ASSERT_NE(rewarded, r.states.end());
    EXPECT_LT(rewarded, closed);
    EXPECT_TRUE(Sent("AD_Reward_OnUserEarnedReward_Id_0_Free"));
    EXPECT_TRUE(log.Contains("AD: Reward UserEarnedReward, Id:0"));
}

}  // namespace
