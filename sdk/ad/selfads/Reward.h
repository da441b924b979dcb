// The self-promotion rewarded ad that closes the rewarded chain: the full-screen panel in its
// rewarded form. A request never fails; a show watched to the end reports the reward before the
// close.
#pragma once

#include "sdk/ad/selfads/SelfAdBase.h"

namespace VelSDK::Ad::SelfAds {

class Reward : public SelfAdBase {
  public:
    Reward(int id, std::string adUnitId, bool isNpa);

    using AdBase::RequestAd;
    void Show(Placement adPos) override;

    // Reports (the argument is not used).
    void HandleRewardedAdLoaded(int = 0);
    void HandleUserEarnedReward(int = 0);
    void HandleRewardedAdClosed(int = 0);
    void OnAdDidRecordImpression(int = 0);

  protected:
    void RequestAd() override;
};

}  // namespace VelSDK::Ad::SelfAds
