/*
 * Runs the interstitial slot: a show request passes the cool-down and the check for a show under
 * way, then arms the caller's continuation, raises the loading overlay and starts the chain. The
 * unit states come back to the state handler, which lowers the overlay, runs the continuation and
 * tracks the ad on screen. The continuation has to be armed before the overlay and the chain
 * start, since both can run it.
 */
#include "sdk/ad/InterstitialManager.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/ad/Interstitial.h"
#include "sdk/ad/SelfAdUnits.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/SdkLoading.h"

namespace VelSDK::Ad {

using Analytics::Analytics;

InterstitialManager::InterstitialManager(bool isLoadedShow, bool isLoadAdAtClose, bool isNpa)
    : AdManagerBase(isLoadedShow, isLoadAdAtClose) {
    // Full-screen ads have no size or position, so the factory ignores both and BuildChain gets
    // empty values for them.
    SelfAdUnits::Factory network = [](int id, const std::string& adId, bool npa, Config::AdSize,
                                      Config::AdPosition) {
        return std::make_unique<Interstitial>(id, adId, npa);
    };
    const Config::SDKConfig& config = Config::SDKConfig::Instance();
    BuildChain("AD: Interstitial, AdId:",
               {config.InterstitialAdID1(), config.InterstitialAdID2(), config.InterstitialAdID3()},
               config.SelfAds_InterstitialAdID(), isNpa, {}, {}, network,
               SelfAdUnits::Current().interstitial);
}

// The continuation already runs when the ad opens, so the time on screen covers the rest of the
// show. The kMaxAdSeconds limit keeps an ad whose close never arrives from blocking later shows.
bool InterstitialManager::IsShowing() const {
    if (m_ShowNextAction.pending()) return true;
    return onScreenSince_ && engine::Time::realtimeSinceStartup() - *onScreenSince_ < kMaxAdSeconds;
}

// Seconds left, zero or negative once over: with a cool-down of 30 and the last show at 100, a
// call at 110 gives 20 and one at 130 gives 0, which lets the show through.
double InterstitialManager::CoolDownLeft(float now, float cdTime) const {
    return static_cast<double>(cdTime) -
           (static_cast<double>(now) - static_cast<double>(m_PreShowInterstitialTime));
}

void InterstitialManager::ShowInterstitial(const Placement& adPos, Action showNextAction,
                                           bool isNoFillShowSelfAd, float showInterstitialCDTime) {
    Analytics::Event({EventType::AD, Ad::ADType::Itt, VelSDK::AdState::TriggerShow, adPos}, {2});
    float now = engine::Time::realtimeSinceStartup();
    engine::Log::Info("AD: RealtimeSinceStartup: " + FloatText(now));

    lastCdTime_ = showInterstitialCDTime;
    // Checked before IsShowing, so a press during an ad that is still within the cool-down
    // continues at once instead of joining. Test mode skips the cool-down.
    if (!Config::SDKConfig::Instance().IsTest() && CoolDownLeft(now, showInterstitialCDTime) > 0) {
        std::string cd = FloatText(showInterstitialCDTime);
        engine::Log::Info("AD: ShowInterstitial at CD time " + cd);
        Analytics::Event(
            {EventType::AD, Ad::ADType::Itt, VelSDK::AdState::Show, "AtCDtime_" + cd, adPos}, {3});
        if (showNextAction) showNextAction();
        return;
    }
    if (IsShowing()) {
        // One ad for a burst of presses, but every caller's game goes on: with the first
        // caller's when the show settles, or now when it already has.
        engine::Log::Info("AD: ShowInterstitial joins the show already under way");
        m_ShowNextAction.Join(std::move(showNextAction));
        return;
    }
    m_ShowNextAction.Arm(std::move(showNextAction));
    // An ad that outlasted kMaxAdSeconds may still be recorded here; forgetting it starts the new
    // show with a clean record.
    onScreenAd_ = nullptr;
    onScreenSince_.reset();
    // If the ad never opens nor fails, the overlay's give-up lets the game go on.
    SdkLoading::Show(std::nullopt, kLoadingSeconds, [this] { m_ShowNextAction.Run(); });
    ShowAd([this](Ad::AdState state, IAd* ad) { AdStateHandlerInterstitial(state, ad); }, adPos,
           isNoFillShowSelfAd);
    // Falls back to the self-promotion unit when the chain left no current unit, unless ads are
    // removed.
    if (isNoFillShowSelfAd && !CurShowedAd() && !IsRemoveAds())
        if (IAd* self = GetSelfAdsAd(Config::SDKConfig::Instance().SelfAds_InterstitialAdID()))
            ShowDirect(*self);
}

void InterstitialManager::AdStateHandlerInterstitial(Ad::AdState state, IAd* ad) {
    // Only the unit recorded at OnAdShow clears the record, so a late close from another unit
    // leaves it alone. The manager's own reports carry a null unit.
    bool leavesScreen = ad && ad == onScreenAd_ &&
                        (state == Ad::AdState::OnAdFailedShow || state == Ad::AdState::OnAdClosed ||
                         state == Ad::AdState::OnAdHided);
    if (leavesScreen) {
        onScreenAd_ = nullptr;
        onScreenSince_.reset();
    }
    switch (state) {
        case Ad::AdState::OnNoAdLoaded:
        case Ad::AdState::OnAdFailedToLoad:
        case Ad::AdState::OnAdFailedShow:
        case Ad::AdState::OnAdOpening:
        case Ad::AdState::OnAdDidRecordImpression:
        case Ad::AdState::OnAdClosed:
        case Ad::AdState::OnRemoveAds:
            // The game goes on as soon as the ad opens, fails or is missing, without waiting for
            // the close.
            SdkLoading::Hide();
            m_ShowNextAction.Run();
            break;
        case Ad::AdState::OnAdShow:
            // The cool-down counts from the moment an ad shows, so a request that finds no ad does
            // not start one.
            m_PreShowInterstitialTime = engine::Time::realtimeSinceStartup();
            onScreenAd_ = ad;
            onScreenSince_ = m_PreShowInterstitialTime;
            break;
        default:
            break;
    }
}

}  // namespace VelSDK::Ad
