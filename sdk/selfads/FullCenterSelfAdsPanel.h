// The centred full-screen self ad: one game's large picture, icon and name on a card with a
// close button; the game is picked again every refresh period. Clicking the card opens the
// game's store page; closing reports OnAdClosed.
#pragma once

#include "engine/Object.h"
#include "engine/Routine.h"
#include "sdk/selfads/SelfAdsPanel.h"

namespace VelSDK::SelfAds {

class FullCenterSelfAdsPanel : public SelfAdsPanel {
  public:
    static constexpr const char* BtnGameImgPath = "BtnGame1/Img";
    static constexpr const char* BtnGameIconPath = "BtnGame1/ImgIcon";
    static constexpr const char* BtnGameNamePath = "BtnGame1/TxtName";
    static constexpr const char* BtnClosePath = "BtnGame1/BtnClose";
    static constexpr const char* BtnGame1 = "BtnGame1";
    static constexpr const char* BtnClose = "BtnClose";

    // Shows the panel, starts the refresh and reports OnAdDidRecordImpression.
    void ShowFullSelfAd(ActionAdState actionAdState, GetSelfAd getSelfAd, float refreshTime);
    // Fills the panel with `selfAd1` (or clears it for null).
    void ShowFullSelfAd(const SelfAdPtr& selfAd1);
    void BtnClick(const std::string& btnName) override;

    const SelfAdPtr& selfAd() const { return m_SelfAd1; }

  protected:
    void LookUpParts() override;
    void BackKey() override { BtnClick(BtnClose); }

  private:
    engine::Routine WaitTimeShowNextSelfAd(GetSelfAd getSelfAd);

    engine::Ref<engine::Image> m_Img;
    engine::Ref<engine::Image> m_Icon;
    engine::Ref<engine::Text> m_Name;
    SelfAdPtr m_SelfAd1;
};

}  // namespace VelSDK::SelfAds
