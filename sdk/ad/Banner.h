// A network banner: a fresh banner view of the ad network client for every request, hidden as
// soon as it loads (its manager decides whether it shows). Its platform callbacks arrive on the
// client's thread and are posted to the main thread before they touch the unit.
#pragma once

#include <memory>

#include "platform/adnet/AdNetwork.h"
#include "sdk/ad/AdBase.h"
#include "sdk/config/AdLayout.h"

namespace VelSDK::Ad {

class Banner : public AdBase {
  public:
    Banner(int id, std::string adUnitId, bool isNpa, Config::AdSize adSize,
           Config::AdPosition adPosition);
    ~Banner() override;

    using AdBase::RequestAd;  // the public RequestAd(callback)
    Ad::ADType ADType() const override { return ADType_; }
    // Always false: a banner request always goes to the network.
    bool IsLoaded() override { return false; }
    void CreateAd() override;
    void Show(Placement adPos) override;
    void Hide() override;

  protected:
    void SetADType(Ad::ADType type) override { ADType_ = type; }
    void RequestAd() override;

  private:
    std::shared_ptr<platform::adnet::BannerView> m_BannerView;
    Config::AdSize m_AdSize;
    Config::AdPosition m_AdPosition;
    Ad::ADType ADType_ = Ad::ADType::Banner;
};

}  // namespace VelSDK::Ad
