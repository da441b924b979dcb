// Where the format managers get the self-promotion unit that closes each chain. The self-ads
// module registers its unit classes here at start-up; until it does (and in tests that need no
// self ads) a slot's chain holds its network units only.
//
//   SelfAdUnits::Set({.banner = MakeSelfBanner, .interstitial = MakeCentre, .reward = MakeReward});
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/ad/IAd.h"
#include "sdk/config/AdLayout.h"

namespace VelSDK::Ad {

struct SelfAdUnits {
    // Builds one self-promotion unit with index `id` for identifier `adId`.
    using Factory =
        std::function<std::unique_ptr<IAd>(int id, const std::string& adId, bool isNpa,
                                           Config::AdSize size, Config::AdPosition position)>;

    Factory banner;        // closes both banner chains
    Factory interstitial;  // closes the interstitial chain (the centre interstitial)
    Factory reward;        // closes the rewarded chain

    // The registered factories (empty ones by default). Main thread only.
    static const SelfAdUnits& Current();
    static void Set(SelfAdUnits units);
};

}  // namespace VelSDK::Ad
