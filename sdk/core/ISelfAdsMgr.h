// The self-promotion manager as the SDK facade reaches it. The self-ads module implements it
// and registers a provider with SDKMgr::SetSelfAdsProvider at start-up; until one is registered
// InitSDK starts no self-promotion and a fetched catalogue goes nowhere.
#pragma once

#include <optional>
#include <string>

namespace VelSDK {

class ISelfAdsMgr {
  public:
    virtual ~ISelfAdsMgr() = default;
    // A remote catalogue text (null when remote configuration holds none), main thread.
    virtual void HandleRemoteSelfGamesConfig(
        const std::optional<std::string>& remoteSelfGamesConfig) = 0;
    // The more-games panel, with its exit button when `bShowExitBtn`, its pictures picked again
    // every `refreshTime` seconds. A manager without panels shows nothing.
    virtual void ShowMoreSelfAd(bool bShowExitBtn, float refreshTime) {
        (void)bShowExitBtn;
        (void)refreshTime;
    }
};

}  // namespace VelSDK
