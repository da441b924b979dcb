// The first banner slot: network banners BannerID1..3, then the self-promotion banner.
#pragma once

#include "sdk/ad/BannerManagerBase.h"

namespace VelSDK::Ad {

class BannerManager : public BannerManagerBase {
  public:
    BannerManager(bool isLoadedShow, Config::AdSize bannerSize, Config::AdPosition adPosition,
                  bool isLoadAdAtClose, bool isNpa);
};

}  // namespace VelSDK::Ad
