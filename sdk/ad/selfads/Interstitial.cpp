/*
 * Takes load results from a counter instead of a network, then shows a full-screen self-promotion
 * panel. Show registers a callback that turns the panel's impression and close into the unit's
 * states. The derived class changes only the counter's start value and the panel that ShowPanel
 * opens; requests and reports are shared.
 */
#include "sdk/ad/selfads/Interstitial.h"

#include "sdk/selfads/SelfAdsMgr.h"

namespace VelSDK::Ad::SelfAds {

using VelSDK::SelfAds::SelfAdsMgr;

Interstitial::Interstitial(int id, std::string adUnitId, bool isNpa)
    : Interstitial(id, std::move(adUnitId), isNpa, 1) {}

Interstitial::Interstitial(int id, std::string adUnitId, bool isNpa, int32_t initShowCd)
    : SelfAdBase(id, std::move(adUnitId), isNpa, Ad::ADType::Itt),
      m_InitShowCd(initShowCd),
      m_ShowCd(initShowCd) {
    (void)m_ShowedCount;
}

void Interstitial::RequestAd() {
    CreateAd();
    // With a start value of 1, the first request fails and leaves 0, the second loads and restores
    // 1, and the third fails again.
    if (m_ShowCd > 0) {
        HandleOnAdFailedToLoad();
        --m_ShowCd;
    } else {
        HandleOnAdLoaded();
        m_ShowCd = m_InitShowCd;
    }
}

void Interstitial::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    ShowPanel(PanelCallback([](SelfAdBase& unit, Ad::AdState state) {
        // Valid for the derived class too, since it inherits these handlers.
        auto& self = static_cast<Interstitial&>(unit);
        if (state == Ad::AdState::OnAdDidRecordImpression) self.OnAdDidRecordImpression();
        if (state == Ad::AdState::OnAdClosed) self.HandleOnAdClosed();
    }));
}

void Interstitial::ShowPanel(VelSDK::SelfAds::SelfAdsPanel::ActionAdState callback) {
    SelfAdsMgr::Instance().ShowFullSelfAds(std::move(callback), kRefreshTime);
}

void Interstitial::HandleOnAdLoaded(int) {
    Post("AD: Interstitial AdLoaded, Id:", OnAdState::OnAdLoaded, BaseHandler::Loaded);
}

void Interstitial::HandleOnAdFailedToLoad(int) {
    PostFailedToLoad();
}

void Interstitial::HandleOnAdClosed(int) {
    Post("AD: Interstitial AdClosed, Id:", OnAdState::OnAdClosed, BaseHandler::Closed);
}

void Interstitial::OnAdDidRecordImpression(int) {
    Post("AD: Interstitial AdDidRecordImpression, Id:", OnAdState::OnAdDidRecordImpression,
         BaseHandler::DidRecordImpression);
}

// A start value of 0 keeps RequestAd out of its failing branch, so the unit at the end of the
// chain reports loaded on each request.
InterstitialCenter::InterstitialCenter(int id, std::string adUnitId, bool isNpa)
    : Interstitial(id, std::move(adUnitId), isNpa, 0) {}

void InterstitialCenter::ShowPanel(VelSDK::SelfAds::SelfAdsPanel::ActionAdState callback) {
    SelfAdsMgr::Instance().ShowFullCenterSelfAds(std::move(callback), kRefreshTime);
}

}  // namespace VelSDK::Ad::SelfAds
