// The two full-screen self-promotion interstitials. Interstitial (two pictures, full screen)
// fails every other request by its cool-down counter, starting with the first; no chain of this
// system makes one. InterstitialCenter (one game, centred) closes the interstitial chain and
// succeeds every request. The panel hides itself when the player closes it.
#pragma once

#include <cstdint>

#include "sdk/ad/selfads/SelfAdBase.h"

namespace VelSDK::Ad::SelfAds {

class Interstitial : public SelfAdBase {
  public:
    Interstitial(int id, std::string adUnitId, bool isNpa);

    using AdBase::RequestAd;
    void Show(Placement adPos) override;

    // Reports (the argument is not used).
    void HandleOnAdLoaded(int = 0);
    void HandleOnAdFailedToLoad(int = 0);
    void HandleOnAdClosed(int = 0);
    void OnAdDidRecordImpression(int = 0);

    int32_t showCd() const { return m_ShowCd; }

  protected:
    Interstitial(int id, std::string adUnitId, bool isNpa, int32_t initShowCd);
    void RequestAd() override;
    // Opens the panel of this kind with `callback`.
    virtual void ShowPanel(VelSDK::SelfAds::SelfAdsPanel::ActionAdState callback);

  private:
    int32_t m_InitShowCd;
    int32_t m_ShowCd;
    int32_t m_ShowedCount = 0;  // kept as the catalogue of units has it; not read
};

class InterstitialCenter : public Interstitial {
  public:
    InterstitialCenter(int id, std::string adUnitId, bool isNpa);

  protected:
    void ShowPanel(VelSDK::SelfAds::SelfAdsPanel::ActionAdState callback) override;
};

}  // namespace VelSDK::Ad::SelfAds
