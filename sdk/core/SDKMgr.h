// The SDK's one entry point for the game. InitSDK starts every SDK service once per process, in
// a fixed order: the start-up events, the first-start flag, the app configuration
// ("appConfig.json", blocking), the self-promotion manager, the app-services start-up with the
// remote-configuration fetch, the ad bootstrap. The ad calls go to the ad bootstrap's managers;
// the facade holds no ad logic. Without an ad bootstrap, or without the manager asked for,
// banner calls do nothing and the interstitial and rewarded calls run their follow-up action at
// once (the reward is granted without an ad). Store, share and privacy actions go to the
// platform tools.
//
// The self-promotion manager and the ad bootstrap plug in through providers registered before
// InitSDK (SetSelfAdsProvider, SetAdMgrProvider); without them InitSDK skips those steps.
//
// Lives on a persistent object "SDKMgr" made on first use of Instance. Main thread only.
//
//   VelSDK::SDKMgr::Instance().InitSDK(std::make_unique<SDKImp>(),
//                                      std::make_unique<SDKConfigImp>());
//   VelSDK::SDKMgr::Instance().ShowReward([] { Grant(); }, "GetFree", nullptr, "No video now");
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "platform/appservices/RemoteConfigClient.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/IAdMgr.h"
#include "sdk/core/ISDK.h"
#include "sdk/core/ISelfAdsMgr.h"
#include "sdk/tools/Action.h"

namespace VelSDK {

class FireBaseMgr;

class SDKMgr : public engine::Behaviour {
  public:
    // The remote-configuration key of the self-promotion catalogue.
    static constexpr const char* SelfGamesConfigKey = "SelfGamesConfig";
    // The preference that marks that the SDK has started before on this device.
    static constexpr const char* InitSDKFirst = "InitSDKFirst";

    // How InitSDK reaches the self-promotion manager and the ad bootstrap (each a singleton
    // that lives as long as the facade). Null providers, or providers answering null, leave the
    // step out.
    using SelfAdsProvider = std::function<ISelfAdsMgr*()>;
    using AdMgrProvider = std::function<IAdMgr*()>;
    static void SetSelfAdsProvider(SelfAdsProvider provider);
    static void SetAdMgrProvider(AdMgrProvider provider);

    // The stored facade, else one found in the loaded scenes, else a new persistent object
    // "SDKMgr" with one. Needs a running engine.
    static SDKMgr& Instance();

    // True until the SDK has started once on this device (preference "InitSDKFirst" absent).
    bool IsInitSDKFirst() const;
    // Writes the preference as 1 or 0 (not saved explicitly); any value makes it exist.
    void SetIsInitSDKFirst(bool value);

    // Starts the SDK once per process; later calls change nothing. Takes ownership.
    void InitSDK(std::unique_ptr<ISDK> sDK, std::unique_ptr<Config::SDKConfig> sdkConfig);

    void ShowBanner(const std::string& adPos);
    void HideBanner();
    void ShowBanner_2(const std::string& adPos);
    void HideBanner_2();
    void ShowInterstitial(const std::string& adPos, Action showNextAction, bool isNoFillShowSelfAd,
                          float showInterstitialCDTime);
    void ShowReward(Action rewardAction, const std::string& adPos, Action cancelAction,
                    const std::string& timeOutTips);
    // One analytics event by name.
    void Event(const std::string& name);

    // The consent dialog of the ad bootstrap; the choice goes to GDPRAccpet. Nothing without an
    // ad bootstrap.
    void ShowGDPRConsentDialogAndWait();
    static void ShowGDPRConsentDialogAndWait1();
    // In the EEA the consent dialog, elsewhere the privacy page in the browser.
    static void ShowPrivacy();
    static void GDPRAccpet(bool result);
    // The ad bootstrap is asking the player about consent (false without a facade or bootstrap).
    static bool IsAskingConsent();
    static void Rate(const std::string& package);
    static void Download(const std::string& package);
    static void ShareOther(const std::string& package);

    // The app-services manager, set by InitSDK (null before).
    VelSDK::FireBaseMgr* FireBaseMgr() const { return fireBaseMgr_; }
    // The self-promotion manager and the ad bootstrap, set by InitSDK when provided.
    ISelfAdsMgr* SelfAdsMgr() const { return selfAdsMgr_; }
    // The self-promotion manager for the game's screens, which may ask before InitSDK has run:
    // the provider's (made on first use); null without a provider or a running engine.
    static ISelfAdsMgr* SelfAds();
    IAdMgr* AdMgr() const { return m_AdMGr; }
    bool IsInitedSDK() const { return m_IsInitedSDK; }

    void OnDestroy() override;

  private:
    // Called by the remote-configuration wrapper with the last fetch status.
    void OnRemoteConfigFetched(platform::LastFetchStatus status);
    void HandleFetchedRemoteConfig();

    static engine::Ref<SDKMgr> m_SDKMgr;

    VelSDK::FireBaseMgr* fireBaseMgr_ = nullptr;  // lives as long as this engine
    ISelfAdsMgr* selfAdsMgr_ = nullptr;
    IAdMgr* m_AdMGr = nullptr;
    std::unique_ptr<ISDK> m_SDK;
    // The game's configuration, until an ad bootstrap takes it.
    std::unique_ptr<Config::SDKConfig> m_SdkConfig;
    bool m_IsInitedSDK = false;
};

}  // namespace VelSDK
