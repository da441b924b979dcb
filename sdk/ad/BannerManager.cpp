/*
 * Gives the first banner slot its three network identifiers from the shared configuration, which
 * must be available at construction; their order is the order handed to BuildUnits.
 */
#include "sdk/ad/BannerManager.h"

#include "sdk/config/SDKConfig.h"

namespace VelSDK::Ad {

BannerManager::BannerManager(bool isLoadedShow, Config::AdSize bannerSize,
                             Config::AdPosition adPosition, bool isLoadAdAtClose, bool isNpa)
    : BannerManagerBase(isLoadedShow, bannerSize, adPosition, isLoadAdAtClose, isNpa) {
    const Config::SDKConfig& config = Config::SDKConfig::Instance();
    BuildUnits({config.BannerID1(), config.BannerID2(), config.BannerID3()});
}

}  // namespace VelSDK::Ad
