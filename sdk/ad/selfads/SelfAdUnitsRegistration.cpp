/*
 * Fills a table of three factories, one per ad kind, and installs it with a single Set. The
 * factories capture nothing, so they stay usable after the function returns.
 */
#include "sdk/ad/selfads/SelfAdUnitsRegistration.h"

#include <memory>

#include "sdk/ad/SelfAdUnits.h"
#include "sdk/ad/selfads/Banner.h"
#include "sdk/ad/selfads/Interstitial.h"
#include "sdk/ad/selfads/Reward.h"

namespace VelSDK::Ad::SelfAds {

void RegisterSelfAdUnits() {
    SelfAdUnits units;
    units.banner = [](int id, const std::string& adId, bool isNpa, Config::AdSize size,
                      Config::AdPosition position) -> std::unique_ptr<IAd> {
        return std::make_unique<Banner>(id, adId, isNpa, size, position);
    };
    // The table gives its factories one signature, so size and position arrive here and in the
    // reward factory too, and are left unnamed because only the banner uses them.
    units.interstitial = [](int id, const std::string& adId, bool isNpa, Config::AdSize,
                            Config::AdPosition) -> std::unique_ptr<IAd> {
        return std::make_unique<InterstitialCenter>(id, adId, isNpa);
    };
    units.reward = [](int id, const std::string& adId, bool isNpa, Config::AdSize,
                      Config::AdPosition) -> std::unique_ptr<IAd> {
        return std::make_unique<Reward>(id, adId, isNpa);
    };
    SelfAdUnits::Set(std::move(units));
}

}  // namespace VelSDK::Ad::SelfAds
