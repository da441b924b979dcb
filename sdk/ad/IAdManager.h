// One ad slot as the ad bootstrap and the facade see it: a chain of units with request, show,
// hide and fall-through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/ad/IAd.h"

namespace VelSDK::Ad {

class IAdManager {
  public:
    virtual ~IAdManager() = default;

    // The units in chain order, owned by the manager.
    virtual const std::vector<std::unique_ptr<IAd>>& AdList() const = 0;
    // The unit this manager last put on screen (not owned), or null.
    virtual IAd* CurShowedAd() const = 0;
    virtual bool IsCanRequestAd() = 0;
    virtual Ad::TriggerAdState TriggerAdState() const = 0;
    virtual bool IsLoadedShow() const = 0;
    virtual Ad::ADType ADType() const = 0;
    virtual const Placement& ADPos() const = 0;
    virtual bool IsLoaded() const = 0;
    // Real seconds since start-up at the last close that requested again.
    virtual float LastCloseAdTime() const = 0;
    virtual bool IsRemoveAds() const = 0;
    virtual void SetIsRemoveAds(bool value) = 0;
    virtual bool IsLoadAdAtClose() const = 0;
    virtual bool IsInited() const = 0;
    virtual void SetIsInited(bool value) = 0;

    // Links and appends one unit; the manager takes it.
    virtual void AddAd(std::unique_ptr<IAd> ad) = 0;
    virtual void RequestAd() = 0;
    virtual void ShowAd(AdStateCallback callback, Placement adPos, bool isNoFillShowSelfAd) = 0;
    virtual void HideAd() = 0;
    virtual void SetNpa(bool isNpa) = 0;
};

}  // namespace VelSDK::Ad
