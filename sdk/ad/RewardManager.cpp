/*
 * Runs one rewarded show at a time over a chain of three network units with a self-promotion unit
 * behind them. ShowReward arms outcome_, raises the overlay and starts the chain; after that the
 * ad states reaching AdStateHandlerReward and the overlay's timeout decide how the show ends. Both
 * share m_IsLoadingTimeOut, which keeps late loads from opening, while onScreenAd_ and
 * onScreenSince_ hold new shows back during an ad.
 */
#include "sdk/ad/RewardManager.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/ad/Reward.h"
#include "sdk/ad/SelfAdUnits.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/SdkLoading.h"

namespace VelSDK::Ad {

RewardManager::RewardManager(bool isLoadedShow, bool isLoadAdAtClose, bool isNpa)
    : AdManagerBase(isLoadedShow, isLoadAdAtClose) {
    // Rewarded ads have no size or position, so the two layout arguments of the shared factory
    // signature are ignored.
    SelfAdUnits::Factory network = [](int id, const std::string& adId, bool npa, Config::AdSize,
                                      Config::AdPosition) {
        return std::make_unique<Reward>(id, adId, npa);
    };
    const Config::SDKConfig& config = Config::SDKConfig::Instance();
    BuildChain("AD: Reward, AdId:",
               {config.RewardedAdID1(), config.RewardedAdID2(), config.RewardedAdID3()},
               config.SelfAds_RewardedAdID(), isNpa, {}, {}, network,
               SelfAdUnits::Current().reward);
}

bool RewardManager::IsShowing() const {
    if (outcome_.pending() && !m_IsLoadingTimeOut) return true;  // waiting under the overlay
    // An ad shown at 1000 s that never reports its close holds new shows back on this line until
    // 1300 s.
    return onScreenSince_ && engine::Time::realtimeSinceStartup() - *onScreenSince_ < kMaxAdSeconds;
}

void RewardManager::ShowReward(Action rewardAction, const Placement& adPos, Action cancelAction,
                               const std::optional<std::string>& timeOutTips) {
    if (IsShowing()) {
        // Counted as asked for, like every show; the actions of the show under way stay the
        // only ones, so a burst of presses grants one reward.
        Event({std::string("Should_") + ToString(VelSDK::AdState::Show), adPos}, {2});
        engine::Log::Info("AD: ShowReward joins the show already under way");
        return;
    }
    // The state is reset before the overlay and the chain start, so a report arriving during those
    // calls already meets the new show. Arm overwrites actions that are still pending without
    // running them.
    outcome_.Arm(std::move(rewardAction), std::move(cancelAction));
    m_Rewarded = false;
    m_IsLoadingTimeOut = false;
    onScreenAd_ = nullptr;
    onScreenSince_.reset();
    SdkLoading::Show(timeOutTips, kLoadingSeconds, [this] { LoadingTimeOut(); });
    ShowAd([this](Ad::AdState state, IAd* ad) { AdStateHandlerReward(state, ad); }, adPos, true);
}

void RewardManager::LoadingTimeOut() {
    // Set first: from here a pending outcome no longer counts as waiting in IsShowing, and an ad
    // that loads later is not opened.
    m_IsLoadingTimeOut = true;
    if (CurShowedAd()) return;
    IAd* self = GetSelfAdsAd(Config::SDKConfig::Instance().SelfAds_RewardedAdID());
    if (self && outcome_.pending()) {
        ShowDirect(*self);
        return;
    }
    // Nothing will be shown for this request: it ends without reward or cancel.
    outcome_.Drop();
}

void RewardManager::AdStateHandlerReward(Ad::AdState state, IAd* ad) {
    // Only the ad recorded at OnAdShow ends the hold, so a close from another unit does not clear
    // the one on screen.
    if (ad && ad == onScreenAd_ &&
        (state == Ad::AdState::OnAdFailedShow || state == Ad::AdState::OnAdClosed ||
         state == Ad::AdState::OnAdHided)) {
        onScreenAd_ = nullptr;
        onScreenSince_.reset();
    }
    switch (state) {
        case Ad::AdState::OnAdLoaded:
            // Only while the player still waits under the overlay.
            if (!m_IsLoadingTimeOut && outcome_.hasReward() && !onScreenAd_ && ad)
                ad->Show(std::nullopt);
            break;
        case Ad::AdState::OnAdShow:
            onScreenAd_ = ad;
            onScreenSince_ = engine::Time::realtimeSinceStartup();
            break;
        case Ad::AdState::OnAdFailedShow:
            SdkLoading::Hide();
            outcome_.Drop();
            break;
        case Ad::AdState::OnAdOpening:
        case Ad::AdState::OnAdDidRecordImpression:
        case Ad::AdState::OnRemoveAds:
            SdkLoading::Hide();
            break;
        case Ad::AdState::OnAdClosed:
            if (!m_Rewarded) outcome_.Cancel();
            SdkLoading::Hide();
            break;
        case Ad::AdState::OnAdReward:
            // Set before the action runs, so a reward action that reads Rewarded() gets true, and
            // the close that follows skips the cancel.
            m_Rewarded = true;
            outcome_.Reward();
            break;
        default:
            break;
    }
}

}  // namespace VelSDK::Ad
