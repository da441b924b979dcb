// The ad bootstrap as the SDK facade reaches it. The ad system implements it and registers a
// provider with SDKMgr::SetAdMgrProvider at start-up; until one is registered the facade has no
// ad managers. Each forwarding call answers false when the bootstrap has no manager for that
// slot, and the facade then does what it does without one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/config/SDKConfig.h"
#include "sdk/tools/Action.h"

namespace VelSDK {

class IAdMgr {
  public:
    virtual ~IAdMgr() = default;

    // Starts the ad system; keeps `sdkConfig` for the banner and preload switches.
    virtual void Init(std::unique_ptr<Config::SDKConfig> sdkConfig) = 0;

    virtual bool ShowBanner(const std::string& adPos) = 0;
    virtual bool HideBanner() = 0;
    virtual bool ShowBanner_2(const std::string& adPos) = 0;
    virtual bool HideBanner_2() = 0;
    virtual bool ShowInterstitial(const std::string& adPos, const Action& showNextAction,
                                  bool isNoFillShowSelfAd, float showInterstitialCDTime) = 0;
    virtual bool ShowReward(const Action& rewardAction, const std::string& adPos,
                            const Action& cancelAction, const std::string& timeOutTips) = 0;

    // Consent: whether the user is in the EEA, the consent dialog (its completion gets the
    // user's choice), the stored consent and the switch to non-personalised requests.
    virtual bool IsEU() const = 0;
    virtual void ShowGDPRConsentDialog(std::function<void(bool)> onChoice) = 0;
    virtual void SetIsEUAccpetPersonalizedAds(bool accept) = 0;
    virtual void SetNpa(bool npa) = 0;
    // The player is being asked about consent (the EEA question is out or the dialog is open);
    // what plays on screen waits for the answer.
    virtual bool IsAskingConsent() const { return false; }

    // Ads switched off for good (a purchase); rewarded ads stay available.
    virtual bool IsRemoveAds() const { return false; }
    virtual void SetRemoveAds() {}
    // The terms-of-service dialog; when it is closed the consent question runs again.
    virtual void ShowTermsService() {}
};

}  // namespace VelSDK
