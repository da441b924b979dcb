// The full-screen self ad, also the rewarded one: two large game pictures and a pulsing icon,
// a count-down (5 s, or for a rewarded show 15, 20 or 30 s drawn at 15 %, 15 % and 70 %), a
// close blocker over the close button for the first 0.1 s, and for a rewarded show a confirm
// window when the player closes before the end. A rewarded show stops the game (time scale 0)
// until the panel closes. Closing after the count-down has run out grants the reward
// (OnAdReward, then OnAdClosed); the count-down runs on real time and pauses while the confirm
// window is open.
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "sdk/selfads/SelfAdsPanel.h"
#include "sdk/tools/Action.h"

namespace engine {
class Button;
}

namespace VelSDK::SelfAds {

class FullSelfAdsPanel : public SelfAdsPanel {
  public:
    static constexpr const char* BtnSelfAd = "BtnSelfAd";
    static constexpr const char* BtnGame1Path = "ImgBg/BtnGame1";
    static constexpr const char* BtnGame2Path = "ImgBg/BtnGame2";
    static constexpr const char* BtnClosePath = "BtnClose";
    // The confirm window's buttons: back to the count-down, or leave without the reward.
    static constexpr const char* kBtnResumePath = "ImgConfirmWindow/ImgBg/BtnResume";
    static constexpr const char* kBtnLeavePath = "ImgConfirmWindow/ImgBg/BtnClose";
    static constexpr const char* BtnGame1 = "BtnGame1";
    static constexpr const char* BtnGame2 = "BtnGame2";
    static constexpr const char* BtnCountDown = "BtnCountDown";
    static constexpr float kCountDown = 5;           // seconds, not rewarded
    static constexpr float kCloseBlockedFor = 0.1F;  // seconds from the start of a count-down

    // Count-down of a rewarded show for a draw r in 0..99: 15 s up to 14, 20 s up to 29, else 30.
    static float RewardCountDown(int r);

    void Show(bool isReward);
    void Hide() override;
    void ShowFullSelfAd(ActionAdState actionAdState, GetOtherSelfAd getSelfAd, float refreshTime);
    void ShowRewardSelfAd(ActionAdState actionAdState, Action reward, GetOtherSelfAd getSelfAd,
                          float refreshTime);
    void ShowFullSelfAd(const SelfAdPtr& selfAd1, const SelfAdPtr& selfAd2);
    void BtnClick(const std::string& btnName) override;
    // One frame of the count-down (real time).
    void CountDown();
    // The fill, the whole seconds left and the close blocker, as the count-down stands.
    void PaintCountDown();

    void Update() override;

    float maxCountDown() const { return m_MaxCountDown; }
    float countDown() const { return m_countDown; }
    // This show is the rewarded one.
    bool isRewardShow() const { return rewardShown_; }
    bool confirmWindowShown() const { return ConfirmWindowShown(); }
    const SelfAdPtr& imageSelfAd1() const { return m_ImageSelfAd1; }
    const SelfAdPtr& imageSelfAd2() const { return m_ImageSelfAd2; }

  protected:
    void LookUpParts() override;
    // Closes (or asks first, as its close button does); with the window asking, resumes.
    void BackKey() override;

  private:
    void ShowPicks(GetOtherSelfAd getSelfAd);
    void Close();
    void CloseOrConfirm();
    bool ConfirmWindowShown() const;
    engine::Routine WaitTimeShowNextSelfAd(GetOtherSelfAd getSelfAd);

    engine::Ref<engine::Transform> m_BtnSelfAd;
    engine::Ref<engine::Image> m_BtnSelfAdImage;
    engine::Ref<engine::Transform> m_BtnGame1;
    engine::Ref<engine::Image> m_BtnGame1Image;
    engine::Ref<engine::Transform> m_BtnGame2;
    engine::Ref<engine::Image> m_BtnGame2Image;
    engine::Ref<engine::Image> m_ImgCountDownBg;
    engine::Ref<engine::Image> m_ImgCountDown;
    engine::Ref<engine::Text> m_TxtCountDown;
    engine::Ref<engine::Image> m_CloseDisable;
    engine::Ref<engine::Transform> m_ImgConfirmWindow;
    engine::Ref<engine::Button> m_BtnResume;
    engine::Ref<engine::Button> m_BtnClose;
    engine::Ref<engine::Button> m_BtnClose2;
    float m_MaxCountDown = kCountDown;
    float m_countDown = kCountDown;
    Action m_Reward;
    bool rewardShown_ = false;  // this show stopped the game's time
    SelfAdPtr m_ImageSelfAd1;
    SelfAdPtr m_ImageSelfAd2;
    SelfAdPtr m_IconSelfAd2;
    float preTimeScale = 1;
    uint64_t shownInFrame_ = 0;  // the show's own frame does not count down (its time came before)
};

}  // namespace VelSDK::SelfAds
