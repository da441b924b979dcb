// A banner slot: shows its first loaded unit and, while the self-promotion banner is on screen,
// asks the network again at most every LoadBannerCDTime seconds so that a network banner can take
// its place. BannerManager runs the first banner (BannerID1..3), BannerManager2 the second
// (BannerID2_1..3); both close with the self-promotion banner. Main thread only.
#pragma once

#include <limits>

#include "sdk/ad/AdManagerBase.h"

namespace VelSDK::Ad {

class BannerManagerBase : public AdManagerBase {
  public:
    BannerManagerBase(bool isLoadedShow, Config::AdSize bannerSize, Config::AdPosition adPosition,
                      bool isLoadAdAtClose, bool isNpa);

    Ad::ADType ADType() const override { return ADType_; }
    // Seconds between two network requests made because the self-promotion banner is shown.
    float LoadBannerCDTime() const { return LoadBannerCDTime_; }
    void SetLoadBannerCDTime(float seconds) { LoadBannerCDTime_ = seconds; }

    void ShowBanner(const Placement& adPos);

  protected:
    void SetADType(Ad::ADType type) override { ADType_ = type; }
    // Builds the chain: a network banner per identifier, then the self-promotion banner.
    void BuildUnits(const std::vector<std::optional<std::string>>& networkIds);

    Config::AdSize bannerSize_;
    Config::AdPosition adPosition_;
    bool isNpa_;

  private:
    Ad::ADType ADType_ = Ad::ADType::Banner;
    float m_PreLoadBannerTime = std::numeric_limits<float>::lowest();
    float LoadBannerCDTime_ = 30;
};

}  // namespace VelSDK::Ad
