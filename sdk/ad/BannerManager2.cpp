/*
 * Differs from the first slot only in the identifiers it reads, so both slots share the base's
 * behaviour but keep separate units and cooldown times.
 */
#include "sdk/ad/BannerManager2.h"

#include "sdk/config/SDKConfig.h"

namespace VelSDK::Ad {

BannerManager2::BannerManager2(bool isLoadedShow, Config::AdSize bannerSize,
                               Config::AdPosition adPosition, bool isLoadAdAtClose, bool isNpa)
    : BannerManagerBase(isLoadedShow, bannerSize, adPosition, isLoadAdAtClose, isNpa) {
    const Config::SDKConfig& config = Config::SDKConfig::Instance();
    BuildUnits({config.BannerID2_1(), config.BannerID2_2(), config.BannerID2_3()});
}

}  // namespace VelSDK::Ad
