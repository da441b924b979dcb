/*
 * Reads the game's addresses and ad unit identifiers from the settings, with built-in fallbacks,
 * and gives the SDK a factory for the result.
 */
#include "legacy/SDKConfigImp.h"

#include <memory>

#include "platform/settings/Settings.h"

SDKConfigImp::SDKConfigImp() {
    const platform::Settings& s = platform::Settings::Instance();
    Url_Privacy_ = s.GetString("game_privacy_url", "https://tallowby.example/privacy");
    // Copied once: a later SetUrl_Privacy leaves this link at the old address.
    ServiceLink_ = Url_Privacy_;
    r_BannerID1_ = s.GetString("adnet_live_banner_id", kLiveBannerID);
    r_InterstitialAdID1_ = s.GetString("adnet_live_interstitial_id", kLiveInterstitialID);
    r_RewardedAdID1_ = s.GetString("adnet_live_rewarded_id", kLiveRewardedID);
    r_PackageName_ = "com.tallowby.arrow.tw";
}

void RegisterSDKConfigImp() {
    // Each call constructs a new object, so it reads the settings again.
    VelSDK::Config::SDKConfig::SetFactory([] { return std::make_unique<SDKConfigImp>(); });
}
