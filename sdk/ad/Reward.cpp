/*
 * Connects the platform's rewarded ad to the unit's state reports. RequestAd makes the object with
 * its callbacks attached and then starts the load; Show presents that same object. Earning the
 * reward and closing the ad are separate events, and the unit passes each one on without combining
 * them. Choosing between reward and cancel is left to the receiver of the states.
 */
#include "sdk/ad/Reward.h"

#include "engine/Log.h"

namespace VelSDK::Ad {

namespace adnet = platform::adnet;

Reward::Reward(int id, std::string adUnitId, bool isNpa)
    : AdBase(id, std::move(adUnitId), isNpa, nullptr) {}

bool Reward::IsLoaded() {
    if (!m_RewardAd) return false;
    bool loaded = m_RewardAd->IsLoaded();
    engine::Log::Info(std::string("AD: Reward Check IsLoaded : ") + BoolText(loaded) +
                      " , Id:" + std::to_string(Id()));
    return loaded;
}

void Reward::CreateAd() {
    AdBase::CreateAd();
    // From here on IsLoaded and Show refer to the new object, so requesting again gives up an ad
    // that was loaded but not yet shown.
    m_RewardAd = adnet::RewardedAd::Create(AdUnitId());
    Poster post = MainThreadPoster();
    std::string id = std::to_string(Id());
    auto& ad = *m_RewardAd;
    ad.OnAdLoaded =
        Relay(post, "AD: Reward AdLoaded, Id:", OnAdState::OnAdLoaded, &Reward::HandleOnAdLoaded);
    // A failed load passes true as the last argument, a failed show passes false.
    ad.OnAdFailedToLoad = FailureRelay(
        post,
        [id](const adnet::AdError& e) {
            return "AD: Reward AdFailedToLoad with message: " + e.ToString() + " Id:" + id;
        },
        true);
    ad.OnAdFullScreenContentOpened =
        Relay(post, "AD: Reward AdOpening with message: Id:", OnAdState::OnAdOpening,
              &Reward::HandleOnAdOpening);
    ad.OnAdFullScreenContentFailed = FailureRelay(
        post,
        [id](const adnet::AdError& e) {
            return "AD: Reward AdFailedToShow with message: " + e.ToString() + "Id:" + id;
        },
        false);
    Action earned = Relay(post, "AD: Reward UserEarnedReward, Id:", OnAdState::OnUserEarnedReward,
                          &Reward::HandleOnAdReward, true);
    // The platform's reward details are discarded: the unit reports only that a reward was earned,
    // and the action given to the show decides what the player gets.
    ad.OnUserEarnedReward = [earned](const adnet::Reward&) { earned(); };
    ad.OnAdFullScreenContentClosed =
        Relay(post, "AD: Reward AdClosed, Id:", OnAdState::OnAdClosed, &Reward::HandleOnAdClosed);
    ad.OnAdImpressionRecorded =
        Relay(post, "AD: Reward AdDidRecordImpression, Id:", OnAdState::OnAdDidRecordImpression,
              &Reward::HandleOnAdDidRecordImpression);
    Action paid = Relay(post, "AD: Reward PaidEvent, Id:", OnAdState::OnPaidEvent,
                        &Reward::HandleOnPaidEvent);
    ad.OnAdPaid = [paid](const adnet::AdValue&) { paid(); };
}

void Reward::RequestAd() {
    CreateAd();
    m_RewardAd->LoadAd(GetAdRequest());
}

void Reward::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    // Without an earlier request there is nothing to present, and only the base part runs.
    if (m_RewardAd) m_RewardAd->Show();
}

}  // namespace VelSDK::Ad
