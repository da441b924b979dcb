/*
 * Shows a self-promotion banner through SelfAdsMgr and turns its panel events into the unit's ad
 * states. A request waits for nothing: it calls CreateAd and reports loaded at once. The first
 * Show opens the canvas and keeps a Ref to it; later calls to Show and Hide only switch its game
 * object on and off.
 */
#include "sdk/ad/selfads/Banner.h"

#include "engine/GameObject.h"
#include "sdk/selfads/SelfAdsMgr.h"

namespace VelSDK::Ad::SelfAds {

using VelSDK::SelfAds::SdkSelfAds;
using VelSDK::SelfAds::SelfAdsMgr;

Banner::Banner(int id, std::string adUnitId, bool isNpa, Config::AdSize adSize,
               Config::AdPosition adPosition)
    : SelfAdBase(id, std::move(adUnitId), isNpa, Ad::ADType::Banner),
      m_AdSize(adSize),
      m_AdPosition(adPosition) {}

void Banner::RequestAd() {
    CreateAd();
    HandleOnAdLoaded();
}

void Banner::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    // Reuse returns before the size, position and callback are worked out, so those of the first
    // show stay in force.
    if (SdkSelfAds* shown = m_SdkSelfAds.get()) {
        shown->gameObject().SetActive(true);
        return;
    }
    // Any size other than the medium rectangle becomes the plain banner.
    SdkSelfAds::BannerSize size = m_AdSize == Config::kAdSizeMediumRectangle
                                      ? SdkSelfAds::BannerSize::MediumRectangle
                                      : SdkSelfAds::BannerSize::Banner;
    SdkSelfAds::BannerPosition position = SdkSelfAds::BannerPosition::TOP;  // also the corners
    if (m_AdPosition == Config::AdPosition::Bottom) position = SdkSelfAds::BannerPosition::BOTTOM;
    if (m_AdPosition == Config::AdPosition::Center) position = SdkSelfAds::BannerPosition::CENTER;
    m_SdkSelfAds = SelfAdsMgr::Instance().ShowBannerSelfAdCanvas(
        PanelCallback([](SelfAdBase& unit, Ad::AdState state) {
            // The cast relies on PanelCallback handing back the unit that registered it.
            auto& banner = static_cast<Banner&>(unit);
            // The panel's impression is passed on as OnAdOpening, not as an impression.
            if (state == Ad::AdState::OnAdDidRecordImpression) banner.HandleOnAdOpening();
            if (state == Ad::AdState::OnAdClosed) banner.HandleOnAdClosed();
        }),
        position, size, kRefreshTime);
}

void Banner::Hide() {
    AdBase::Hide();
    if (SdkSelfAds* shown = m_SdkSelfAds.get()) shown->gameObject().SetActive(false);
}

void Banner::HandleOnAdLoaded(int) {
    Post("AD: Banner AdLoaded, Id:", OnAdState::OnAdLoaded, BaseHandler::Loaded);
}

void Banner::HandleOnAdOpening(int) {
    Post("AD: Banner AdOpened, Id:", OnAdState::OnAdOpening, BaseHandler::Opening);
}

void Banner::HandleOnAdClosed(int) {
    Post("AD: Banner AdClosed, Id:", OnAdState::OnAdClosed, BaseHandler::Closed);
}

}  // namespace VelSDK::Ad::SelfAds
