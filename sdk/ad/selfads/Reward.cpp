/*
 * Turns the rewarded self ad's life into posted reports. RequestAd posts the loaded report itself,
 * and Show hands the self-ads manager a callback that sorts panel states into the three other
 * reports. Each report only picks a log text, an event word and a base handler; Post in the base
 * class does the work.
 */
#include "sdk/ad/selfads/Reward.h"

#include "sdk/selfads/SelfAdsMgr.h"

namespace VelSDK::Ad::SelfAds {

Reward::Reward(int id, std::string adUnitId, bool isNpa)
    : SelfAdBase(id, std::move(adUnitId), isNpa, Ad::ADType::Reward) {}

void Reward::RequestAd() {
    CreateAd();
    HandleRewardedAdLoaded();
}

void Reward::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    // The reward reaches the unit as the panel's OnAdReward.
    VelSDK::SelfAds::SelfAdsMgr::Instance().ShowRewardSelfAds(
        PanelCallback([](SelfAdBase& unit, Ad::AdState state) {
            // The cast holds because PanelCallback passes back the very unit that made the
            // callback, here a Reward. A state that matches none of the three tests reports
            // nothing.
            auto& self = static_cast<Reward&>(unit);
            if (state == Ad::AdState::OnAdDidRecordImpression) self.OnAdDidRecordImpression();
            if (state == Ad::AdState::OnAdClosed) self.HandleRewardedAdClosed();
            if (state == Ad::AdState::OnAdReward) self.HandleUserEarnedReward();
        }),
        [] {}, kRefreshTime);
}

void Reward::HandleRewardedAdLoaded(int) {
    Post("AD: Reward AdLoaded, Id:", OnAdState::OnAdLoaded, BaseHandler::Loaded);
}

void Reward::HandleUserEarnedReward(int) {
    // OnUserEarnedReward is also the word Post tests to log after the event.
    Post("AD: Reward UserEarnedReward, Id:", OnAdState::OnUserEarnedReward, BaseHandler::Reward);
}

void Reward::HandleRewardedAdClosed(int) {
    Post("AD: Reward AdClosed, Id:", OnAdState::OnAdClosed, BaseHandler::Closed);
}

void Reward::OnAdDidRecordImpression(int) {
    Post("AD: Reward AdDidRecordImpression, Id:", OnAdState::OnAdDidRecordImpression,
         BaseHandler::DidRecordImpression);
}

}  // namespace VelSDK::Ad::SelfAds
