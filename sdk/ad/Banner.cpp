/*
 * Runs one network banner on a view of the ad network client that is rebuilt for every request.
 * RequestAd creates the view, wires its callbacks and only then starts the load, so no callback
 * can be missed. The callbacks go through the main-thread poster before they change the unit's
 * state or send events, while Show and Hide act on the current view if there is one.
 */
#include "sdk/ad/Banner.h"

#include "engine/Log.h"

namespace VelSDK::Ad {

namespace adnet = platform::adnet;

Banner::Banner(int id, std::string adUnitId, bool isNpa, Config::AdSize adSize,
               Config::AdPosition adPosition)
    : AdBase(id, std::move(adUnitId), isNpa, nullptr), m_AdSize(adSize), m_AdPosition(adPosition) {}

Banner::~Banner() {
    if (m_BannerView) m_BannerView->Destroy();
}

void Banner::CreateAd() {
    AdBase::CreateAd();
    // The previous view is destroyed before its pointer is replaced, so repeated requests don't
    // leave old banners behind.
    if (m_BannerView) m_BannerView->Destroy();
    m_BannerView =
        adnet::BannerView::Create(AdUnitId(), adnet::AdSize{m_AdSize.width, m_AdSize.height},
                                  static_cast<adnet::AdPosition>(m_AdPosition));
    Poster post = MainThreadPoster();
    std::string id = std::to_string(Id());
    m_BannerView->OnBannerAdLoaded = [this, post, id] {
        post([this, id] {
            // Hiding comes before HandleOnAdLoaded, because a manager that shows the banner in
            // response would otherwise have it hidden again.
            if (m_BannerView) m_BannerView->Hide();
            engine::Log::Info("AD: Banner AdLoaded, Id:" + id);
            SendEvent(OnAdState::OnAdLoaded);
            HandleOnAdLoaded();
        });
    };
    m_BannerView->OnBannerAdLoadFailed = FailureRelay(
        post,
        [id](const adnet::AdError& e) {
            return "AD: Banner AdFailedToLoad with message: " + e.ToString() + "Id:" + id;
        },
        true);
    m_BannerView->OnAdFullScreenContentOpened =
        Relay(post, "AD: Banner AdOpened, Id:", OnAdState::OnAdOpening, &Banner::HandleOnAdOpening);
    // A banner's close changes no state and reaches no manager.
    m_BannerView->OnAdFullScreenContentClosed =
        Relay(post, "AD: Banner AdClosed, Id:", OnAdState::OnAdClosed, nullptr);
    Action paid = Relay(post, "AD: Banner PaidEvent, Id:", OnAdState::OnPaidEvent,
                        &Banner::HandleOnPaidEvent);
    m_BannerView->OnAdPaid = [paid](const adnet::AdValue&) { paid(); };
}

void Banner::RequestAd() {
    CreateAd();
    m_BannerView->LoadAd(GetAdRequest());
}

void Banner::Show(Placement adPos) {
    AdBase::Show(std::move(adPos));
    if (m_BannerView) {
        m_BannerView->Hide();
        m_BannerView->Show();
    }
}

void Banner::Hide() {
    AdBase::Hide();
    if (m_BannerView) m_BannerView->Hide();
}

}  // namespace VelSDK::Ad
