// One ad unit as its manager sees it: one placement of one format bound to one unit identifier.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sdk/ad/AdEnums.h"

namespace VelSDK::Ad {

class IAd;

// A placement name; null is a placement too (logged and sent as an empty word).
using Placement = std::optional<std::string>;

// The state callback: every state change of a unit, with the unit (null for the manager's own
// reports OnNoAdLoaded and OnRemoveAds).
using AdStateCallback = std::function<void(Ad::AdState state, IAd* ad)>;

class IAd {
  public:
    virtual ~IAd() = default;

    // Index of the unit in its manager's list.
    virtual int Id() const = 0;
    virtual Ad::ADType ADType() const = 0;
    virtual const std::string& AdUnitId() const = 0;
    virtual bool IsNpa() const = 0;
    virtual void SetIsNpa(bool isNpa) = 0;
    // The unit to try when this one fails or times out; null for the last. Not owned.
    virtual IAd* NextAd() const = 0;
    virtual void SetNextAd(IAd* next) = 0;
    // The last event of the unit.
    virtual Ad::AdState AdState() const = 0;
    virtual void SetAdState(Ad::AdState state) = 0;
    // Where the unit stands with its ad: loading, loaded, failed or shown.
    virtual Ad::AdState AdLoadState() const = 0;
    virtual void SetAdLoadState(Ad::AdState state) = 0;
    // The platform holds a ready ad for this unit.
    virtual bool IsLoaded() = 0;
    // Placement of the last show ("None" before any).
    virtual const Placement& AdPos() const = 0;

    // Registers `callback` (replacing an earlier one) and gets an ad ready.
    virtual void RequestAd(AdStateCallback callback) = 0;
    virtual void Show(Placement adPos) = 0;
    virtual void Hide() = 0;
};

}  // namespace VelSDK::Ad
