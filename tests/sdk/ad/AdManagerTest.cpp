// [Ad][AdManagerBase] the chain of a slot: fall-through with its nested report order, showing and
// switching units, building and linking the list, remove-ads.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/ad/BannerManager.h"
#include "sdk/ad/InterstitialManager.h"
#include "tests/sdk/ad/AdTestWorld.h"

namespace {

using adtest::AdTest;
using platform::adnet::FillModel;
using platform::adnet::ForcedAnswer;
using platform::adnet::Sandbox;
using VelSDK::Ad::AdState;
using VelSDK::Ad::IAd;

// (state, unit index or -1) as the caller's callback saw them.
using Seen = std::vector<std::pair<AdState, int>>;

// Drives one InterstitialManager directly, without the AdMgr bootstrap. The constructor builds a
// chain of three network units plus the fake self unit that AdTest registers; Record() collects
// the manager's reports for comparison as (state, index) pairs.
class ChainTest : public AdTest {
  protected:
    // The identifiers must be set before the manager is built, because its unit list is made from
    // them. No client initialises here, so SetIsInited(true) is called by hand; otherwise
    // RequestAd would be refused.
    ChainTest() {
        auto& config = VelSDK::Config::SDKConfig::Instance();
        config.Set_t_InterstitialAdID1("chain-A");
        config.Set_t_InterstitialAdID2("chain-B");
        config.Set_t_InterstitialAdID3("chain-C");
        manager = std::make_unique<VelSDK::Ad::InterstitialManager>(false, true, false);
        manager->SetIsInited(true);
    }
    // The callback holds `this` and appends to `seen`. Reports that concern the slot as a whole
    // arrive with a null unit and are stored as -1.
    VelSDK::Ad::AdStateCallback Record() {
        return [this](AdState s, IAd* ad) { seen.emplace_back(s, ad ? ad->Id() : -1); };
    }
    IAd& Unit(size_t i) { return *manager->AdList().at(i); }

    std::unique_ptr<VelSDK::Ad::InterstitialManager> manager;
    Seen seen;
};

TEST_F(ChainTest, EachFailingUnitHandsOnToTheNextUntilTheSelfAdFailsToo) {
    // A forced answer belongs to one unit identifier and covers its next request, so each of the
    // three network units needs its own.
    for (const char* unit : {"chain-A", "chain-B", "chain-C"})
        Sandbox::ForceNextAnswer(unit, ForcedAnswer::NoFill);
    adtest::FakeSelfUnit* self = Self(VelSDK::Ad::ADType::Itt);
    ASSERT_NE(self, nullptr);
    self->failRequests = true;
    // Three network units at indexes 0 to 2, then the self unit at 3, which is why 3 is the last
    // index in the expected order below.
    ASSERT_EQ(manager->AdList().size(), 4U);
    EXPECT_EQ(&Unit(3), self);

    manager->ShowAd(Record(), "Level", false);  // nothing loaded: reports and requests A
    // Three network answers at 0.2 s each and the self unit's next-frame answer take under 1 s, so
    // 2 s covers the whole chain.
    Run(2);
    // The order is nested. When unit 0 fails, its handler first reports OnAdHided 0, then requests
    // unit 1, which reports OnAdLoading 1 at once; only after that does OnAdFailedToLoad 0 reach
    // the caller. Unit 3 has no successor, so its OnAdHided is followed directly by its own
    // failure.
    const Seen expected = {
        {AdState::OnNoAdLoaded, -1},    {AdState::OnAdLoading, 0}, {AdState::OnAdHided, 0},
        {AdState::OnAdLoading, 1},  // B is asked inside A's report
        {AdState::OnAdFailedToLoad, 0}, {AdState::OnAdHided, 1},   {AdState::OnAdLoading, 2},
        {AdState::OnAdFailedToLoad, 1}, {AdState::OnAdHided, 2},   {AdState::OnAdLoading, 3},
        {AdState::OnAdFailedToLoad, 2}, {AdState::OnAdHided, 3},   {AdState::OnAdFailedToLoad, 3},
    };
    EXPECT_EQ(seen, expected);
    // The end of the chain is logged once, with the index of the last unit.
    EXPECT_EQ(log.Count("AD: + RequestAd Next Ad Is Null, Ad Id: 3, ADType: Itt"), 1U);
    for (const char* unit : {"chain-A", "chain-B", "chain-C"})
        EXPECT_EQ(RequestsOf(unit), 1U) << unit;
    EXPECT_EQ(self->requests, 1);
    Run(40);  // nothing starts again at the head
    EXPECT_EQ(RequestsOf("chain-A"), 1U);
}

TEST_F(ChainTest, ATimedOutUnitHandsOnAndItsLateAnswerStillLoadsIt) {
    FillModel late;
    // 40 s lies beyond the unit's 30 s request time-out, so the hand-over comes at about 30 s and
    // A's own answer 10 s later.
    late.latencySeconds = 40;
    Sandbox::SetModel("chain-A", late);
    manager->ShowAd(Record(), "Level", false);
    // One second past the time-out leaves B enough time for its 0.2 s answer.
    Run(31);
    EXPECT_EQ(log.Count("AD: Request Time Out, ADType: Itt"), 1U);
    EXPECT_EQ(Unit(0).AdLoadState(), AdState::OnAdLoading);
    EXPECT_EQ(Unit(1).AdLoadState(), AdState::OnAdLoaded);  // B took over and loaded
    EXPECT_FALSE(manager->IsCanRequestAd());                // A still counts as busy
    // Now at 41 s, past A's latency. The late answer loads A through its original request, so the
    // request count stays at 1.
    Run(10);
    EXPECT_EQ(Unit(0).AdLoadState(), AdState::OnAdLoaded);
    EXPECT_EQ(RequestsOf("chain-A"), 1U);
}

TEST_F(ChainTest, ShowAdSwitchesFromTheShownUnitToTheFirstLoadedOne) {
    // With A failing, B is the loaded unit and the first show has to pick index 1.
    Sandbox::ForceNextAnswer("chain-A", ForcedAnswer::NoFill);
    manager->RequestAd();
    Run(1);
    ASSERT_EQ(Unit(1).AdLoadState(), AdState::OnAdLoaded);
    manager->ShowAd(Record(), "Level", false);
    ASSERT_EQ(manager->CurShowedAd(), &Unit(1));
    Run(0.5);
    ASSERT_TRUE(Press(Sandbox::Control::Close));

    manager->RequestAd();  // A failed, B shown: free to ask A again
    Run(1);
    ASSERT_EQ(Unit(0).AdLoadState(), AdState::OnAdLoaded);
    // Drops the reports of the first show and close, so that only the switch is compared.
    seen.clear();
    manager->ShowAd(Record(), "Level", false);
    // The unit shown before, B, is reported hidden before A is reported shown, although its ad was
    // already closed.
    EXPECT_EQ(seen, (Seen{{AdState::OnAdHided, 1}, {AdState::OnAdShow, 0}}));
    EXPECT_EQ(manager->CurShowedAd(), &Unit(0));
}

TEST_F(ChainTest, WithoutSelfAdsWantedALoadedSelfInterstitialIsPassedOver) {
    for (const char* unit : {"chain-A", "chain-B", "chain-C"})
        Sandbox::ForceNextAnswer(unit, ForcedAnswer::NoFill);
    manager->RequestAd();
    Run(2);
    ASSERT_EQ(Unit(3).AdLoadState(), AdState::OnAdLoaded);
    // The last argument is false here, so the loaded self unit at index 3 does not count and the
    // caller hears that nothing is loaded.
    manager->ShowAd(Record(), "Level", false);
    EXPECT_EQ(seen, (Seen{{AdState::OnNoAdLoaded, -1}}));
    EXPECT_EQ(manager->CurShowedAd(), nullptr);
    // The literal is split on purpose: a hex escape takes in all hex digits that follow it, so the
    // "AD" of "ADType" would otherwise become part of the last escape.
    EXPECT_TRUE(
        log.Contains("AD: IsCanRequestAd: False\xEF\xBC\x8C"
                     "ADType: Itt"));
    // Still only the first request: a loaded unit in the chain keeps ShowAd from starting a new
    // round.
    EXPECT_EQ(RequestsOf("chain-A"), 1U);
}

TEST_F(ChainTest, RemovedAdsReportToTheCallerAndTouchNoUnit) {
    manager->SetIsRemoveAds(true);
    manager->ShowAd(Record(), "Level", true);
    // The caller still gets an answer, with no unit attached, so code waiting on the callback is
    // not left hanging.
    EXPECT_EQ(seen, (Seen{{AdState::OnRemoveAds, -1}}));
    EXPECT_TRUE(Sent("AD_Itt_Should_Show_Level"));
    EXPECT_TRUE(Sent("AD_Itt_Show_IsRemoveAds"));
    manager->RequestAd();
    EXPECT_TRUE(Sent("AD_Itt_RequestAd_IsRemoveAds"));
    EXPECT_EQ(Sandbox::Requests().size(), 0U);
    // None is the state before any request, which shows that the self unit was not asked either.
    for (const auto& unit : manager->AdList())
        EXPECT_EQ(unit->AdLoadState(), AdState::None);
}

TEST_F(ChainTest, BeforeTheClientIsReadyRequestsAreRefused) {
    // Undoes the readiness set by the fixture's constructor.
    manager->SetIsInited(false);
    manager->RequestAd();
    EXPECT_TRUE(log.Contains("AD: RequestAd Ad Is Not Inited , ADType: Itt"));
    EXPECT_TRUE(Sent("AD_Itt_Shd_RequestAd_AdNoInited"));
    EXPECT_TRUE(Sandbox::Requests().empty());
}

TEST_F(AdTest, SkippedIdentifiersLeaveNoGapInTheIndexesAndTheChainIsLinked) {
    auto& config = VelSDK::Config::SDKConfig::Instance();
    config.Set_t_BannerID1("x");
    // The empty identifier in the middle must be skipped: "y" becomes index 1, not 2, and the self
    // banner follows at 2.
    config.Set_t_BannerID2("");
    config.Set_t_BannerID3("y");
    VelSDK::Ad::BannerManager banners(true, VelSDK::Config::kAdSizeBanner,
                                      VelSDK::Config::AdPosition::Bottom, true, false);
    const auto& list = banners.AdList();
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0]->AdUnitId(), "x");
    EXPECT_EQ(list[1]->AdUnitId(), "y");
    EXPECT_EQ(list[1]->Id(), 1);
    EXPECT_EQ(list[2]->Id(), 2);  // the self-promotion banner
    // Fall-through follows NextAd, so the links must match the list order and end in null at the
    // last unit.
    EXPECT_EQ(list[0]->NextAd(), list[1].get());
    EXPECT_EQ(list[1]->NextAd(), list[2].get());
    EXPECT_EQ(list[2]->NextAd(), nullptr);
    EXPECT_TRUE(log.Contains("AD: Banner, AdId:1, AdUnitId: y"));

    // The factories are read when a manager is built, so clearing them affects only `plain`;
    // `banners` keeps its self unit.
    VelSDK::Ad::SelfAdUnits::Set({});  // self ads not in: the network units alone
    VelSDK::Ad::BannerManager plain(true, VelSDK::Config::kAdSizeBanner,
                                    VelSDK::Config::AdPosition::Bottom, true, false);
    EXPECT_EQ(plain.AdList().size(), 2U);
}

}  // namespace
