// A network rewarded ad: a fresh rewarded object for every request (the previous one is dropped).
// Platform callbacks are posted to the main thread before they touch the unit.
#pragma once

#include <memory>

#include "platform/adnet/AdNetwork.h"
#include "sdk/ad/AdBase.h"

namespace VelSDK::Ad {

class Reward : public AdBase {
  public:
    Reward(int id, std::string adUnitId, bool isNpa);

    using AdBase::RequestAd;  // the public RequestAd(callback)
    Ad::ADType ADType() const override { return ADType_; }
    // The platform object's loaded flag (logged on every read); false without one.
    bool IsLoaded() override;
    void CreateAd() override;
    void Show(Placement adPos) override;

  protected:
    void SetADType(Ad::ADType type) override { ADType_ = type; }
    void RequestAd() override;

  private:
    std::shared_ptr<platform::adnet::RewardedAd> m_RewardAd;
    Ad::ADType ADType_ = Ad::ADType::Reward;
};

}  // namespace VelSDK::Ad
