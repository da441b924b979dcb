// The second banner slot: network banners BannerID2_1..3, then the self-promotion banner.
#pragma once

#include "sdk/ad/BannerManagerBase.h"

namespace VelSDK::Ad {

class BannerManager2 : public BannerManagerBase {
  public:
    BannerManager2(bool isLoadedShow, Config::AdSize bannerSize, Config::AdPosition adPosition,
                   bool isLoadAdAtClose, bool isNpa);
};

}  // namespace VelSDK::Ad
