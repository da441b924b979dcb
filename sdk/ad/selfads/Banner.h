// The self-promotion banner that closes both banner chains: the self-ads manager's banner canvas
// with one banner button, made on the first show and reused (activated by Show, deactivated by
// Hide). A request never fails.
#pragma once

#include "engine/Object.h"
#include "sdk/ad/selfads/SelfAdBase.h"
#include "sdk/config/AdLayout.h"
#include "sdk/selfads/SdkSelfAds.h"

namespace VelSDK::Ad::SelfAds {

class Banner : public SelfAdBase {
  public:
    Banner(int id, std::string adUnitId, bool isNpa, Config::AdSize adSize,
           Config::AdPosition adPosition);

    using AdBase::RequestAd;
    void Show(Placement adPos) override;
    void Hide() override;

    // Reports (the argument is not used).
    void HandleOnAdLoaded(int = 0);
    void HandleOnAdOpening(int = 0);
    void HandleOnAdClosed(int = 0);

    // The banner on screen, null before the first show.
    VelSDK::SelfAds::SdkSelfAds* sdkSelfAds() const { return m_SdkSelfAds.get(); }

  protected:
    void RequestAd() override;

  private:
    engine::Ref<VelSDK::SelfAds::SdkSelfAds> m_SdkSelfAds;
    Config::AdSize m_AdSize;
    Config::AdPosition m_AdPosition;
};

}  // namespace VelSDK::Ad::SelfAds
