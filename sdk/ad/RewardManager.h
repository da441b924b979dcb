// The rewarded slot: network rewarded ads RewardedAdID1..3, then the self-promotion reward.
// ShowReward shows a loaded ad at once, or one that loads while the loading overlay waits, or,
// when the wait runs out, the self-promotion reward. The reward action runs only when the reward
// is earned, the cancel action only when the ad closes without it; one of them at most, once
// (OnceOutcome). A failed show runs neither.
//
// A show asked for while another waits or is on screen joins it (no second ad, no second
// outcome; its "Should_Show" event is still sent). Main thread only.
#pragma once

#include <optional>

#include "sdk/ad/AdManagerBase.h"
#include "sdk/ad/OnceAction.h"
#include "sdk/tools/Action.h"

namespace VelSDK::Ad {

class RewardManager : public AdManagerBase {
  public:
    // Seconds the loading overlay waits for an ad before the self-promotion reward fills in.
    static constexpr float kLoadingSeconds = 5;
    // Longest an ad on screen holds back new shows when its close never comes.
    static constexpr double kMaxAdSeconds = 300;

    RewardManager(bool isLoadedShow, bool isLoadAdAtClose, bool isNpa);

    Ad::ADType ADType() const override { return ADType_; }

    void ShowReward(Action rewardAction, const Placement& adPos, Action cancelAction,
                    const std::optional<std::string>& timeOutTips);
    void AdStateHandlerReward(Ad::AdState state, IAd* ad);

    // The player waits for an ad or watches one.
    bool IsShowing() const;
    // The current show has granted its reward.
    bool Rewarded() const { return m_Rewarded; }

  protected:
    void SetADType(Ad::ADType type) override { ADType_ = type; }

  private:
    // Run by the overlay when its wait has run out.
    void LoadingTimeOut();

    Ad::ADType ADType_ = Ad::ADType::Reward;
    OnceOutcome outcome_;  // the reward and cancel actions of the current show
    bool m_Rewarded = false;
    bool m_IsLoadingTimeOut = false;
    IAd* onScreenAd_ = nullptr;  // not owned
    std::optional<double> onScreenSince_;
};

}  // namespace VelSDK::Ad
