// [Ad][AdMgr] the bootstrap: its paths with their event orders, the EEA answer and consent
// remembered, non-personalised requests after a refusal, the two time-outs, the staggered
// start-up loads and remove-ads; and the facade reaching it.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "sdk/core/SDKMgr.h"
#include "tests/sdk/ad/AdTestWorld.h"

namespace {

using adtest::AdTest;
using platform::adnet::Sandbox;
using VelSDK::Ad::AdMgr;

// The events among `names`, in the order they were sent.
std::vector<std::string> Among(const std::vector<std::string>& events,
                               const std::vector<std::string>& names) {
    // The filter keeps order and repeats, so an event sent twice comes out twice. Comparing the
    // result with an exact list therefore also proves that nothing in it was sent more than once.
    std::vector<std::string> out;
    for (const auto& e : events)
        if (std::find(names.begin(), names.end(), e) != names.end()) out.push_back(e);
    return out;
}

// Both answers and both ways for the initialisation to end are listed, so a path that wrongly
// takes the other branch changes the filtered list. Events outside this set, such as those of a
// single ad, are dropped and cannot disturb the comparisons.
const std::vector<std::string> kStart = {"InitSDK_InitADMgr",         "AD_LocateGDPR_False",
                                         "AD_LocateGDPR_True",        "InitSDK_InitADMgr_Success",
                                         "InitSDK_InitADMgr_TimeOut", "AD_LoadAds"};

class AdMgrTest : public AdTest {
  protected:
    // Init gets a default configuration each time. The tests that restart fetch the manager again
    // through Instance() or Start() instead of using a reference taken before the restart.
    AdMgr& Start() {
        AdMgr& mgr = AdMgr::Instance();
        mgr.Init(std::make_unique<VelSDK::Config::SDKConfig>());
        return mgr;
    }
    // Plays an app restart: what was stored in the preferences stays, while the engine, its
    // subsystems and the sandbox are set up again. The event list and the recorded prompts are
    // emptied, so later counts belong to the second start alone. The captured log is not cleared
    // here.
    void Restart() {
        // Saving has to come before the world restarts, because the second start is meant to find
        // what the first one remembered.
        engine::PlayerPrefs::Save();
        world.Restart();
        engine::InputSystem::Ensure(world.engine());
        world->AddSubsystem(std::make_unique<engine::RenderSystem>(world.engine()));
        world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
        Sandbox::Attach(world.engine());
        VelSDK::Tools::MainThread::Instance();
        VelSDK::Analytics::Analytics::EventList.clear();
        // The reset comes before the delay is set, so the 0.5 s applies to a fresh sandbox. It
        // also starts the request record again, which is why a test can expect exactly four
        // requests after a restart.
        Sandbox::Reset();
        Sandbox::SetInitDelay(0.5);
        euQueries.clear();
        consentAsks.clear();
    }
    std::vector<std::string> Formats() const {
        std::vector<std::string> out;
        for (const auto& r : Sandbox::Requests())
            out.push_back(r.format);
        return out;
    }
};

TEST_F(AdMgrTest, AFirstStartOutsideTheEEAAsksOnceInitialisesAndLoadsEachSlotInTurn) {
    Start();
    ASSERT_EQ(euQueries.size(), 1U);
    euQueries[0](false);
    // The client completes after 0.5 s; the loads begin 1 s later, then 0.5, 0.5 and 2 s apart.
    std::vector<double> at;
    // Sixty frames of 0.1 s give the four loads 6 s at most. After each frame every new request is
    // stamped with the current time, so a stamp can be late by about a frame, hence the tolerance
    // of 0.15 s below. With the delays named above, the loads are due at about 1.5, 2, 2.5 and 4.5
    // s.
    for (int frame = 0; frame < 60 && at.size() < 4; ++frame) {
        Frame();
        while (at.size() < Formats().size())
            at.push_back(engine::Time::realtimeSinceStartup());
    }
    ASSERT_EQ(at.size(), 4U);
    EXPECT_GE(at[0], 1.5);
    EXPECT_NEAR(at[1] - at[0], 0.5, 0.15);
    EXPECT_NEAR(at[2] - at[1], 0.5, 0.15);
    EXPECT_NEAR(at[3] - at[2], 2.0, 0.15);
    EXPECT_EQ(Formats(),
              (std::vector<std::string>{"banner", "banner", "interstitial", "rewarded"}));
    EXPECT_EQ(Among(Events(), kStart),
              (std::vector<std::string>{"InitSDK_InitADMgr", "AD_LocateGDPR_False",
                                        "InitSDK_InitADMgr_Success", "AD_LoadAds"}));
    // SureEU at 1 records that the question has been settled. A "no" leaves the EU key unwritten,
    // and the second start below must manage with SureEU alone and not ask again.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SureEU"), 1);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("EU"));
    EXPECT_TRUE(consentAsks.empty());
    EXPECT_EQ(Sandbox::Banners().size(), 1U);  // the first banner shows as soon as it loads

    Restart();
    Start();
    Run(6);
    EXPECT_TRUE(euQueries.empty());
    EXPECT_TRUE(consentAsks.empty());
    // The same path as before but without a location event, since the remembered answer replaces
    // the query.
    EXPECT_EQ(
        Among(Events(), kStart),
        (std::vector<std::string>{"InitSDK_InitADMgr", "InitSDK_InitADMgr_Success", "AD_LoadAds"}));
    EXPECT_EQ(Formats().size(), 4U);
}

TEST_F(AdMgrTest, AnEEAUserWhoRefusesGetsNonPersonalisedRequestsFromThenOn) {
    AdMgr& mgr = Start();
    euQueries.at(0)(true);
    ASSERT_EQ(consentAsks.size(), 1U);
    ASSERT_EQ(consentUrls[0].size(), 3U);
    EXPECT_EQ(consentUrls[0][2], *VelSDK::Config::SDKConfig::Instance().Url_Privacy());
    EXPECT_TRUE(mgr.IsEU());
    consentAsks[0](false);
    // The default of 1 is the opposite of the expected value, so a key that was never written
    // fails the check instead of passing as a refusal.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("EU_AcceptPersonalizedAds", 1), 0);
    EXPECT_TRUE(Sent("AD_IsEUAccpetPAds_False"));
    // No frame runs between the answer and this loop, so the refusal must reach the units of all
    // four managers within the callback itself, before any start-up load can use them.
    for (auto* m :
         std::vector<VelSDK::Ad::AdManagerBase*>{mgr.BannerManager(), mgr.BannerManager_2(),
                                                 mgr.InterstitialManager(), mgr.RewardManager()})
        for (const auto& unit : m->AdList())
            EXPECT_TRUE(unit->IsNpa()) << unit->AdUnitId();
    Run(6);
    mgr.ShowInterstitial("", nullptr, true, 0);
    Run(2);
    // Without this minimum an empty request list would let the loop below pass without checking
    // anything.
    ASSERT_GE(Sandbox::Requests().size(), 4U);
    for (const auto& r : Sandbox::Requests())
        EXPECT_EQ(r.extras.count("npa") ? r.extras.at("npa") : "", "1") << r.adUnitId;

    Restart();
    Start();
    // The refusal has to be read back from the preferences before the managers are created,
    // because they are given the flag at their creation.
    EXPECT_TRUE(log.Contains("AD: Create Ad Manager, isNpa: True"));
    EXPECT_TRUE(consentAsks.empty());  // the SDK does not ask again by itself
    Run(6);
    for (const auto& r : Sandbox::Requests())
        EXPECT_EQ(r.extras.count("npa"), 1U);
}

// Whether a request's or a shown ad's extras ask for a non-personalised ad.
bool Npa(const std::map<std::string, std::string>& extras) {
    // A missing key and any value other than "1" both count as personalised, so a half-filled
    // request cannot pass for a non-personalised one.
    auto it = extras.find("npa");
    return it != extras.end() && it->second == "1";
}

TEST_F(AdMgrTest, UntilAnEEAPlayerAnswersNothingIsPersonalisedAndAYesKeepsWhatLoaded) {
    AdMgr& mgr = Start();
    euQueries.at(0)(true);
    ASSERT_EQ(consentAsks.size(), 1U);  // the dialog is up and stays unanswered
    // This passes the 7-second wait with the dialog still open. The client then starts anyway, and
    // the next 5 s cover its 0.5 s of start-up and the last load 4 s after that: 7 + 0.5 + 4 =
    // 11.5 s, within the 12.5 s run.
    Run(7.5);
    EXPECT_TRUE(log.Contains("AD: Init MobileAds Time Out"));
    Run(5);
    EXPECT_EQ(Formats(),
              (std::vector<std::string>{"banner", "banner", "interstitial", "rewarded"}));
    mgr.ShowInterstitial("", nullptr, true, 0);
    Run(1);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Npa(Shown()->extras));
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(1);
    // A copy taken before the yes, holding the four start-up loads and the reload after the close.
    // It is the baseline that shows the yes itself sends no request.
    const auto before = Sandbox::Requests();
    EXPECT_EQ(before.size(), 5U) << "the interstitial is requested again after its close";
    for (const auto& r : before)
        EXPECT_TRUE(Npa(r.extras)) << r.format;
    for (const auto& b : Sandbox::Banners())
        EXPECT_TRUE(Npa(b.extras));

    consentAsks[0](true);
    Run(1);
    EXPECT_EQ(Sandbox::Requests().size(), before.size()) << "non-personalised ads are kept";
    // This shows the interstitial loaded before the yes, so it still carries the old flag. The
    // request sent after its close is the first one made under the new answer: 5 + 1 = 6 requests,
    // with the last one personalised.
    mgr.ShowInterstitial("", nullptr, true, 0);
    Run(1);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Npa(Shown()->extras));
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(1);
    const auto after = Sandbox::Requests();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back().format, "interstitial");
    EXPECT_FALSE(Npa(after.back().extras)) << "requests after a yes are personalised";
}

TEST_F(AdMgrTest, AfterANoEveryPersonalisedAdIsThrownAwayAndRequestedAgainBeforeAnyIsShown) {
    // A player in the EEA who allowed personalised ads before refuses them under Privacy.
    VelSDK::Config::SDKConfig::Instance();
    // These three values stand for an earlier session and must be in place before InitSDK, so the
    // start skips both prompts and loads personalised ads.
    engine::PlayerPrefs::SetInt("SureEU", 1);
    engine::PlayerPrefs::SetInt("EU", 1);
    engine::PlayerPrefs::SetInt("EU_AcceptPersonalizedAds", 1);
    // The provider is a static setting that is needed while InitSDK runs. It is emptied straight
    // afterwards so that it does not outlive this set-up.
    VelSDK::SDKMgr::SetAdMgrProvider([]() -> VelSDK::IAdMgr* { return &AdMgr::Instance(); });
    VelSDK::SDKMgr::Instance().InitSDK(nullptr, std::make_unique<VelSDK::Config::SDKConfig>());
    VelSDK::SDKMgr::SetAdMgrProvider({});
    AdMgr& mgr = AdMgr::Instance();
    Run(10);
    // The start-up loads of this configuration: one banner slot, interstitial, rewarded.
    ASSERT_EQ(Formats(), (std::vector<std::string>{"banner", "interstitial", "rewarded"}));
    // The premise of the test: if these requests were already non-personalised, the checks after
    // the refusal would prove nothing.
    for (const auto& r : Sandbox::Requests())
        ASSERT_FALSE(Npa(r.extras));
    ASSERT_EQ(Sandbox::Banners().size(), 1U);
    // One more interstitial is on its way, personalised, when the answer comes.
    mgr.ShowInterstitial("", nullptr, true, 0);
    Run(1);
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Frame();
    ASSERT_EQ(Formats().size(), 4U);
    ASSERT_EQ(Formats().back(), "interstitial");
    ASSERT_FALSE(Npa(Sandbox::Requests().back().extras));
    // Splits the record at the moment of the answer. Requests from this index on, here from the
    // fifth, were sent after the refusal and must carry the flag.
    const size_t answeredAt = Sandbox::Requests().size();

    VelSDK::SDKMgr::ShowPrivacy();
    ASSERT_EQ(consentAsks.size(), 1U);
    consentAsks[0](false);
    // Nothing personalised may show from here on, at any frame.
    size_t shownFullScreen = 0;
    // Looks at what is on screen at this instant, and is called once right after the answer and
    // then after each frame, so a personalised ad visible for a single frame is caught. The
    // counter adds up frames with a full-screen ad, not ads.
    auto check = [&] {
        for (const auto& b : Sandbox::Banners())
            EXPECT_TRUE(Npa(b.extras)) << "a personalised banner is on screen";
        if (auto shown = Shown()) {
            ++shownFullScreen;
            EXPECT_TRUE(Npa(shown->extras)) << "a personalised " << shown->format;
        }
    };
    check();
    for (int i = 0; i < 20; ++i) {
        Frame();
        check();
    }
    EXPECT_EQ(Sandbox::Banners().size(), 1U) << "the banner came back non-personalised";
    mgr.ShowInterstitial("", nullptr, true, 0);
    for (int i = 0; i < 10; ++i) {
        Frame();
        check();
    }
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(Press(Sandbox::Control::Close));
    Run(1);
    // The rewarded ad stays open until the end of the test, so no reload follows a close and
    // "rewarded" appears once in the list below.
    mgr.ShowReward([] {}, "", nullptr, "Network Error");
    for (int i = 0; i < 10; ++i) {
        Frame();
        check();
    }
    // Proves that the full-screen branch of the check ran at least once.
    EXPECT_EQ(shownFullScreen > 0, true);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->format, "rewarded");

    const auto all = Sandbox::Requests();
    std::vector<std::string> again;
    for (size_t i = answeredAt; i < all.size(); ++i) {
        EXPECT_TRUE(Npa(all[i].extras)) << all[i].format;
        again.push_back(all[i].format);
    }
    // The banner, the rewarded ad and the interstitial that was on its way, then the
    // interstitial after its close.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again,
              (std::vector<std::string>{"banner", "interstitial", "interstitial", "rewarded"}));
}

TEST_F(AdMgrTest, ACompletionAfter35SecondsComesAfterTheTimeOutAndStartsNoLoads) {
    VelSDK::Config::SDKConfig::Instance();
    // With SureEU at 1 no question is asked, so the client starts at once and its 35 s run against
    // the 30-second limit without a consent wait in between.
    engine::PlayerPrefs::SetInt("SureEU", 1);
    Sandbox::SetInitDelay(35);
    const double start = engine::Time::realtimeSinceStartup();
    Start();
    Run(29.9);
    // Guards the checks below: summed frames could drift past 30 s, and the time-out would then be
    // legitimate.
    ASSERT_LT(engine::Time::realtimeSinceStartup() - start, 30);
    // Nothing of the time-out yet: its line, its event, the loads it starts.
    EXPECT_FALSE(log.Contains("AD: Initialize Time Out"));
    EXPECT_FALSE(log.Contains("AD: Load Ads"));
    EXPECT_FALSE(log.Contains("Is Not Inited"));
    EXPECT_EQ(EventCount("InitSDK_InitADMgr_TimeOut"), 0U);
    EXPECT_EQ(EventCount("AD_LoadAds"), 0U);
    // A single step from about 29.9 s to 30.05 s crosses the limit, so whatever is new after it
    // comes from the time-out.
    world->Step(0.15);  // past 30 s
    EXPECT_EQ(log.Count("AD: Initialize Time Out"), 1U);
    EXPECT_EQ(EventCount("InitSDK_InitADMgr_TimeOut"), 1U);
    EXPECT_EQ(EventCount("AD_LoadAds"), 1U);
    // Ends near 34.5 s, before the client completes at 35 s. The loads fall at about 31, 31.5, 32
    // and 34 s, so each of them finds the managers not yet initialised.
    Run(4.5);  // the start-up loads, refused: 1, 1.5, 2 and 4 s after the time-out
    EXPECT_EQ(log.Count("AD: Initialize Time Out"), 1U);
    EXPECT_EQ(log.Count("AD: Load Ads"), 1U);
    EXPECT_TRUE(log.Contains("AD: RequestAd Ad Is Not Inited , ADType: Banner"));
    EXPECT_TRUE(log.Contains("AD: RequestAd Ad Is Not Inited , ADType: Reward"));
    Run(4);
    EXPECT_EQ(Among(Events(), kStart),
              (std::vector<std::string>{"InitSDK_InitADMgr", "InitSDK_InitADMgr_TimeOut",
                                        "AD_LoadAds", "InitSDK_InitADMgr_Success"}));
    Run(5);
    // The late completion marks the managers as initialised but does not begin a second round of
    // loads. The first round was refused, so the sandbox has recorded nothing.
    EXPECT_TRUE(Sandbox::Requests().empty());
    EXPECT_TRUE(AdMgr::Instance().InterstitialManager()->IsInited());
}

TEST_F(AdMgrTest, WithoutAnEEAAnswerIn7SecondsTheClientStartsAndTheQuestionComesBackNextTime) {
    Start();
    Run(6.5);
    EXPECT_FALSE(log.Contains("AD: Init MobileAds Time Out"));
    Run(1);
    EXPECT_TRUE(log.Contains("AD: Init MobileAds Time Out"));
    Run(3);
    EXPECT_TRUE(Sent("InitSDK_InitADMgr_Success"));
    ASSERT_FALSE(Sandbox::Requests().empty());
    for (const auto& r : Sandbox::Requests())  // maybe in the EEA: nothing personalised
        EXPECT_TRUE(Npa(r.extras)) << r.format;
    // The time-out must not be stored as an answer. SureEU stays 0, and that is what makes the
    // next start ask again.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SureEU"), 0);
    Restart();
    Start();
    EXPECT_EQ(euQueries.size(), 1U);
}

TEST_F(AdMgrTest, RemovingAdsKeepsTheBannerUpButStopsNewBannersAndInterstitials) {
    AdMgr& mgr = Start();
    EXPECT_FALSE(mgr.IsRemoveAds());
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RemoveAds", -1), -1);  // read, not written
    euQueries.at(0)(false);
    Run(6);
    ASSERT_EQ(Sandbox::Banners().size(), 1U);
    mgr.SetRemoveAds();
    EXPECT_TRUE(Sent("AD_IsRemoveAds"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RemoveAds"), 1);
    Frame();
    EXPECT_EQ(Sandbox::Banners().size(), 1U);
    // The banner that was up survives SetRemoveAds, but once hidden it cannot come back, because
    // the new ShowBanner is refused.
    mgr.HideBanner();
    mgr.ShowBanner("Menu");
    Frame();
    EXPECT_TRUE(Sandbox::Banners().empty());
    int next = 0;
    mgr.ShowInterstitial(
        "", [&] { ++next; }, true, 0);
    // No time passes between the call and this check: with ads removed the follow-up action runs
    // inside the call, so the game is not held up.
    EXPECT_EQ(next, 1);
    mgr.ShowReward([] {}, "", nullptr, "Network Error");
    Run(0.5);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->format, "rewarded");

    Restart();
    Start();
    EXPECT_TRUE(log.Contains("AD: IsRemoveAds:True"));
    EXPECT_TRUE(AdMgr::Instance().InterstitialManager()->IsRemoveAds());
    // Rewarded ads are asked for by the player, so the flag is restored to the interstitial
    // manager and not to this one.
    EXPECT_FALSE(AdMgr::Instance().RewardManager()->IsRemoveAds());
}

TEST_F(AdMgrTest, TheTermsDialogAsksTheEEAQuestionAgainButNeverInitialisesTwice) {
    Start();
    Run(8);  // no answer: initialised by the 7-second wait
    AdMgr::Instance().ShowTermsService();
    ASSERT_EQ(termsShown.size(), 1U);
    // Runs the callback handed to the terms dialog, which leads to the second EEA query.
    termsShown[0]();
    Frame();
    EXPECT_EQ(euQueries.size(), 2U);
    euQueries[1](false);
    // Eight seconds also pass a second 7-second wait, so a repeated initialisation would show up
    // whether the answer or the time-out had set it off.
    Run(8);
    EXPECT_EQ(EventCount("InitSDK_InitADMgr_Success"), 1U);
    EXPECT_EQ(EventCount("AD_LoadAds"), 1U);
}

TEST_F(AdMgrTest, TheFacadeReachesTheBootstrapForAdsAndPrivacy) {
    VelSDK::SDKMgr::SetAdMgrProvider([]() -> VelSDK::IAdMgr* { return &AdMgr::Instance(); });
    VelSDK::SDKMgr::Instance().InitSDK(nullptr, std::make_unique<VelSDK::Config::SDKConfig>());
    VelSDK::SDKMgr::SetAdMgrProvider({});
    ASSERT_EQ(euQueries.size(), 1U);
    euQueries[0](true);
    ASSERT_EQ(consentAsks.size(), 1U);
    consentAsks[0](true);
    Run(6);
    VelSDK::SDKMgr::ShowPrivacy();  // in the EEA: the consent dialog again
    ASSERT_EQ(consentAsks.size(), 2U);
    consentAsks[1](false);
    EXPECT_TRUE(log.Contains("GDPRAccpet Result: False"));
    EXPECT_FALSE(AdMgr::Instance().IsEUAccpetPersonalizedAds());
    // Again no frame has run since the refusal, so the flag must already be on the units that
    // exist.
    for (const auto& unit : AdMgr::Instance().RewardManager()->AdList())
        EXPECT_TRUE(unit->IsNpa());

    int rewards = 0;
    VelSDK::SDKMgr::Instance().ShowReward([&] { ++rewards; }, "", nullptr, "Network Error");
    Run(0.5);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(rewards, 0);  // paid only when watched
}

}  // namespace
