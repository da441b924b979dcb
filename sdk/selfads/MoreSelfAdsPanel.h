// The more-games panel: two large pictures of two different games (picked once per show), a
// small pulsing icon picked again every refresh period, a close button and, when asked for, an
// exit button that silences the game and quits it two seconds later.
#pragma once

#include "engine/Object.h"
#include "engine/Routine.h"
#include "sdk/selfads/SelfAdsPanel.h"

namespace VelSDK::SelfAds {

class MoreSelfAdsPanel : public SelfAdsPanel {
  public:
    static constexpr const char* BtnSelfAd = "BtnSelfAd";
    static constexpr const char* BtnGame1Path = "ImgBg/BtnGame1";
    static constexpr const char* BtnGame2Path = "ImgBg/BtnGame2";
    static constexpr const char* BtnClosePath = "BtnClose";
    static constexpr const char* BtnGame1 = "BtnGame1";
    static constexpr const char* BtnGame2 = "BtnGame2";
    static constexpr const char* BtnClose = "BtnClose";
    static constexpr const char* BtnExitPath = "ImgBg/BtnExit";
    static constexpr const char* BtnExit = "BtnExit";
    static constexpr float kQuitDelay = 2;  // real seconds from the exit button to quitting

    void ShowMoreSelfAd(ActionAdState actionAdState, GetOtherSelfAd getSelfAd, float refreshTime,
                        bool isShowExitBrn);
    // Fills the two large buttons (null: no picture).
    void ShowMoreSelfAd(const SelfAdPtr& selfAd1, const SelfAdPtr& selfAd2);
    void BtnClick(const std::string& btnName) override;

    const SelfAdPtr& imageSelfAd1() const { return m_ImageSelfAd1; }
    const SelfAdPtr& imageSelfAd2() const { return m_ImageSelfAd2; }
    const SelfAdPtr& iconSelfAd() const { return m_IconSelfAd2; }

  protected:
    void LookUpParts() override;
    void BackKey() override { Hide(); }

  private:
    engine::Routine WaitTimeShowNextSelfAd(GetOtherSelfAd getSelfAd);
    engine::Routine QuitDelay();

    engine::Ref<engine::Transform> m_BtnSelfAd;
    engine::Ref<engine::Image> m_BtnSelfAdImage;
    engine::Ref<engine::Transform> m_BtnGame1;
    engine::Ref<engine::Image> m_BtnGame1Image;
    engine::Ref<engine::Transform> m_BtnGame2;
    engine::Ref<engine::Image> m_BtnGame2Image;
    engine::Ref<engine::Transform> m_BtnExit;
    SelfAdPtr m_ImageSelfAd1;
    SelfAdPtr m_ImageSelfAd2;
    SelfAdPtr m_IconSelfAd2;
};

}  // namespace VelSDK::SelfAds
