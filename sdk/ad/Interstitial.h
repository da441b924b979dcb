// A network interstitial: a fresh interstitial object for every request; the replaced object is
// destroyed 5 seconds later, so a late callback of it still reaches this unit. Platform callbacks
// are posted to the main thread before they touch the unit.
#pragma once

#include <memory>

#include "engine/Routine.h"
#include "platform/adnet/AdNetwork.h"
#include "sdk/ad/AdBase.h"

namespace VelSDK::Ad {

class Interstitial : public AdBase {
  public:
    // Real seconds a replaced platform object lives on.
    static constexpr double kDestroyDelaySeconds = 5;

    Interstitial(int id, std::string adUnitId, bool isNpa);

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
    static engine::Routine DestroyDelay(std::shared_ptr<platform::adnet::InterstitialAd> old);

    std::shared_ptr<platform::adnet::InterstitialAd> m_InterstitialAd;
    Ad::ADType ADType_ = Ad::ADType::Itt;
};

}  // namespace VelSDK::Ad
