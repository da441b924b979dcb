// The self-promotion manager as the SDK facade and the game's screens reach it. The self-ads
// module implements it and registers a provider with SDKMgr::SetSelfAdsProvider at start-up;
// until one is registered InitSDK starts no self-promotion, a fetched catalogue goes nowhere and
// the screens show no self ads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Behaviour;
class Transform;
}  // namespace engine

namespace VelSDK {

class ISelfAdsMgr {
  public:
    virtual ~ISelfAdsMgr() = default;
    // A remote catalogue text (null when remote configuration holds none), main thread.
    virtual void HandleRemoteSelfGamesConfig(
        const std::optional<std::string>& remoteSelfGamesConfig) = 0;
    // The self-ad icon under `parent`, anchored by `anchorPresets` (a SelfAds::AnchorPresets
    // value) at the whole-unit offsets of `position`; refreshed every `refreshTime` seconds.
    // Null when ads are removed. The caller owns the object.
    virtual engine::Behaviour* ShowSelfAdIcon(int32_t anchorPresets, engine::Vec2 position,
                                              engine::Transform* parent, engine::Vec3 scale,
                                              float refreshTime) = 0;
    // The more-games panel, with or without its exit button.
    virtual void ShowMoreSelfAd(bool bShowExitBtn, float refreshTime) = 0;
};

}  // namespace VelSDK
