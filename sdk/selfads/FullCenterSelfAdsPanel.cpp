/*
 * Shows one self-promoted game at a time on a centred card and swaps it periodically. The showing
 * call stores the state callback and the period, shows the panel and starts a routine that picks a
 * game, paints it and waits, over and over. The routine and the click handler share m_SelfAd1, so
 * a click opens the store for the game picked last.
 */
#include "sdk/selfads/FullCenterSelfAdsPanel.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace VelSDK::SelfAds {

void FullCenterSelfAdsPanel::LookUpParts() {
    m_Img = PartWith<engine::Image>(BtnGameImgPath);
    if (!m_Img) engine::Log::Error("SelfAds: No Bg Image In FullCenterSelfAdsPanel");
    m_Icon = PartWith<engine::Image>(BtnGameIconPath);
    if (!m_Icon) engine::Log::Error("SelfAds: No Icon Image In FullCenterSelfAdsPanel");
    m_Name = PartWith<engine::Text>(BtnGameNamePath);
    if (!m_Name) engine::Log::Error("SelfAds: No Game Name Text In FullCenterSelfAdsPanel");
}

void FullCenterSelfAdsPanel::ShowFullSelfAd(ActionAdState actionAdState, GetSelfAd getSelfAd,
                                            float refreshTime) {
    m_ActionAdState = std::move(actionAdState);
    waitForSecondsRealtime = refreshTime;
    Show();
    StartRoutine(WaitTimeShowNextSelfAd(std::move(getSelfAd)));
    Report(Ad::AdState::OnAdDidRecordImpression);
}

engine::Routine FullCenterSelfAdsPanel::WaitTimeShowNextSelfAd(GetSelfAd getSelfAd) {
    // Read once, so a later change of the member does not alter a routine already running.
    float wait = waitForSecondsRealtime;
    while (true) {
        m_SelfAd1 = getSelfAd ? getSelfAd() : nullptr;
        ShowFullSelfAd(m_SelfAd1);
        co_await engine::WaitRealSeconds(wait);
    }
}

void FullCenterSelfAdsPanel::ShowFullSelfAd(const SelfAdPtr& selfAd1) {
    ShowSprite(m_Img.get(), ImageOf(selfAd1, SelfAd::DefaultImage1, m_Img.get()));
    ShowSprite(m_Icon.get(), IconOf(selfAd1, m_Icon.get()));
    ShowName(m_Name.get(), selfAd1);
}

void FullCenterSelfAdsPanel::BtnClick(const std::string& btnName) {
    // The panel is hidden before the report, so a listener that shows it again on OnAdClosed is
    // not undone by this Hide.
    if (btnName == BtnClose) {
        Hide();
        Report(Ad::AdState::OnAdClosed);
    } else if (btnName == BtnGame1) {
        Report(Ad::AdState::OnAdClick);
        OpenStore(m_SelfAd1);
    }
}

}  // namespace VelSDK::SelfAds
